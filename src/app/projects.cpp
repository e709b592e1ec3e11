#include "app/projects.h"

#include "app/project_name.h"
#include "common/paths.h"
#include "common/text.h"

#include <filesystem>
#include <sys/stat.h>

namespace lantrov::app {

namespace texts = lang::str::new_project;

int Create_Project(TWorkspace& workspace, const std::string& name)
{
    if (name.empty()) return texts::Name_Empty;
    if (!Project_Name_Is_Safe(name)) return texts::Name_Not_Valid;
    const std::string folder = Join_Path(workspace.Projects_Dir, name);
    if (Folder_Exists(folder)) return texts::Name_Already_Exists;
    if (::mkdir(folder.c_str(), 0777) != 0) return texts::Name_Not_Valid;

    std::error_code ignored;
    std::filesystem::create_directories(Join_Path(folder, "bin"), ignored);
    workspace.Project_Name = name;
    workspace.Project_Dir = folder;
    Set_Files(workspace);
    return 0;
}

std::vector<std::string> Load_Existing_Configuration(const std::string& projects_dir)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(projects_dir, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind_error;
        if (!it->is_directory(kind_error)) continue;
        std::string name = it->path().filename().string();
        if (Project_Name_Is_Safe(name)) names.push_back(std::move(name));
    }
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Equal_Upper_Ascii(names[i], name)) return static_cast<int>(i);
    }
    return -1;
}

void Open_Project(TWorkspace& workspace, const std::string& name)
{
    workspace.Project_Name = name;
    workspace.Project_Dir = name.empty() ? std::string() : Join_Path(workspace.Projects_Dir, name);
    Set_Files(workspace);
}

}  // namespace lantrov::app
