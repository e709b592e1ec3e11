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
#include "params/par_gen_checks.h"
#include "params/par_gen_file.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace lantrov;

constexpr int Exit_Ok = 0;
constexpr int Exit_Failed = 1;
constexpr int Exit_Usage = 2;

const char* const Help = R"(Usage: lantrov-cli COMMAND ARGUMENT

Commands:
  compile PROJECT_DIR  Compile ParGen.xml and OPC_UA_Client.xml of the project
                       folder into bin/bank1.bin and bin/bank2.bin.
  check PROJECT_DIR    Check both project files as the configurator's windows
                       do when confirmed; print the first failing message.
  dump FILE            Decode a bank 1 or bank 2 image into readable text:
                       every field with its offset, every device address
                       resolved to its text.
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

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << Help;
        return Exit_Ok;
    }
    if (args.size() != 2) return Usage(args.empty() ? "a command is missing" : "a command takes one argument");

    try {
        if (args[0] == "compile") return Compile(args[1]);
        if (args[0] == "check") return Check(args[1]);
        if (args[0] == "dump") return Dump(args[1]);
    } catch (const std::exception& error) {
        std::cerr << "lantrov-cli: " << error.what() << "\n";
        return Exit_Failed;
    }
    return Usage("unknown command \"" + args[0] + "\"");
}
