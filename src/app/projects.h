#pragma once

#include "app/workspace.h"
#include "lang/string_numbers.h"

#include <string>
#include <string_view>
#include <vector>

namespace lantrov::app {

// Creates the project folder `name` below PROJECTS with its "bin" folder and
// makes it the active project. Gives 0, or the string number of the refusal
// (lang::str::new_project::Name_Empty and the two after it):
// an empty name, a name that is not one plain folder name ("/", "\", ".",
// "..", control characters), an existing folder, or a folder the system
// cannot create. The name is taken as typed, blanks included.
int Create_Project(TWorkspace& workspace, const std::string& name);

// The project folders below PROJECTS in the order the folder listing gives
// them; files and names that are not plain folder names are left out.
std::vector<std::string> Load_Existing_Configuration(const std::string& projects_dir);

// The position of `name`: the one that equals it exactly, else the first
// that equals it with letters a to z compared without regard to case (two
// folders may differ in case only); -1 when there is none.
int Search_Open_Conf(const std::vector<std::string>& names, std::string_view name);

// Makes `name` the active project, or none when it is empty.
void Open_Project(TWorkspace& workspace, const std::string& name);

}  // namespace lantrov::app
