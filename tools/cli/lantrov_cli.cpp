// lantrov-cli: the configurator's core without windows, for scripts.
#include "common/atomic_file.h"
#include "common/file_limits.h"
#include "common/error.h"
#include "common/paths.h"
#include "device/device_job.h"
#include "device/run_update.h"
#include "image/bank_dump.h"
#include "image/compile_state.h"
#include "lang/string_numbers.h"
#include "lang/string_table.h"
#include "opcua/opcua_client_checks.h"
#include "opcua/opcua_client_file.h"
#include "opcua/scan_import.h"
#include "opcua/search_library.h"
#include "opcua/variable_columns.h"
#include "params/par_gen_checks.h"
#include "params/par_gen_file.h"
#include "update/icmp_echo.h"
#include "update/ipv4_text.h"
#include "update/send_ping.h"
#include "update/update_job.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace lantrov;

// The exit statuses promised by the Help text: Exit_Failed covers every Error caught in main.
constexpr int Exit_Ok = 0;
constexpr int Exit_Failed = 1;
constexpr int Exit_Usage = 2;

// Printed as is by --help or -h, and only when that is the sole argument.
const char* const Help = R"(Usage: lantrov-cli COMMAND ARGUMENT...

Commands:
  compile PROJECT_DIR  Compile ParGen.xml and OPC_UA_Client.xml of the project
                       folder into bin/bank1.bin and bin/bank2.bin.
  check PROJECT_DIR    Check both project files as the configurator's windows
                       do when confirmed; print the first failing message.
  dump FILE            Decode a bank 1 or bank 2 image into readable text:
                       every field with its offset, every device address
                       resolved to its text.
  import PROJECT_DIR SERVER (--read|--write) [--match GLOB] [--time MS]
                       Browse server number SERVER (from 1, in the order of
                       OPC_UA_Client.xml) with its own address, authorization
                       and security, as the Scan button does, and append each
                       variable whose display name or node identifier (as the
                       editor shows it: Line1.Speed, 100100, or a GUID in
                       upper case with dashes) matches the shell pattern GLOB
                       (default *) to the server's read or write list. A list
                       holds at most 1024 variables; an identifier holding a
                       zero byte cannot be kept and is left out. Read
                       variables get Time MS (default 1000) and Var/Array
                       "Variable": the browse does not tell arrays, so mark
                       arrays by hand afterwards; a String or ByteString gets
                       Start 0 and Length 20. The positions of that list are
                       laid out anew as Auto Pos does. The file is replaced
                       only when the checks pass.
  update PROJECT_DIR --ip ADDRESS [--option 0|1|2] [--read-back]
                       Send the project to the device at ADDRESS (IPv4,
                       each field decimal even with leading zeros) as Step 4
                       does: compile the project as compile does, check with
                       ICMP echo requests that the device answers (up to two
                       replies, 400 ms an attempt, about 5 s in all), then
                       send over UDP what the option names: 0 firmware and
                       configuration (the default), 1 firmware, 2
                       configuration (bin/bank1.bin and bin/bank2.bin). The
                       firmware is MASTER/SimQ7R41.sim beside this program:
                       like the configurator, lantrov-cli takes its own
                       folder as the workspace. --read-back reads every file
                       back from the device and compares it. Prints a line as
                       each operation starts and at each quarter of it. The
                       echo check needs ICMP sockets: root, CAP_NET_RAW, or a
                       group in net.ipv4.ping_group_range.
  --help               Show this text.

Exit status: 0 success (all checks pass; for update, every file is in the
device memory as it is on disk), 1 the command failed (a check failed, a
file could not be read, parsed or written; for update also: the device did
not answer the echo requests, the job was refused before anything was sent,
or an operation failed, named in the message), 2 wrong usage.
Messages are in English.
)";

std::string Par_Gen_File(const std::string& project_dir)
{
    return Join_Path(project_dir, "ParGen.xml");
}

std::string OPC_UA_Client_File(const std::string& project_dir)
{
    return Join_Path(project_dir, "OPC_UA_Client.xml");
}

// The Error thrown here reaches main's handler, giving exit status 1.
void Require_Project(const std::string& project_dir)
{
    if (!Folder_Exists(project_dir)) throw Error("\"" + project_dir + "\" is not a project folder");
}

