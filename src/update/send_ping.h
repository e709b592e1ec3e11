#pragma once

#include "update/icmp_echo.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace lantrov::update {

// The time the reachability check goes by, so a test can run it on a clock of its own.
class Ping_Clock {
public:
    virtual ~Ping_Clock() = default;
    virtual std::chrono::steady_clock::time_point Now() = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The machine's steady clock.
class System_Ping_Clock : public Ping_Clock {
public:
    std::chrono::steady_clock::time_point Now() override;
    void Sleep(std::chrono::milliseconds duration) override;
};

// The outcome of the latest echo attempt.
enum Ping_Res : std::int32_t { Ping_None = 0, Ping_Replied = 1, Ping_No_Reply = 2 };

// The echo client's report: a reply with data counts, anything else does not.
std::int32_t PingReply(std::size_t bytes_received);

struct TPing_Check {
    bool answered = false;
    std::int32_t ping_res = Ping_None;
    // Set when the check ended on an error: the error's message.
    std::string error;
    // The error was that the system permits no echo requests at all, not the address.
    bool unavailable = false;
};

// The update window's reachability check of `host`: echo requests one after
// another, each waiting up to the echo client's 400 ms and followed by a wait
// of 10 ms (events are processed meanwhile through `process_events`); the
// check stops after the second reply or once more than 5000 ms have
// passed since its start, and answers true exactly when the last attempt was
// replied. An error ends it at once, keeping ping_res as it was.
TPing_Check Send_Ping(const std::string& host, Echo_Client& echo, Ping_Clock& clock,
                      const std::function<void()>& process_events);

}  // namespace lantrov::update
