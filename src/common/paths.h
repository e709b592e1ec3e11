#pragma once

#include <string>
#include <string_view>

namespace lantrov {

// A folder and a name joined by the platform's separator; folders carry no trailing one.
std::string Join_Path(std::string_view folder, std::string_view name);

// The folder of the running executable, without a trailing separator.
std::string Executable_Dir();

bool Folder_Exists(const std::string& path);
bool File_Exists(const std::string& path);

// True only when nothing at all is at `path`: a folder, a link (even a broken
// one) or a file that cannot be read is something, which its reader reports.
bool Nothing_At(const std::string& path);

// Creates one folder (not its parents); true when it exists afterwards.
bool Make_Folder(const std::string& path);

}  // namespace lantrov