// Compile_Banks fills state from both project files and Save_Banks writes bin/bank1.bin and
// bin/bank2.bin. Any failure throws, so the "wrote" line appears only after both banks are saved.
// Update reuses this to compile before sending.
int Compile(const std::string& project_dir)
{
    Require_Project(project_dir);
    image::TCompile_State state;
    image::Compile_Banks(state, Par_Gen_File(project_dir), OPC_UA_Client_File(project_dir));
    image::Save_Banks(state, project_dir);
    std::cout << "wrote " << Join_Path(project_dir, "bin/bank1.bin") << " (" << state.bank1_length << " bytes) and "
              << Join_Path(project_dir, "bin/bank2.bin") << " (" << state.bank2_length << " bytes)\n";
    return Exit_Ok;
}

// Stops at the first failure: ParGen.xml is checked before OPC_UA_Client.xml is even loaded. A
// failing check prints its message and returns 1, while a file that cannot be loaded throws.
int Check(const std::string& project_dir)
{
    Require_Project(project_dir);
    lang::String_Table strings;
    strings.Load_English_Table();

    const params::TPar_Gen par_gen = params::Load_Par_Gen(Par_Gen_File(project_dir));
    if (const Check_Result failure = params::Controllo_Dati(par_gen, strings)) {
        std::cout << "ParGen.xml: " << failure->message << "\n";
        return Exit_Failed;
    }

    const opcua::TOPC_UA_Client_Load loaded = opcua::Load_OPC_UA_Client(OPC_UA_Client_File(project_dir));
    if (loaded.error) throw Error(*loaded.error);
    if (const Check_Result failure = opcua::Controllo_Dati(loaded.servers, strings)) {
        std::cout << "OPC_UA_Client.xml: " << failure->message << "\n";
        return Exit_Failed;
    }
    std::cout << "all checks pass\n";
    return Exit_Ok;
}

// Reads at most Bank_File_Limit bytes. Anything Looks_Like_Bank1 rejects is decoded as bank 2 from
// OPC_UA_Table_Base.
int Dump(const std::string& path)
{
    const std::string image = Read_File(path, Bank_File_Limit);
    std::cout << (image::Looks_Like_Bank1(image) ? image::Dump_Bank1(image) : image::Dump_Bank2(image, image::OPC_UA_Table_Base));
    return Exit_Ok;
}

// Writes to stderr, keeping stdout for command output, and gives exit status 2.
int Usage(const std::string& problem)
{
    std::cerr << "lantrov-cli: " << problem << "\n" << "Try 'lantrov-cli --help'.\n";
    return Exit_Usage;
}

// What `import` was asked to do.
struct TImport_Arguments {
    std::string project_dir;
    std::size_t server = 0;  // from 1; 0 when the number is too large for any file
    // Empty until --read or --write is seen, which lets repeats and omission be detected.
    std::optional<opcua::Access_List> list;
    std::string glob = "*";
    // Kept as text and checked with All_Digits, so "0100" passes while "-5" and "" fail.
    std::string time = "1000";
};

// Empty text is false, so a missing value never counts as a number; "007" is true.
bool All_Digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Reads the arguments after "import"; a problem with them, else nothing.
std::optional<std::string> Parse_Import(const std::vector<std::string>& args, TImport_Arguments& parsed)
{
    std::vector<std::string> positional;
    bool has_match = false;
    bool has_time = false;
    // Starts at 1 to skip the command name; options and positionals may come in any order.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--read" || arg == "--write") {
            if (parsed.list) return "give one of --read and --write, once";
            parsed.list = arg == "--read" ? opcua::Access_List::Read : opcua::Access_List::Write;
        } else if (arg == "--match" || arg == "--time") {
            bool& seen = arg == "--match" ? has_match : has_time;
            if (seen) return arg + " is given twice";
            if (i + 1 == args.size()) return arg + " needs a value";
            seen = true;
            (arg == "--match" ? parsed.glob : parsed.time) = args[++i];
        } else if (arg.starts_with("-") && arg != "-") {
            return "unknown option \"" + arg + "\"";
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return "import takes a project folder and a server number";
    if (!parsed.list) return "import needs --read or --write";
    if (!All_Digits(positional[1])) return "the server number \"" + positional[1] + "\" is not a number";
    if (!All_Digits(parsed.time)) return "the time \"" + parsed.time + "\" is not a number of milliseconds";
    // Refused only when --time was given: the default time is harmless for the write list.
    if (has_time && parsed.list == opcua::Access_List::Write) return "--time is for the read list only";
    parsed.project_dir = positional[0];
    const std::string& number = positional[1];
    // An all-digit number too large for size_t, such as twenty nines, fails here. It becomes 0,
    // which Import rejects as out of range.
    if (std::from_chars(number.data(), number.data() + number.size(), parsed.server).ec != std::errc{}) {
        parsed.server = 0;  // too large for any file: out of range like 0
    }
    return std::nullopt;
}

