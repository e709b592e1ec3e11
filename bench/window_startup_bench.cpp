// Time from process start to the first paint of the main window, against a
// minimal Qt Widgets program measured the same way in the same run.
//
//   window_startup_bench [ROUNDS]     (QT_QPA_PLATFORM decides the platform; offscreen when unset)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Milliseconds from spawning `program` to its exit, or a negative value when it failed.
double Run_Once(const char* program)
{
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    std::vector<double> full;
    std::vector<double> minimal;
    // Alternate the two so that machine noise falls on both alike.
    for (int i = 0; i < rounds; ++i) {
        const double a = Run_Once(LANTROV_PROBE_FULL_PATH);
        const double b = Run_Once(LANTROV_PROBE_MINIMAL_PATH);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a probe failed to run\n");
            return 1;
        }
        full.push_back(a);
        minimal.push_back(b);
    }
    const double full_ms = Median(full);
    const double minimal_ms = Median(minimal);
    std::printf("start to first paint, median of %d runs on %s:\n", rounds, std::getenv("QT_QPA_PLATFORM"));
    std::printf("  minimal Qt Widgets program  %7.1f ms\n", minimal_ms);
    std::printf("  lantrov main window         %7.1f ms  %4.2fx\n", full_ms, full_ms / minimal_ms);
    return 0;
}
