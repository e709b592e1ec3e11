// opcua-browse: lists the variables of an OPC UA server from a shell, with
// the same client the configurator uses.
//
//   opcua-browse URL [USER PASSWORD]
#include "opcua/enumerations.h"
#include "opcua_search/ua_discover.h"

#include <cstdio>
#include <string>

namespace {

const char* Access_Text(std::uint8_t level)
{
    switch (level & 3) {
    case 1: return "R";
    case 2: return "W";
    default: return "RW";
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: opcua-browse URL [USER PASSWORD]\n"
                             "Lists every variable below the Objects folder: node id, type, access, display name;\n"
                             "then the number of variables, of requests sent, and the least number of requests\n"
                             "the tree found and the server's limits allow.\n");
        return 2;
    }
    opcua_server_to_discover server{};
    server.server_address = argv[1];
    server.user_pass_auth_flag = argc == 4 ? 1 : 0;
    server.username = argc == 4 ? argv[2] : "";
    server.password = argc == 4 ? argv[3] : "";
    server.cert = "";
    server.priv_key = "";

    using namespace lantrov;
    const opcua_search::TDiscovery discovery = opcua_search::Discover(server);
    for (const opcua_search::TFound_Variable& v : discovery.variables) {
        const std::string type = opcua::Var_Type_Name(v.data_type);
        std::printf("%s\t%s\t%s\t%s\n", opcua_search::Format_Node_Id(v.node_id).c_str(),
                    type.empty() ? ("type " + std::to_string(v.data_type)).c_str() : type.c_str(),
                    Access_Text(v.access_level), v.display_name.c_str());
    }
    std::printf("variables %zu\n", discovery.variables.size());
    const auto print_counts = [](const char* label, const opcua_search::TRequest_Counts& counts) {
        std::printf("%s %llu (browse %llu, browse next %llu, read %llu)\n", label,
                    static_cast<unsigned long long>(counts.total), static_cast<unsigned long long>(counts.browse),
                    static_cast<unsigned long long>(counts.browse_next), static_cast<unsigned long long>(counts.read));
    };
    print_counts("requests", discovery.requests);
    if (!discovery.error) print_counts("least", discovery.least);
    std::printf("limits: %u nodes per browse, %u per read\n", discovery.limits.max_nodes_per_browse,
                discovery.limits.max_nodes_per_read);
    if (discovery.error) {
        std::fprintf(stderr, "opcua-browse: %s\n", discovery.error->c_str());
        return 1;
    }
    return 0;
}