// What `update` was asked to do.
struct TUpdate_Arguments {
    std::string project_dir;
    std::string ip;
    int option = update::job::Firmware_And_Configuration;
    bool read_back = false;
};

// Reads the arguments after "update"; a problem with them, else nothing.
std::optional<std::string> Parse_Update(const std::vector<std::string>& args, TUpdate_Arguments& parsed)
{
    std::vector<std::string> positional;
    std::optional<std::string> ip;
    std::optional<std::string> option;
    bool read_back = false;
    // Same scan as Parse_Import: values are consumed by ++i, and a lone "-" is positional.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--ip" || arg == "--option") {
            std::optional<std::string>& value = arg == "--ip" ? ip : option;
            if (value) return arg + " is given twice";
            if (i + 1 == args.size()) return arg + " needs a value";
            value = args[++i];
        } else if (arg == "--read-back") {
            if (read_back) return arg + " is given twice";
            read_back = true;
        } else if (arg.starts_with("-") && arg != "-") {
            return "unknown option \"" + arg + "\"";
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) return "update takes one project folder";
    if (!ip) return "update needs --ip ADDRESS";
    if (!update::Parse_IPv4(*ip)) return "\"" + *ip + "\" is not an IPv4 address";
    if (option) {
        if (*option != "0" && *option != "1" && *option != "2") return "--option is 0, 1 or 2, not \"" + *option + "\"";
        // The single digit is already checked, so subtracting '0' gives 0, 1 or 2.
        parsed.option = (*option)[0] - '0';
    }
    parsed.project_dir = positional[0];
    parsed.ip = *ip;
    parsed.read_back = read_back;
    return std::nullopt;
}

// Prints a line as an operation starts and at each quarter of it.
class Progress_Lines {
public:
    // Holds the job by reference, so the job must outlive this object.
    explicit Progress_Lines(const update::TUpdate_Job& job) : job_(job) {}

    void operator()(const device::Update_Progress& progress)
    {
        // A change of operation index resets the quarter count and prints a header. Starting
        // operation_ at SIZE_MAX makes the first call always print one.
        if (progress.operation != operation_) {
            operation_ = progress.operation;
            quarters_ = 0;
            std::cout << device::Operation_Label(job_, operation_) << ": " << progress.total << " bytes to transfer\n";
        }
        // With total 70000 and done 35000: 140000 / 70000 = 2 quarters, printed as 50%. A total of
        // 0 counts as 4 quarters (100%) so an empty file still completes.
        const std::uint64_t quarters = progress.total ? progress.done * 4 / progress.total : 4;
        // Prints only when the count rises: calls within the same quarter stay silent, and a jump
        // from 0 to 3 prints 75% once.
        if (quarters > quarters_) {
            quarters_ = quarters;
            std::cout << device::Operation_Label(job_, operation_) << ": " << quarters * 25 << "%\n";
        }
        // Flushing keeps lines appearing as the transfer runs even when stdout is a pipe.
        std::cout.flush();
    }

private:
    const update::TUpdate_Job& job_;
    std::size_t operation_ = SIZE_MAX;
    std::uint64_t quarters_ = 0;
};

int Update(const TUpdate_Arguments& args)
{
    // The job names its files by absolute paths, as the configurator writes them.
    const std::string project_dir = std::filesystem::absolute(args.project_dir).lexically_normal().string();
    // A project that fails to compile throws here, before any echo request is sent.
    Compile(project_dir);

    lang::String_Table strings;
    strings.Load_English_Table();
    std::cout << "checking " << args.ip << " with echo requests\n" << std::flush;
    update::ICMP_Echo_Client echo;
    update::System_Ping_Clock clock;
    // The empty idle callback suits a program with no window to keep responsive.
    const update::TPing_Check check = update::Send_Ping(args.ip, echo, clock, [] {});
    if (!check.answered) {
        // ping_res separates a silent device from other failures, such as an unusable address or
        // ICMP not being permitted, whose reason is in check.error.
        if (check.ping_res == update::Ping_No_Reply) {
            throw Error(strings[lang::str::boot::Device_Not_Found] + " " + args.ip + " did not answer the echo requests");
        }
        throw Error(strings[lang::str::boot::Check_IP_Address] + " " + check.error);
    }

    // The job the update window would write, read as the updater reads it.
    const update::TUpdate_Request request{.IP_Address_Dev = args.ip,
                                          .Update_Option = args.option,
                                          .Read_Back = args.read_back,
                                          .Master_Dir = Join_Path(Executable_Dir(), "MASTER"),
                                          .Project_Dir = project_dir};
    const update::TUpdate_Job job = update::Read_Update_Job(update::Update_Job_Document(request), "the update job");
    Progress_Lines progress(job);
    // std::ref passes the same Progress_Lines instead of a copy, so its operation and quarter
    // state persist across calls.
    const device::Update_Result result = device::Run_Update(job, std::ref(progress));
    if (!result.success) {
        // anything_sent tells a refusal before any datagram from a failure part way through.
        throw Error((result.anything_sent ? "update failed: " : "update refused before sending anything: ") +
                    result.message);
    }
    std::cout << "the device at " << args.ip << " holds every file\n";
    return Exit_Ok;
}

