#include "update/icmp_echo.h"

#include "update/ipv4_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lantrov::update {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t Echo_Request = 8;
constexpr std::uint8_t Echo_Reply = 0;
constexpr std::size_t Header_Size = 8;
constexpr std::chrono::milliseconds Idle_Step{10};

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string Reason(int error)
{
    return std::strerror(error);
}

std::string Ping_Group_Range()
{
    std::ifstream in("/proc/sys/net/ipv4/ping_group_range");
    std::string low;
    std::string high;
    if (!(in >> low >> high)) return "unknown";
    return low + " " + high;
}

bool Not_Permitted(int error)
{
    return error == EACCES || error == EPERM || error == EPROTONOSUPPORT || error == ESOCKTNOSUPPORT;
}

// The datagram ICMP socket when the system admits us, else a raw one.
// `raw` tells which: a raw socket receives whole IP packets, every echo
// reply of the machine, and leaves the identifier to us.
int Open_Socket(bool& raw)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        raw = false;
        return fd;
    }
    const int dgram_error = errno;
    if (!Not_Permitted(dgram_error)) throw Error("No ICMP socket can be opened: " + Reason(dgram_error) + ".");
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        const int raw_error = errno;
        if (Not_Permitted(raw_error)) {
            throw Echo_Unavailable(
                "This system does not permit ICMP echo requests to this user: the datagram ICMP socket needs the "
                "user's group within net.ipv4.ping_group_range (now " + Ping_Group_Range() +
                "), a raw socket needs root or the CAP_NET_RAW capability.");
        }
        throw Error("No ICMP socket can be opened: " + Reason(raw_error) + ".");
    }
    raw = true;
    // Only echo replies reach the socket; other ICMP traffic of the machine is filtered by the kernel.
    icmp_filter filter{~(1u << ICMP_ECHOREPLY)};
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    return fd;
}

std::uint16_t Checksum(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2 == 1) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> Request_Packet(std::uint16_t identifier, std::uint16_t sequence, std::size_t size)
{
    std::vector<std::uint8_t> packet(size);
    packet[0] = Echo_Request;
    packet[4] = static_cast<std::uint8_t>(identifier >> 8);
    packet[5] = static_cast<std::uint8_t>(identifier);
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence);
    for (std::size_t i = Header_Size; i < size; ++i) packet[i] = static_cast<std::uint8_t>(i);
    const std::uint16_t sum = Checksum(packet.data(), size);
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum);
    return packet;
}

std::uint16_t Field16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

std::size_t ICMP_Echo_Client::Echo(const std::string& host, const std::function<void()>& idle)
{
    const auto address = Parse_IPv4(host);
    if (!address) throw Error("\"" + host + "\" is not an IPv4 address.");
    sockaddr_in target{};
    target.sin_family = AF_INET;
    std::memcpy(&target.sin_addr, address->data(), 4);

    bool raw = false;
    const Socket socket(Open_Socket(raw));
    if (identifier_ == 0) identifier_ = static_cast<std::uint16_t>(std::random_device{}() | 1u);
    const std::uint16_t sequence = ++sequence_;
    // With a datagram socket the kernel puts its own identifier in and routes the replies to us.
    const std::vector<std::uint8_t> packet = Request_Packet(identifier_, sequence, Packet_Size);

    const auto deadline = Clock::now() + Receive_Timeout;
    ssize_t sent;
    do {
        sent = ::sendto(socket.get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                        sizeof target);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) throw Error("The echo request to " + host + " could not be sent: " + Reason(errno) + ".");

    std::array<std::uint8_t, 65536> buffer;
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return 0;
        pollfd watch{socket.get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min(left, Idle_Step).count()));
        if (idle) idle();
        if (ready <= 0) continue;

        sockaddr_in from{};
        socklen_t from_size = sizeof from;
        const ssize_t got = ::recvfrom(socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &from_size);
        // An ICMP error the kernel reports for our request (host unreachable) means no reply.
        if (got < 0) continue;
        const std::uint8_t* message = buffer.data();
        std::size_t size = static_cast<std::size_t>(got);
        if (raw) {
            const std::size_t ip_header = (buffer[0] & 0x0Fu) * 4u;
            if (size < 20 || ip_header < 20 || size < ip_header) continue;
            message += ip_header;
            size -= ip_header;
        }
        if (size < Header_Size || message[0] != Echo_Reply) continue;
        if (from.sin_addr.s_addr != target.sin_addr.s_addr) continue;
        if (Field16(message + 6) != sequence) continue;
        if (raw && Field16(message + 4) != identifier_) continue;
        return size - Header_Size;
    }
}

}  // namespace lantrov::update
