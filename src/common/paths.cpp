#include "common/paths.h"

#include <filesystem>
#include <system_error>

namespace lantrov {

std::string Join_Path(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

std::string Executable_Dir()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error).string();
    return exe.parent_path().string();
}

bool Folder_Exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool File_Exists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool Make_Folder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directory(path, error);
    return Folder_Exists(path);
}

}  // namespace lantrov
