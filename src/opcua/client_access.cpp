/*
 * Holds the client access editor's rules that need no window. They map a 1-based server row to a
 * list index, and they lay out a server's variable positions after the previous server's. They
 * also build the texts for a partly read project file. Auto_Position takes its starts from
 * Start_Position, which uses each list's Largest_End, and Lay_Out then writes consecutive
 * positions by type size.
 */
#include "opcua/client_access.h"

#include "lang/fill_numbers.h"
#include "lang/string_numbers.h"
#include "opcua/var_types.h"

#include <algorithm>
#include <charconv>

namespace lantrov::opcua {

namespace {

// A Position as the layout reads it: a decimal number and nothing else, else 0.
int Position_Value(const std::string& text)
{
    // from_chars must consume the whole text: "12" gives 12, but "12a", an empty text or an
    // out-of-range value give 0.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end ? value : 0;
}

int Largest_End(const std::vector<TOPC_UA_Variable>& list)
{
    int largest = 0;
    for (const TOPC_UA_Variable& variable : list) {
        // A variable ends at its position plus its type size; "0" with size 4 and "4" with size 2
        // give max(4, 6) = 6. An empty list gives 0.
        largest = std::max(largest, Position_Value(variable.Position) + GetLenVarType(variable.VarType()));
    }
    return largest;
}

void Lay_Out(std::vector<TOPC_UA_Variable>& list, int position)
{
    for (TOPC_UA_Variable& variable : list) {
        // Positions run on from the start: start 6 with sizes 4 and 2 gives "6" then "10".
        variable.Position = std::to_string(position);
        position += GetLenVarType(variable.VarType());
    }
}

}  // namespace

std::optional<std::size_t> Selected_Server(int row, std::size_t server_count)
{
    if (row < 1 || static_cast<std::size_t>(row) > server_count) return std::nullopt;
    return static_cast<std::size_t>(row - 1);
}

TStart_Positions Start_Position(const std::vector<TOPC_UA_Server>& servers, std::size_t index)
{
    // An index past the end also starts both lists at 0.
    if (index == 0 || index > servers.size()) return {};
    const TOPC_UA_Server& previous = servers[index - 1];
    return {Largest_End(previous.Var_List_R), Largest_End(previous.Var_List_W)};
}

std::vector<TOPC_UA_Variable>& Variables(TOPC_UA_Server& server, Access_List list)
{
    return list == Access_List::Read ? server.Var_List_R : server.Var_List_W;
}

void Auto_Position(std::vector<TOPC_UA_Server>& servers, std::size_t index)
{
    Auto_Position(servers, index, Access_List::Read);
    Auto_Position(servers, index, Access_List::Write);
}

void Auto_Position(std::vector<TOPC_UA_Server>& servers, std::size_t index, Access_List list)
{
    if (index >= servers.size()) return;
    const TStart_Positions start = Start_Position(servers, index);
    Lay_Out(Variables(servers[index], list), list == Access_List::Read ? start.read : start.write);
}

std::optional<TPartial_Load_Texts> Partial_Load_Texts(const TOPC_UA_Client_Load& load,
                                                      const lang::String_Table& strings)
{
    if (!load.error) return std::nullopt;
    namespace str = lang::str::client_access;
    const int read = static_cast<int>(load.servers.size());
    // Both texts get the number of servers read filled in; the note also carries the load error on
    // a new line.
    return TPartial_Load_Texts{lang::Fill_Numbers(strings[str::Partial_Load_Note], {read}) + "\n" + *load.error,
                               lang::Fill_Numbers(strings[str::Replace_Partial_Question], {read})};
}

}  // namespace lantrov::opcua