int Import(const TImport_Arguments& args)
{
    Require_Project(args.project_dir);
    const std::string path = OPC_UA_Client_File(args.project_dir);
    opcua::TOPC_UA_Client_Load loaded = opcua::Load_OPC_UA_Client(path);
    if (loaded.error) throw Error(*loaded.error);
    std::vector<opcua::TOPC_UA_Server>& servers = loaded.servers;
    // Also rejects 0, whether typed or left by an overflowing number in Parse_Import.
    if (args.server < 1 || args.server > servers.size()) {
        throw Error("\"" + path + "\" has no server " + std::to_string(args.server) + " (it lists " +
                    std::to_string(servers.size()) + ")");
    }
    const std::size_t index = args.server - 1;

    const opcua::TSearch_Library library(opcua::Search_Library_Path());
    if (!library.Loaded()) throw Error("cannot browse: " + library.Problem());
    const std::string& address = servers[index].ServerAddress;
    const opcua::TScan_Target target = opcua::Scan_Target(servers[index]);
    // Begin returns the number of browsed entries; zero or a negative count is an error and
    // nothing is changed.
    const std::int32_t n = library.Begin(target.Record());
    if (n <= 0) throw Error("the browse of " + address + " found nothing or failed");
    const opcua::TScan_List found = opcua::Collect_Scan_List(n, library);

    // Changes the chosen server's list in servers in place; the file is untouched until the save
    // below.
    const opcua::TPattern_Import result =
        opcua::Import_Matching(servers, index, *args.list, found, args.glob, args.time);

    // With nothing imported the file stays as it is, positions included.
    if (result.count.imported > 0) {
        lang::String_Table strings;
        strings.Load_English_Table();
        // The whole file is checked after the import, and a failure throws before the save,
        // leaving OPC_UA_Client.xml as it was.
        if (const Check_Result failure = opcua::Controllo_Dati(servers, strings)) {
            throw Error("nothing imported: OPC_UA_Client.xml: " + failure->message);
        }
        opcua::Save_OPC_UA_Client(servers, path);
    }

    const char* list_name = *args.list == opcua::Access_List::Read ? "read" : "write";
    std::cout << "imported " << result.count.imported << (result.count.imported == 1 ? " variable" : " variables")
              << " into the " << list_name << " list of server " << args.server << " (" << address << ")\n";
    if (result.count.left_out_full) {
        std::cout << "left out " << result.count.left_out_full << ": the list holds at most " << opcua::Var_Table_Rows
                  << " variables\n";
    }
    if (result.count.left_out_zero_byte) {
        std::cout << "left out " << result.count.left_out_zero_byte << ": the node identifier holds a zero byte\n";
    }
    if (result.not_matched) std::cout << result.not_matched << " did not match\n";
    return Exit_Ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Help;
        return Exit_Ok;
    }
    if (args.empty()) return Usage("a command is missing");
    // Both argument sets are parsed before the try, so usage problems exit 2 without touching any
    // file.
    TImport_Arguments import;
    TUpdate_Arguments update_args;
    if (args[0] == "import") {
        if (const std::optional<std::string> problem = Parse_Import(args, import)) return Usage(*problem);
    } else if (args[0] == "update") {
        if (const std::optional<std::string> problem = Parse_Update(args, update_args)) return Usage(*problem);
    } else if (args.size() != 2) {
        return Usage("a command takes one argument");
    }

    try {
        if (args[0] == "import") return Import(import);
        if (args[0] == "update") return Update(update_args);
        if (args[0] == "compile") return Compile(args[1]);
        if (args[0] == "check") return Check(args[1]);
        if (args[0] == "dump") return Dump(args[1]);
    } catch (const std::exception& error) {
        std::cerr << "lantrov-cli: " << error.what() << "\n";
        return Exit_Failed;
    }
    // Reached only by an unknown command given exactly one argument.
    return Usage("unknown command \"" + args[0] + "\"");
}
