/*
 * Exchanges numbered requests with one device over a UDP socket, resending until each is answered.
 * Exchange tags every request with the session and a sequence number from next_sequence_, which
 * keeps counting across calls. It keeps up to `window` requests in flight, keyed by sequence, and
 * sleeps in poll no longer than the nearest deadline or Cancel_Poll. Answers are matched by
 * sender, session, sequence and command; an unanswered request is resent when its timeout passes
 * or when enough later requests are answered first. First-try answers feed Measure_Round_Trip,
 * whose estimate sets the timeout of requests sent afterwards.
 */
#include "device/device_link.h"

#include "device/device_address.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lantrov::device {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the client waits without looking at the cancel flag.
constexpr auto Cancel_Poll = std::chrono::milliseconds(50);

}  // namespace

Device_Link::Device_Link(std::uint32_t device_address, std::uint32_t session, const Link_Settings& settings,
                         const std::atomic<bool>* cancel)
    : address_(device_address), session_(session), settings_(settings), cancel_(cancel)
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // On failure it throws an Error carrying the system's reason from errno.
    if (socket_ < 0) throw Error(std::string("Cannot open a UDP socket: ") + std::strerror(errno));
    // Room for a whole window of answers even when the program is slow to read them.
    const int buffer = 1 << 20;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
}

Device_Link::~Device_Link()
{
    if (socket_ >= 0) ::close(socket_);
}

std::string Device_Link::Describe(std::uint16_t port, const Request& request) const
{
    std::string text(Command_Name(request.command));
    // Erase through Write_Internal_Data (0x03 to 0x08, Read included) act on a memory address, so
    // their text names it.
    if (request.command >= Command::Erase && request.command <= Command::Write_Internal_Data)
        text += " at " + Hex_Address(request.address);
    return text + " (device " + Address_Text(address_) + " port " + std::to_string(port) + ")";
}

void Device_Link::Measure_Round_Trip(Clock::duration sample)
{
    if (round_trip_ == Clock::duration::zero()) {
        round_trip_ = sample;
        round_trip_variation_ = sample / 2;
        return;
    }
    const auto difference = sample > round_trip_ ? sample - round_trip_ : round_trip_ - sample;
    round_trip_variation_ = (3 * round_trip_variation_ + difference) / 4;
    round_trip_ = (7 * round_trip_ + sample) / 8;
}

Clock::duration Device_Link::Timeout() const
{
    // Used until any answer has been measured.
    if (round_trip_ == Clock::duration::zero()) return settings_.first_timeout;
    return std::clamp<Clock::duration>(round_trip_ + 4 * round_trip_variation_, settings_.min_timeout,
                                       settings_.max_timeout);
}

Datagram Device_Link::Exchange_One(std::uint16_t port, const Request& request)
{
    Datagram answer;
    // The exchange of a single request; its one answer is copied out.
    Exchange(port, std::span(&request, 1), [&](std::size_t, const Datagram& d) { answer = d; });
    return answer;
}

