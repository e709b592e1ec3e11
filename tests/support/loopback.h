#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lantrov::test {

// A listening socket on 127.0.0.1 at a port the system picks; sets `port`.
// Connections wait in its backlog until someone accepts them.
inline int Listen_On_Loopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    return fd;
}

// A port on 127.0.0.1 that was free a moment ago.
inline int Free_Port()
{
    int port = -1;
    ::close(Listen_On_Loopback(port));
    return port;
}

}  // namespace lantrov::test
