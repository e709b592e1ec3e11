#pragma once

// Runs the built lantrov-cli as a script would.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace lantrov::test {

struct Cli_Run {
    int status;
    std::string output;  // standard output and error together
};

// Runs `program` with `arguments` through the shell.
inline Cli_Run Run_Program(const std::string& program, const std::string& arguments)
{
    const std::string command = program + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    Cli_Run run{0, {}};
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) run.output.append(chunk, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline Cli_Run Cli(const std::string& arguments)
{
    return Run_Program(LANTROV_CLI, arguments);
}

inline std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

}  // namespace lantrov::test
