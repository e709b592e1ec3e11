// Time and goodput of an update (480 KiB firmware, bank 1, a full bank 2) to
// lantrov-device-sim on loopback at several loss rates, against the same bytes
// sent as plain UDP datagrams without any protocol: the link's limit here.
//
//   device_transfer_bench [ROUNDS]      (default 7)
//
// Prints the median of the rounds with the fastest and slowest as the noise.

#include "median_time.h"
#include "device/device_job.h"
#include "device/job_files.h"
#include "device/run_update.h"
#include "device/sim_process.h"
#include "support/temp_dir.h"
#include "update/update_job.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

using lantrov::device::testing::Bytes;

struct Figures {
    double median_ms, fastest_ms, slowest_ms;
};

Figures Time_Rounds(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) times.push_back(lantrov::bench::Median_Ms(1, work));
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// Sends `total` bytes as Chunk_Size datagrams from one socket to another on
// 127.0.0.1 and waits until the receiver has them all (or a second passes
// without any, for what the kernel dropped).
void Plain_Udp(std::size_t total, std::size_t& lost)
{
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int buffer = 8 << 20;
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(receiver, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    ::getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &size);
    timeval second{1, 0};
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);

    std::size_t received = 0;
    std::thread reading([&] {
        std::vector<std::uint8_t> in(65536);
        while (received < total) {
            const ssize_t n = ::recv(receiver, in.data(), in.size(), 0);
            if (n <= 0) break;
            received += std::size_t(n);
        }
    });
    const Bytes chunk(lantrov::device::Chunk_Size, 0x5A);
    for (std::size_t sent = 0; sent < total; sent += chunk.size())
        ::sendto(sender, chunk.data(), std::min(chunk.size(), total - sent), 0, reinterpret_cast<sockaddr*>(&at),
                 sizeof at);
    reading.join();
    lost = total - received;
    ::close(sender);
    ::close(receiver);
}

void Print(const char* name, std::size_t bytes, const Figures& f)
{
    std::printf("%-44s %9.1f ms  (%.1f .. %.1f)  %7.1f MB/s\n", name, f.median_ms, f.fastest_ms, f.slowest_ms,
                double(bytes) / 1e3 / f.median_ms);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const lantrov::test::Temp_Dir folder;

    // The job of the "Firmware + Configuration" option as the configurator writes it.
    using lantrov::device::testing::Random_Bytes;
    const Bytes firmware = Random_Bytes(480 * 1024, 1);
    const Bytes bank1 = Random_Bytes(lantrov::device::Bank1_Size, 2);
    const Bytes bank2 = Random_Bytes(lantrov::device::Bank2_Max_Size, 3);
    const std::size_t total = firmware.size() + bank1.size() + bank2.size();
    lantrov::update::TUpdate_Request request = lantrov::device::testing::Job_Files(
        folder.Path(), "", lantrov::update::job::Firmware_And_Configuration, false, firmware, bank1, bank2);

    std::printf("%zu bytes (480 KiB firmware, bank 1, bank 2 of %u), %d rounds: median (fastest .. slowest)\n", total,
                lantrov::device::Bank2_Max_Size, rounds);
    std::size_t lost = 0;
    Print("plain UDP datagrams, no protocol", total, Time_Rounds(rounds, [&] { Plain_Udp(total, lost); }));
    if (lost != 0) std::printf("  (the kernel dropped %zu bytes of the plain datagrams in the last round)\n", lost);

    const lantrov::device::testing::Link_Case cases[] = {
        {"protocol, 0 % loss", {}, false},
        {"protocol, 0 % loss, read back", {}, true},
        {"protocol, 5 % loss", {"--loss", "5"}, false},
        {"protocol, 20 % loss", {"--loss", "20"}, false},
        {"protocol, 20 % loss, 10 % dup., 10 % reorder", {"--loss", "20", "--duplicate", "10", "--reorder", "10"}, false},
        {"protocol, 20 % loss, read back", {"--loss", "20"}, true},
    };
    int failures = 0;
    for (const lantrov::device::testing::Link_Case& c : cases) {
        lantrov::device::testing::Sim_Process sim(LANTROV_DEVICE_SIM, c.impairments);
        request.IP_Address_Dev = sim.Address();
        request.Read_Back = c.read_back;
        const auto job = lantrov::update::Read_Update_Job(lantrov::update::Update_Job_Document(request), "job");
        Print(c.name, total, Time_Rounds(rounds, [&] {
                  const auto result = lantrov::device::Run_Update(job);
                  if (!result.success) {
                      std::printf("  failed: %s\n", result.message.c_str());
                      ++failures;
                  }
              }));
    }
    return failures == 0 ? 0 : 1;
}
