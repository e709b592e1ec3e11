// A complete browse of one server without security and with
// SignAndEncrypt / Basic256Sha256, in the same process, rounds interleaved.
//
//   opcua_secure_bench opc.tcp://127.0.0.1:PORT [ROUNDS]
//
// Each round is one Discover: connect, endpoints, session, browse of every
// variable, close. Our certificate lives in a PKI folder made for the run.
// Prints every round, the median of each mode and their ratio.
#include "opcua_search/ua_discover.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace lantrov::opcua_search;

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: opcua_secure_bench opc.tcp://127.0.0.1:PORT [ROUNDS]\n");
        return 2;
    }
    const std::string url = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::filesystem::path pki = std::filesystem::temp_directory_path() / ("lantrov-secure-bench-" + std::to_string(::getpid()));

    const TDiscover_Setup setup = Pki_Setup(pki.string());
    // The certificate is made once, before any round.
    setup.own_certificate();

    const struct {
        const char* name;
        std::int32_t type;
        std::int32_t policy;
    } modes[] = {{"None", 0, 0}, {"SignAndEncrypt/Basic256Sha256", 2, 3}};
    std::vector<double> times[2];
    std::size_t found[2] = {0, 0};
    for (int round = 0; round < rounds; ++round) {
        for (int m = 0; m < 2; ++m) {
            const opcua_server_to_discover record{url.c_str(), 0, "", "", "", "", modes[m].type, modes[m].policy};
            const auto start = std::chrono::steady_clock::now();
            const TDiscovery discovery = Discover(record, std::chrono::seconds(120), {}, setup);
            times[m].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (discovery.error) {
                std::fprintf(stderr, "%s: %s\n", modes[m].name, discovery.error->c_str());
                std::filesystem::remove_all(pki);
                return 1;
            }
            found[m] = discovery.variables.size();
        }
    }
    std::filesystem::remove_all(pki);
    for (int m = 0; m < 2; ++m) {
        std::printf("  ours %-30s %8.1f ms median, %zu variables; rounds:", modes[m].name, Median(times[m]), found[m]);
        for (const double t : times[m]) std::printf(" %.0f", t);
        std::printf("\n");
    }
    std::printf("  secure / None: %.2f\n", Median(times[1]) / Median(times[0]));
    std::printf("median_none_ms %.1f\nmedian_secure_ms %.1f\n", Median(times[0]), Median(times[1]));
    return 0;
}
