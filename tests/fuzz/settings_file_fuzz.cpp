// Lantrov.xml beside the program: read at every start, written at every
// close. What was read must survive being written and read again, or a
// setting would drift from one run of the program to the next.
#include "fuzz_support.h"

#include "app/settings_file.h"

#include <tuple>

using namespace lantrov;

namespace {

auto Saved_Values(const app::TWorkspace& w)
{
    return std::tie(w.Project_Name, w.Device_IP, w.Language_Name, w.enable_internet, w.enable_update,
                    w.enable_jump_field_tables, w.Double_Click_Auto_Size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    app::TWorkspace first;
    first.Exe_Dir = fuzz::Scratch().Path();
    fuzz::Scratch().Write(app::Settings_File_Name, fuzz::As_Text(data, size));
    app::Load_Setting(first);

    app::Save_Setting(first);
    app::TWorkspace second;
    second.Exe_Dir = first.Exe_Dir;
    app::Load_Setting(second);
    fuzz::Require(Saved_Values(second) == Saved_Values(first), "saved settings read back unchanged");
    return 0;
}
