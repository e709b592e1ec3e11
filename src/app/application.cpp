#include "app/application.h"

#include <utility>

namespace lantrov::app {

TApplication::TApplication(std::string exe_dir, std::function<bool()> check_version)
    : exe_dir_(std::move(exe_dir)), check_version_(std::move(check_version))
{
}

void TApplication::Start_Workspace()
{
    Start_Problems = app::Start_Workspace(Workspace, String_Table, exe_dir_);
}

bool TApplication::Check_Version() const
{
    return check_version_ && check_version_();
}

}  // namespace lantrov::app
