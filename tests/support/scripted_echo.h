#pragma once

// A device behind the update window's reachability check that answers as
// scripted, on a clock that moves only when the check or the device moves it.

#include "update/icmp_echo.h"
#include "update/send_ping.h"

#include <chrono>
#include <functional>
#include <string>

namespace lantrov::test {

class Scripted_Clock : public update::Ping_Clock {
public:
    std::chrono::steady_clock::time_point Now() override { return now; }
    void Sleep(std::chrono::milliseconds duration) override { now += duration; }
    std::chrono::steady_clock::time_point now{};
};

// Always or never answers; a text that is no address is an error.
class Scripted_Device : public update::Echo_Client {
public:
    explicit Scripted_Device(Scripted_Clock& clock) : clock_(clock) {}
    std::size_t Echo(const std::string& host, const std::function<void()>& idle) override
    {
        using namespace std::chrono_literals;
        ++requests;
        if (host.find_first_not_of("0123456789.") != std::string::npos) throw Error("no address");
        if (unavailable) throw update::Echo_Unavailable("ICMP is not permitted here.");
        clock_.now += answers ? 1ms : 400ms;
        idle();
        return answers ? 1016 : 0;
    }
    bool answers = true;
    bool unavailable = false;
    int requests = 0;

private:
    Scripted_Clock& clock_;
};

}  // namespace lantrov::test
