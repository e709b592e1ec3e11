#pragma once

#include "common/error.h"
#include "device/datagram.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace lantrov::device {

// How the client paces its requests. The first timeout is `first_timeout`;
// later ones follow the measured round trip (smoothed, plus four times its
// variation, never below `min_timeout`), double on each retry up to
// `max_timeout`, and a request is given up after `tries` sends: about 5 s for
// a silent device. At most `window` requests are unanswered at once, well
// under the device's 512 remembered answers.
struct Link_Settings {
    std::chrono::milliseconds first_timeout{25};
    std::chrono::milliseconds min_timeout{10};
    std::chrono::milliseconds max_timeout{400};
    int tries = 16;
    std::size_t window = 64;
    // A request still unanswered when this many sent after it are answered is
    // taken as lost and sent again at once, without waiting for its timeout.
    int overtaken_resend = 3;
};

struct Request {
    Command command = Command::Open_Session;
    std::uint32_t address = 0;
    std::uint32_t argument = 0;
    std::vector<std::uint8_t> data;
};

// A failed exchange: the device stayed silent, refused a request, or the user cancelled.
class Link_Error : public Error {
public:
    enum class Kind { No_Answer, Refused, Cancelled };
    Link_Error(Kind kind, Status status, const std::string& message) : Error(message), kind_(kind), status_(status) {}
    Kind kind() const { return kind_; }
    Status status() const { return status_; }

private:
    Kind kind_;
    Status status_;
};

// One session with the device at one IPv4 address, over one UDP socket:
// numbers the requests, checks the answers, retransmits what is not answered.
class Device_Link {
public:
    Device_Link(std::uint32_t device_address, std::uint32_t session, const Link_Settings& settings,
                const std::atomic<bool>* cancel);
    ~Device_Link();
    Device_Link(const Device_Link&) = delete;
    Device_Link& operator=(const Device_Link&) = delete;

    // Sends every request to `port`, keeping up to `window` unanswered at once;
    // the device may carry them out in any order. `on_answer(i, answer)` runs
    // once per request as its answer arrives. Throws Link_Error when a request
    // runs out of tries, when the device answers with a status other than Ok,
    // or when `cancel` is set.
    void Exchange(std::uint16_t port, std::span<const Request> requests,
                  const std::function<void(std::size_t, const Datagram&)>& on_answer = {});
    Datagram Exchange_One(std::uint16_t port, const Request& request);

    std::uint32_t Device_Address() const { return address_; }

private:
    std::string Describe(std::uint16_t port, const Request& request) const;
    void Measure_Round_Trip(std::chrono::steady_clock::duration sample);
    std::chrono::steady_clock::duration Timeout() const;

    int socket_ = -1;
    std::uint32_t address_;
    std::uint32_t session_;
    std::uint32_t next_sequence_ = 1;
    Link_Settings settings_;
    const std::atomic<bool>* cancel_;
    // Smoothed round trip and its variation; zero until the first answer.
    std::chrono::steady_clock::duration round_trip_{};
    std::chrono::steady_clock::duration round_trip_variation_{};
};

}  // namespace lantrov::device