void Device_Link::Exchange(std::uint16_t port, std::span<const Request> requests,
                           const std::function<void(std::size_t, const Datagram&)>& on_answer)
{
    struct Pending {
        std::size_t index;
        std::vector<std::uint8_t> bytes;
        Clock::time_point sent;  // the last send
        Clock::duration timeout;
        int tries;
        std::uint64_t send_order;  // of the last send, counted across this exchange
        int overtaken = 0;         // answers since then to requests sent later
    };
    std::uint64_t sends = 0;
    // Keyed by sequence so that an answer finds its request directly.
    std::map<std::uint32_t, Pending> pending;  // by sequence number

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address_);
    // A send the kernel cannot take now counts as a lost datagram: the retry comes.
    auto send = [&](Pending& p) {
        ::sendto(socket_, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // Restarting the clock here means a resent request waits a full timeout again.
        p.sent = Clock::now();
        p.send_order = ++sends;
        p.overtaken = 0;
    };

    std::size_t next = 0;
    std::size_t answered = 0;
    // One byte over the largest datagram, so a longer datagram arrives truncated to 1473 bytes and
    // Decode refuses it.
    std::vector<std::uint8_t> buffer(Max_Datagram + 1);
    while (answered < requests.size()) {
        if (cancel_ != nullptr && cancel_->load())
            throw Link_Error(Link_Error::Kind::Cancelled, Status::Ok, "cancelled");

        while (pending.size() < settings_.window && next < requests.size()) {
            const Request& r = requests[next];
            Datagram d;
            d.command = r.command;
            d.session = session_;
            d.sequence = next_sequence_++;
            d.address = r.address;
            d.argument = r.argument;
            d.data = r.data;
            // The timeout is fixed when the request is first sent; later estimates do not change
            // it, and only the doubling on retry does.
            Pending p{next, Encode(d), {}, Timeout(), 1, 0};
            send(p);
            pending.emplace(d.sequence, std::move(p));
            ++next;
        }

        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(Cancel_Poll);
        const auto now = Clock::now();
        for (const auto& [sequence, p] : pending) {
            // Rounded up so that poll does not wake just before a deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(p.sent + p.timeout - now);
            wait = std::max(std::chrono::milliseconds(0), std::min(wait, left));
        }
        pollfd readable{socket_, POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(wait.count()));

        // Takes every datagram already waiting, without blocking, and stops when the socket has
        // none.
        for (;;) {
            sockaddr_in from{};
            socklen_t from_size = sizeof from;
            const ssize_t size = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &from_size);
            if (size < 0) break;
            if (from.sin_addr.s_addr != to.sin_addr.s_addr || from.sin_port != to.sin_port) continue;
            const std::optional<Datagram> answer = Decode(std::span(buffer.data(), static_cast<std::size_t>(size)));
            if (!answer || !answer->reply || answer->session != session_) continue;
            const auto found = pending.find(answer->sequence);
            if (found == pending.end()) continue;  // a duplicate of an answer already taken
            const Request& request = requests[found->second.index];
            if (answer->command != request.command) continue;
            // A refusal ends the whole exchange; requests still in flight are abandoned.
            if (answer->status != Status::Ok)
                throw Link_Error(Link_Error::Kind::Refused, answer->status,
                                 "the device refused the " + Describe(port, request) + ": " +
                                     std::string(Status_Text(answer->status)));
            const std::size_t index = found->second.index;
            const std::uint64_t order = found->second.send_order;
            // Only an answer to a request sent once tells the round trip for sure.
            if (found->second.tries == 1) Measure_Round_Trip(Clock::now() - found->second.sent);
            pending.erase(found);
            // Each request last sent before the answered one counts as overtaken. On reaching
            // overtaken_resend (3 by default) it is resent at once, which restarts its timeout but
            // does not add to its tries.
            for (auto& [other_sequence, p] : pending)
                if (p.send_order < order && ++p.overtaken >= settings_.overtaken_resend) send(p);
            ++answered;
            // Called after the request has left the pending set, with its index in `requests`.
            if (on_answer) on_answer(index, *answer);
        }

        const auto later = Clock::now();
        for (auto& [sequence, p] : pending) {
            if (p.sent + p.timeout > later) continue;
            // With the defaults, a request to a silent device is sent 16 times, its timeout
            // doubling up to 400 ms, before the exchange gives up.
            if (p.tries >= settings_.tries)
                throw Link_Error(Link_Error::Kind::No_Answer, Status::Ok,
                                 "no answer to the " + Describe(port, requests[p.index]) + " after " +
                                     std::to_string(p.tries) + " tries");
            send(p);
            ++p.tries;
            p.timeout = std::min<Clock::duration>(p.timeout * 2, settings_.max_timeout);
        }
    }
}

}  // namespace lantrov::device
