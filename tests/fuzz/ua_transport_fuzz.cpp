// The opc.tcp transport fed an arbitrary byte stream: a loopback peer sends
// the input as everything the server says, then ends its side, while the
// client opens the channel and sends a few requests. Chunk assembly, the
// handshake and the secure channel headers must refuse bad streams without
// crashing, and the ended stream means no run ever waits for a time-out.
#include "fuzz_support.h"

#include "opcua_search/ua_services.h"
#include "opcua_search/ua_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace lantrov;
using namespace lantrov::opcua_search;

namespace {

// A listening socket on 127.0.0.1 for the life of the process.
class Loopback_Listener {
public:
    Loopback_Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        fuzz::Require(fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                          ::listen(fd_, 4) == 0 &&
                          ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
                      "a loopback listener can be opened");
        url_ = "opc.tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~Loopback_Listener() { ::close(fd_); }

    const std::string& Url() const { return url_; }

    // Takes one connection, sends `stream`, ends the sending side and reads
    // until the client closes, so that nothing it sent makes the kernel
    // reset the connection before the client has read the stream.
    void Serve_One(std::span<const std::uint8_t> stream) const
    {
        pollfd watch{fd_, POLLIN, 0};
        if (::poll(&watch, 1, 5000) != 1) return;
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) return;
        while (!stream.empty()) {
            const ssize_t sent = ::send(peer, stream.data(), stream.size(), MSG_NOSIGNAL);
            if (sent <= 0) break;
            stream = stream.subspan(static_cast<std::size_t>(sent));
        }
        ::shutdown(peer, SHUT_WR);
        std::uint8_t sink[4096];
        while (::recv(peer, sink, sizeof sink, 0) > 0) {
        }
        ::close(peer);
    }

private:
    int fd_ = -1;
    std::string url_;
};

TTransport_Limits Short_Limits()
{
    TTransport_Limits limits;
    limits.connect_timeout = std::chrono::milliseconds(2000);
    limits.request_timeout = std::chrono::milliseconds(2000);
    limits.receive_buffer_size = 8192;
    limits.send_buffer_size = 8192;
    limits.max_message_size = 65536;
    limits.max_chunk_count = 64;
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Loopback_Listener listener;
    std::thread peer([&] { listener.Serve_One({data, size}); });
    {
        TSecure_Channel channel(Short_Limits());
        try {
            channel.Open(listener.Url());
            const TBytes request = Encode_Read_Request({}, 0, TTimestamps::Neither, {{TNode_Id::Numeric(2258)}});
            for (int i = 0; i < 3; ++i) channel.Request(request);
        } catch (const TUa_Error&) {
            // The stream was refused or ended: what the client reports to its caller.
        }
    }
    peer.join();
    return 0;
}
