// lantrov-cli: the configurator's core without windows, for scripts.
#include "common/atomic_file.h"
#include "common/file_limits.h"
#include "common/error.h"
#include "common/paths.h"
#include "image/bank_dump.h"
#include "image/compile_state.h"
#include "lang/string_table.h"
#include "opcua/opcua_client_checks.h"
#include "opcua/opcua_client_file.h"
#include "opcua/scan_import.h"
#include "opcua/search_library.h"
#include "opcua/variable_columns.h"
#include "params/par_gen_checks.h"
#include "params/par_gen_file.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace lantrov;

constexpr int Exit_Ok = 0;
constexpr int Exit_Failed = 1;
constexpr int Exit_Usage = 2;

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
  --help               Show this text.

Exit status: 0 success (all checks pass), 1 the command failed (a check
failed, a file could not be read, parsed or written), 2 wrong usage.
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

void Require_Project(const std::string& project_dir)
{
    if (!Folder_Exists(project_dir)) throw Error("\"" + project_dir + "\" is not a project folder");
}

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

int Dump(const std::string& path)
{
    const std::string image = Read_File(path, Bank_File_Limit);
    std::cout << (image::Looks_Like_Bank1(image) ? image::Dump_Bank1(image) : image::Dump_Bank2(image, image::OPC_UA_Table_Base));
    return Exit_Ok;
}

int Usage(const std::string& problem)
{
    std::cerr << "lantrov-cli: " << problem << "\n" << "Try 'lantrov-cli --help'.\n";
    return Exit_Usage;
}

// What `import` was asked to do.
struct TImport_Arguments {
    std::string project_dir;
    std::size_t server = 0;  // from 1; 0 when the number is too large for any file
    std::optional<opcua::Access_List> list;
    std::string glob = "*";
    std::string time = "1000";
};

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
    if (has_time && parsed.list == opcua::Access_List::Write) return "--time is for the read list only";
    parsed.project_dir = positional[0];
    const std::string& number = positional[1];
    if (std::from_chars(number.data(), number.data() + number.size(), parsed.server).ec != std::errc{}) {
        parsed.server = 0;  // too large for any file: out of range like 0
    }
    return std::nullopt;
}

int Import(const TImport_Arguments& args)
{
    Require_Project(args.project_dir);
    const std::string path = OPC_UA_Client_File(args.project_dir);
    opcua::TOPC_UA_Client_Load loaded = opcua::Load_OPC_UA_Client(path);
    if (loaded.error) throw Error(*loaded.error);
    std::vector<opcua::TOPC_UA_Server>& servers = loaded.servers;
    if (args.server < 1 || args.server > servers.size()) {
        throw Error("\"" + path + "\" has no server " + std::to_string(args.server) + " (it lists " +
                    std::to_string(servers.size()) + ")");
    }
    const std::size_t index = args.server - 1;

    const opcua::TSearch_Library library(opcua::Search_Library_Path());
    if (!library.Loaded()) throw Error("cannot browse: " + library.Problem());
    const std::string& address = servers[index].ServerAddress;
    const opcua::TScan_Target target = opcua::Scan_Target(servers[index]);
    const std::int32_t n = library.Begin(target.Record());
    if (n <= 0) throw Error("the browse of " + address + " found nothing or failed");
    const opcua::TScan_List found = opcua::Collect_Scan_List(
        n, [&](opcua_structure* record, std::int32_t i) { return library.Return_Variable(record, i); });

    const opcua::TPattern_Import result =
        opcua::Import_Matching(servers, index, *args.list, found, args.glob, args.time);

    // With nothing imported the file stays as it is, positions included.
    if (result.count.imported > 0) {
        lang::String_Table strings;
        strings.Load_English_Table();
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
    TImport_Arguments import;
    if (args[0] == "import") {
        if (const std::optional<std::string> problem = Parse_Import(args, import)) return Usage(*problem);
    } else if (args.size() != 2) {
        return Usage("a command takes one argument");
    }

    try {
        if (args[0] == "import") return Import(import);
        if (args[0] == "compile") return Compile(args[1]);
        if (args[0] == "check") return Check(args[1]);
        if (args[0] == "dump") return Dump(args[1]);
    } catch (const std::exception& error) {
        std::cerr << "lantrov-cli: " << error.what() << "\n";
        return Exit_Failed;
    }
    return Usage("unknown command \"" + args[0] + "\"");
}
