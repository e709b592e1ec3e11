#pragma once

#include "lang/string_table.h"
#include "opcua/opcua_server.h"
#include "opcua/opcua_variable.h"
#include "opcua/search_library.h"
#include "opcua_search/opcua_search_api.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lantrov::opcua {

// The result of a browse as the scan dialog lists it and the import takes it.

// One variable found, with its own copies of the record's texts (whole, by
// their lengths) and the texts its row shows, worked out once.
struct TScan_Variable {
    opcua_structure record{};  // the numbers as the library gave them; text addresses cleared
    std::string stringname;
    std::string byte_string;
    std::string display_name;
    std::string node_type;  // Node_Type_Name of the identifier type
    std::string node_id;    // Node_ID_Text of the record
    std::string data_type;  // Var_Type_Name of the data type, "" outside 0 to 14
    std::string access;     // "Read", "Write" or "Read/Write"
    bool read = false;      // ticked for reading
    bool write = false;     // ticked for writing

    // An identifier holding a zero byte cannot be kept by a project file, so
    // such a variable is listed but cannot be ticked.
    bool Tickable() const;
};

using TScan_List = std::vector<TScan_Variable>;

// The access level's two bits: bit 0 read, bit 1 write; any other bit is dropped.
inline constexpr std::uint8_t Access_Read = 1;
inline constexpr std::uint8_t Access_Write = 2;

// "Read" for read only, "Write" for write only, "Read/Write" otherwise.
std::string Access_Text(std::uint8_t access_level);

// Reads variables 0 to n - 1 through `fetch` (opcua_return_variable); n <= 0
// gives an empty list. Each variable starts ticked by its access level:
// read only ticks Read, write only ticks Write, both or neither tick both.
using TFetch_Variable = std::function<std::int32_t(opcua_structure*, std::int32_t)>;
TScan_List Collect_Scan_List(std::int32_t n, const TFetch_Variable& fetch);

// The same, each variable fetched from `library`, after its Begin gave `n`.
TScan_List Collect_Scan_List(std::int32_t n, const TSearch_Library& library);

// One variable from a record, texts copied, ticked as above.
TScan_Variable Scan_Variable(const opcua_structure& record);

// The dialog's nine columns.
enum class Scan_Column {
    N,
    Read,
    Write,
    Display_Name,
    Node_Type,
    Node_Identifier,
    Data_Type,
    Name_Space_Index,
    Access,
};
inline constexpr int Scan_Column_Count = 9;

// A column's header: a string number, or the fixed text when it has none.
struct TScan_Header {
    Scan_Column column;
    int string_number;
    const char* fixed_text;
};
extern const std::array<TScan_Header, Scan_Column_Count> Scan_Headers;

// The text of a cell; `index` is the variable's place in the list (its row
// number is index + 1). The check columns show "Y" or "N".
std::string Scan_Cell_Text(const TScan_Variable& variable, std::size_t index, Scan_Column column);

// True when `filter` is empty or is found, ignoring the case of ASCII
// letters, in the display name, the node identifier or the data type.
bool Matches_Filter(const TScan_Variable& variable, std::string_view filter);

// Ticks or clears one check column of the variables at `indexes`;
// variables that cannot be ticked stay clear.
void Tick_All(TScan_List& list, std::span<const std::size_t> indexes, Scan_Column column, bool ticked);

// The new list variable a scanned one becomes: enabled, with its identifier,
// namespace, data type and display name; every other field as a new variable
// has it. A variable without a display name is named by its identifier, since
// an empty name would end the list.
TOPC_UA_Variable Imported_Variable(const TScan_Variable& variable);

// What an import did.
struct TImport_Count {
    std::size_t imported = 0;
    std::size_t left_out_full = 0;       // the list already held as many variables as its table shows
    std::size_t left_out_zero_byte = 0;  // the identifier holds a zero byte
};

// Appends the variables at `indexes` to `list`, in that order, while the
// list holds fewer than Var_Table_Rows variables.
TImport_Count Import_Variables(const TScan_List& found, std::span<const std::size_t> indexes,
                               std::vector<TOPC_UA_Variable>& list);

// The indexes of the variables ticked in `column` (Read or Write).
std::vector<std::size_t> Ticked(const TScan_List& list, Scan_Column column);

// The indexes of the variables Matches_Filter keeps, in list order.
std::vector<std::size_t> Filter_Indexes(const TScan_List& list, std::string_view filter);

// What an import from a browse left out, one line a reason, for one
// message: the read and write lists that were full, and the variables of
// the browse that cannot be ticked. Empty when nothing was left out.
std::string Import_Report(const lang::String_Table& strings, const TScan_List& found, const TImport_Count& read,
                          const TImport_Count& write);

// A server to browse with its own copies of the texts, so the record it
// gives stays valid for as long as this object lives, whatever becomes of
// the texts it was made from.
struct TScan_Target {
    std::string server_address;
    std::int32_t user_pass_auth_flag = 0;
    std::string username;
    std::string password;
    std::string cert;
    std::string priv_key;
    std::int32_t security_type = 0;
    std::int32_t security_policy = 0;

    // The record pointing at this object's texts.
    opcua_server_to_discover Record() const;
};

// From an editor's server: its address, logon and security by their codes.
// The Enable flag plays no part, so a disabled server can be browsed.
TScan_Target Scan_Target(const TOPC_UA_Server& server);

// From a record; a null text is taken as empty.
TScan_Target Scan_Target(const opcua_server_to_discover& server);

}  // namespace lantrov::opcua
