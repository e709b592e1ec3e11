#pragma once

#include "app/workspace.h"

#include <string>

namespace lantrov::app {

inline constexpr const char* Settings_File_Name = "Lantrov.xml";

std::string Settings_File(const TWorkspace& workspace);

// Reads the settings file into the workspace. A value whose element is
// missing takes its default; a missing, empty or unreadable file gives the
// defaults of all values. Gives why a file that is there could not be read,
// or an empty text.
std::string Load_Setting(TWorkspace& workspace);

// Writes the settings file anew from the workspace, atomically.
// Throws an Error naming the file and the reason when it cannot be written.
void Save_Setting(const TWorkspace& workspace);

}  // namespace lantrov::app
