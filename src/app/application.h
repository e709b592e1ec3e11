#pragma once

#include "app/workspace.h"
#include "image/compile_state.h"
#include "lang/string_table.h"
#include "opcua/row_operations.h"
#include "opcua/search_library.h"

#include <functional>
#include <string>
#include <vector>

namespace lantrov::app {

// The program-wide state every window works on: the workspace, the string
// table, the compile state, the one row clipboard every table shares and the
// browsing library, bound once from the program's own folder.
// Made once in main, before any window; the windows get references to it and
// none of them owns what another needs.
class TApplication {
public:
    // `exe_dir` is the workspace folder; `check_version` asks the update
    // server whether a newer version of this software exists.
    TApplication(std::string exe_dir, std::function<bool()> check_version);

    // The workspace part of program start: folders, settings, language,
    // active project and its file paths. Run once, after the main window is
    // laid out and before it takes its texts.
    void Start_Workspace();

    // Blocks until the update server answers or the query fails (false).
    bool Check_Version() const;

    TWorkspace Workspace;
    // What the start-up could not read, for the main window to tell the user.
    std::vector<std::string> Start_Problems;
    lang::String_Table String_Table;  // empty until Start_Workspace
    image::TCompile_State Compile_State;
    opcua::TRow_Clipboard Row_Clipboard;
    opcua::TSearch_Library Search_Library{opcua::Search_Library_Path()};

private:
    std::string exe_dir_;
    std::function<bool()> check_version_;
};

}  // namespace lantrov::app
