#include "update/send_ping.h"

#include <thread>

namespace lantrov::update {

namespace {

constexpr std::chrono::milliseconds Wait_Step{10};
constexpr std::chrono::milliseconds Check_Limit{5000};
constexpr int Replies_Wanted = 2;

}  // namespace

std::chrono::steady_clock::time_point System_Ping_Clock::Now()
{
    return std::chrono::steady_clock::now();
}

void System_Ping_Clock::Sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::int32_t PingReply(std::size_t bytes_received)
{
    return bytes_received > 0 ? Ping_Replied : Ping_No_Reply;
}

TPing_Check Send_Ping(const std::string& host, Echo_Client& echo, Ping_Clock& clock,
                      const std::function<void()>& process_events)
{
    TPing_Check check;
    const auto start = clock.Now();
    int replies = 0;
    try {
        do {
            check.ping_res = PingReply(echo.Echo(host, process_events));
            // The echo client reports before it returns, so the 10 ms waits
            // for its report end after the first step.
            clock.Sleep(Wait_Step);
            if (process_events) process_events();
            if (check.ping_res == Ping_Replied && ++replies == Replies_Wanted) break;
        } while (clock.Now() - start <= Check_Limit);
    } catch (const Echo_Unavailable& error) {
        check.error = error.what();
        check.unavailable = true;
        return check;
    } catch (const Error& error) {
        check.error = error.what();
        return check;
    }
    check.answered = check.ping_res == Ping_Replied;
    return check;
}

}  // namespace lantrov::update
