#include "opcua/scan_import.h"

#include "opcua/var_types.h"

#include <fnmatch.h>

namespace lantrov::opcua {

std::vector<std::size_t> Matching(const TScan_List& found, const std::string& glob)
{
    const auto matches = [&](const std::string& text) { return ::fnmatch(glob.c_str(), text.c_str(), 0) == 0; };
    std::vector<std::size_t> indexes;
    for (std::size_t index = 0; index < found.size(); ++index) {
        if (matches(found[index].display_name) || matches(Imported_Variable(found[index]).NodeID())) {
            indexes.push_back(index);
        }
    }
    return indexes;
}

TPattern_Import Import_Matching(std::vector<TOPC_UA_Server>& servers, std::size_t index, Access_List list,
                                const TScan_List& found, const std::string& glob, const std::string& time)
{
    std::vector<TOPC_UA_Variable>& variables = Variables(servers.at(index), list);
    const std::size_t first_new = variables.size();
    const std::vector<std::size_t> matching = Matching(found, glob);

    TPattern_Import result{Import_Variables(found, matching, variables), found.size() - matching.size()};
    if (list == Access_List::Read) {
        for (std::size_t i = first_new; i < variables.size(); ++i) {
            TOPC_UA_Variable& variable = variables[i];
            variable.VarArray = "Variable";
            variable.Time = time;
            // A text is kept from its first byte for as many bytes as the layout gives its type.
            if (Is_String_Type(variable.VarType())) {
                variable.Start = "0";
                variable.Len = std::to_string(GetLenVarType(variable.VarType()));
            }
        }
    }
    Auto_Position(servers, index, list);
    return result;
}

}  // namespace lantrov::opcua
