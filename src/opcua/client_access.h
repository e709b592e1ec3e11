#pragma once

#include "lang/string_table.h"
#include "opcua/opcua_client_file.h"
#include "opcua/opcua_server.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lantrov::opcua {

// The rules of the client access editor that need no window.

// The server a row of the server table stands for: row r is list index r - 1,
// and only rows 1 to the number of servers stand for one. This is also the
// server a variable table stores into: the one selected when it took the focus.
std::optional<std::size_t> Selected_Server(int row, std::size_t server_count);

// Where Auto Pos starts a server's read and write layouts.
struct TStart_Positions {
    int read = 0;
    int write = 0;
};

// Both start at 0 for the first server; for any other, each starts after the
// largest end (Position, 0 when it is not a decimal number, plus the size of
// its type) among the previous server's variables of the same list. Only the
// server right before is looked at.
TStart_Positions Start_Position(const std::vector<TOPC_UA_Server>& servers, std::size_t index);

// One of a server's two variable lists.
enum class Access_List { Read, Write };

std::vector<TOPC_UA_Variable>& Variables(TOPC_UA_Server& server, Access_List list);

// Lays out the positions of server `index`: each list from its start, a
// variable after the other by the size of its type, disabled ones included.
// Nothing keeps the result below the end of the data array; the checks do.
void Auto_Position(std::vector<TOPC_UA_Server>& servers, std::size_t index);

// The same for one list only; the other keeps its positions.
void Auto_Position(std::vector<TOPC_UA_Server>& servers, std::size_t index, Access_List list);

// What the editor says about a project file it read only in part (or not at
// all): the note it shows while the window is open and the question OK asks
// before it replaces the file. Both name the reason and the servers read.
// Nothing when the file was read whole.
struct TPartial_Load_Texts {
    std::string note;
    std::string question;
};
std::optional<TPartial_Load_Texts> Partial_Load_Texts(const TOPC_UA_Client_Load& load,
                                                      const lang::String_Table& strings);

}  // namespace lantrov::opcua
