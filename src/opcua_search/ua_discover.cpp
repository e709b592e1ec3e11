#include "opcua_search/ua_discover.h"

#include <exception>

namespace lantrov::opcua_search {

namespace {

// The browse's services, each a request of the client's session.
class Session_Services : public TBrowse_Services {
public:
    explicit Session_Services(TUa_Client& client) : client_(client) {}

    std::vector<TBrowse_Result> Browse(const std::vector<TBrowse_Description>& nodes) override
    {
        return client_.Browse(nodes);
    }
    std::vector<TBrowse_Result> Browse_Next(const std::vector<std::string>& points, bool release) override
    {
        return client_.Browse_Next(points, release);
    }
    std::vector<TData_Value> Read(const std::vector<TRead_Value_Id>& nodes) override { return client_.Read(nodes); }

private:
    TUa_Client& client_;
};

std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

constexpr std::int32_t Auth_User_Name = 1;
constexpr std::int32_t Auth_Certificate = 2;
constexpr std::int32_t Security_None = 0;

}  // namespace

TDiscovery Discover(const opcua_server_to_discover& server, std::chrono::milliseconds time_limit, const TBrowse_Watch& watch)
{
    TDiscovery discovery;
    const std::string url = Text(server.server_address);
    if (url.empty()) {
        discovery.error = "no server address";
        return discovery;
    }
    if (server.security_type != Security_None || server.user_pass_auth_flag == Auth_Certificate) {
        discovery.error = "signed and encrypted connections and certificate logon are not available yet";
        return discovery;
    }

    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    TUa_Client client;
    if (watch.cancelled) client.Set_Cancel(watch.cancelled);
    try {
        client.Connect(url);
        TCredentials credentials;
        if (server.user_pass_auth_flag == Auth_User_Name) {
            credentials.user_name = Text(server.username);
            credentials.password = Text(server.password);
        }
        client.Open_Session(credentials);
        Session_Services services(client);
        discovery.limits = Read_Operation_Limits(services);
        discovery.variables = Browse_Variables(services, discovery.limits, deadline, watch);
    } catch (const std::exception& error) {
        discovery.error = error.what();
        discovery.variables.clear();
    }
    discovery.requests = client.Requests();
    client.Close();
    return discovery;
}

}  // namespace lantrov::opcua_search
