#pragma once

#include "common/error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lantrov::update {

// Sends ICMP echo requests, one at a time.
class Echo_Client {
public:
    virtual ~Echo_Client() = default;

    // Sends one echo request to `host` and waits for its reply up to the
    // client's receive timeout, calling `idle` at least every 10 ms meanwhile.
    // Gives the number of data bytes of the reply, 0 when none came in time.
    // Throws an Error when `host` is no address or the request cannot be sent.
    virtual std::size_t Echo(const std::string& host, const std::function<void()>& idle) = 0;
};

// The system offers no ICMP socket this program may open.
class Echo_Unavailable : public Error {
public:
    using Error::Error;
};

// Echo requests over the system's ICMP sockets: the unprivileged datagram
// socket where net.ipv4.ping_group_range admits the user's group, else a raw
// socket (root or CAP_NET_RAW); neither throws Echo_Unavailable saying so.
// Hosts are numeric IPv4 addresses only (see Parse_IPv4): names are never
// looked up.
class ICMP_Echo_Client : public Echo_Client {
public:
    static constexpr std::chrono::milliseconds Receive_Timeout{400};
    // The whole ICMP message: 8 bytes of header and the data.
    static constexpr std::size_t Packet_Size = 1024;

    std::size_t Echo(const std::string& host, const std::function<void()>& idle) override;

private:
    std::uint16_t identifier_ = 0;
    std::uint16_t sequence_ = 0;
};

}  // namespace lantrov::update
