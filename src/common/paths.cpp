#include "common/paths.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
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

bool Nothing_At(const std::string& path)
{
    struct stat path_stat {};
    return path.empty() || (::lstat(path.c_str(), &path_stat) != 0 && errno == ENOENT);
}

bool Make_Folder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directory(path, error);
    return Folder_Exists(path);
}

}  // namespace lantrov
