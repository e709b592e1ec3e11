#pragma once

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace lantrov::opcua_search {

// One address a host name stands for.
struct TSocket_Address {
    int family = 0;
    int socket_type = 0;
    int protocol = 0;
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The addresses of `host` for TCP port `port`. A numeric address is read at
// once; a name is looked up on a helper thread, so a resolver that does not
// answer cannot hold the caller past `deadline`, nor after `cancelled` gives
// true. Throws a TUa_Error with the resolver's reason, BadTimeout when the
// deadline passes first, or BadRequestCancelledByClient.
std::vector<TSocket_Address> Resolve(const std::string& host, int port,
                                     std::chrono::steady_clock::time_point deadline,
                                     const std::function<bool()>& cancelled = {});

}  // namespace lantrov::opcua_search
