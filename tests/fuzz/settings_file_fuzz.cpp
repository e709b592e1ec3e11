// Lantrov.xml beside the program, read at every start.
#include "fuzz_support.h"

#include "app/settings_file.h"

using namespace lantrov;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    app::TWorkspace workspace;
    workspace.Exe_Dir = fuzz::Scratch().Path();
    fuzz::Scratch().Write(app::Settings_File_Name, fuzz::As_Text(data, size));
    app::Load_Setting(workspace);
    return 0;
}
