#include "opcua/scan_list.h"

#include "lang/fill_numbers.h"
#include "lang/string_numbers.h"
#include "opcua/enumerations.h"
#include "opcua/node_id_text.h"
#include "opcua/var_types.h"
#include "opcua/variable_columns.h"

#include <algorithm>
#include <cstring>

namespace lantrov::opcua {

namespace str = lang::str::scan_server;

const std::array<TScan_Header, Scan_Column_Count> Scan_Headers{{
    {Scan_Column::N, str::Header_N, ""},
    {Scan_Column::Read, str::Header_Read, ""},
    {Scan_Column::Write, str::Header_Write, ""},
    {Scan_Column::Display_Name, str::Header_Display_Name, ""},
    {Scan_Column::Node_Type, str::Header_Node_Type, ""},
    {Scan_Column::Node_Identifier, str::Header_Node_Identifier, ""},
    {Scan_Column::Data_Type, str::Header_Data_Type, ""},
    {Scan_Column::Name_Space_Index, str::Header_Name_Space_Index, ""},
    {Scan_Column::Access, 0, "Read/Write"},
}};

namespace {

bool Holds_Zero_Byte(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Contains_Ignoring_Case(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return Lower(a) == Lower(b); }) != text.end();
}

}  // namespace

bool TScan_Variable::Tickable() const
{
    return !Holds_Zero_Byte(stringname) && !Holds_Zero_Byte(byte_string);
}

std::string Access_Text(std::uint8_t access_level)
{
    switch (access_level & (Access_Read | Access_Write)) {
    case Access_Read: return "Read";
    case Access_Write: return "Write";
    default: return "Read/Write";
    }
}

TScan_Variable Scan_Variable(const opcua_structure& record)
{
    TScan_Variable variable;
    variable.stringname = std::string(Record_Text(record.stringname, record.stringLength));
    variable.byte_string = std::string(Record_Text(record.byteString, record.byteStringLength));
    // A name ends at its first zero byte: no list or file could keep more.
    variable.display_name = std::string(Record_Text(record.displayName, 0));
    variable.node_type = Node_Type_Name(record.identifierType);
    variable.node_id = Node_ID_Text(record);
    variable.data_type = Var_Type_Name(record.dataType);

    variable.record = record;
    variable.record.stringname = nullptr;
    variable.record.byteString = nullptr;
    variable.record.displayName = nullptr;
    variable.record.accessLevel &= Access_Read | Access_Write;
    variable.access = Access_Text(variable.record.accessLevel);

    if (variable.Tickable()) {
        const std::uint8_t level = variable.record.accessLevel;
        variable.read = level == 0 || (level & Access_Read) != 0;
        variable.write = level == 0 || (level & Access_Write) != 0;
    }
    return variable;
}

TScan_List Collect_Scan_List(std::int32_t n, const TFetch_Variable& fetch)
{
    TScan_List list;
    if (n <= 0) return list;
    list.reserve(static_cast<std::size_t>(n));
    for (std::int32_t index = 0; index < n; ++index) {
        opcua_structure record{};
        fetch(&record, index);
        list.push_back(Scan_Variable(record));
    }
    return list;
}

TScan_List Collect_Scan_List(std::int32_t n, const TSearch_Library& library)
{
    return Collect_Scan_List(
        n, [&library](opcua_structure* record, std::int32_t index) { return library.Return_Variable(record, index); });
}

std::string Scan_Cell_Text(const TScan_Variable& variable, std::size_t index, Scan_Column column)
{
    switch (column) {
    case Scan_Column::N: return std::to_string(index + 1);
    case Scan_Column::Read: return variable.read ? "Y" : "N";
    case Scan_Column::Write: return variable.write ? "Y" : "N";
    case Scan_Column::Display_Name: return variable.display_name;
    case Scan_Column::Node_Type: return variable.node_type;
    case Scan_Column::Node_Identifier: return variable.node_id;
    case Scan_Column::Data_Type: return variable.data_type;
    case Scan_Column::Name_Space_Index: return std::to_string(variable.record.nameSpaceIndex);
    case Scan_Column::Access: return variable.access;
    }
    return {};
}

bool Matches_Filter(const TScan_Variable& variable, std::string_view filter)
{
    return filter.empty() || Contains_Ignoring_Case(variable.display_name, filter) ||
           Contains_Ignoring_Case(variable.node_id, filter) || Contains_Ignoring_Case(variable.data_type, filter);
}

void Tick_All(TScan_List& list, std::span<const std::size_t> indexes, Scan_Column column, bool ticked)
{
    for (const std::size_t index : indexes) {
        if (index >= list.size()) continue;
        TScan_Variable& variable = list[index];
        const bool value = ticked && variable.Tickable();
        if (column == Scan_Column::Read) variable.read = value;
        if (column == Scan_Column::Write) variable.write = value;
    }
}

TOPC_UA_Variable Imported_Variable(const TScan_Variable& variable)
{
    const opcua_structure& record = variable.record;
    TOPC_UA_Variable imported;
    imported.Enable = true;
    imported.nameSpaceIndex = record.nameSpaceIndex;
    imported.identifierType = record.identifierType;
    imported.numeric = record.numeric;
    imported.guide1 = record.guide1;
    imported.guide2 = record.guide2;
    imported.guide3 = record.guide3;
    std::copy(std::begin(record.guide4), std::end(record.guide4), imported.guide4.begin());
    imported.dataType = record.dataType;
    imported.stringname = variable.stringname;
    imported.byteString = variable.byte_string;
    imported.DispalyName = variable.display_name;
    if (imported.DispalyName.find_first_not_of(' ') == std::string::npos) imported.DispalyName = variable.node_id;
    if (imported.DispalyName.find_first_not_of(' ') == std::string::npos) imported.DispalyName = "Variable";
    return imported;
}

TImport_Count Import_Variables(const TScan_List& found, std::span<const std::size_t> indexes,
                               std::vector<TOPC_UA_Variable>& list)
{
    TImport_Count count;
    for (const std::size_t index : indexes) {
        if (index >= found.size()) continue;
        const TScan_Variable& variable = found[index];
        if (!variable.Tickable()) {
            ++count.left_out_zero_byte;
        } else if (list.size() >= static_cast<std::size_t>(Var_Table_Rows)) {
            ++count.left_out_full;
        } else {
            list.push_back(Imported_Variable(variable));
            ++count.imported;
        }
    }
    return count;
}

std::vector<std::size_t> Ticked(const TScan_List& list, Scan_Column column)
{
    std::vector<std::size_t> indexes;
    for (std::size_t index = 0; index < list.size(); ++index) {
        const bool ticked = column == Scan_Column::Read ? list[index].read : list[index].write;
        if (ticked) indexes.push_back(index);
    }
    return indexes;
}

std::vector<std::size_t> Filter_Indexes(const TScan_List& list, std::string_view filter)
{
    std::vector<std::size_t> indexes;
    indexes.reserve(filter.empty() ? list.size() : 0);
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (Matches_Filter(list[index], filter)) indexes.push_back(index);
    }
    return indexes;
}

std::string Import_Report(const lang::String_Table& strings, const TScan_List& found, const TImport_Count& read,
                          const TImport_Count& write)
{
    std::string report;
    const auto add_line = [&report](const std::string& line) {
        if (!report.empty()) report += '\n';
        report += line;
    };
    const struct {
        const TImport_Count& count;
        int format;
    } lists[] = {{read, str::Read_Import_Count}, {write, str::Write_Import_Count}};
    for (const auto& list : lists) {
        if (list.count.left_out_full == 0) continue;
        add_line(lang::Fill_Numbers(strings[list.format], {static_cast<int>(list.count.imported),
                                                           static_cast<int>(list.count.left_out_full)}));
    }
    const auto untickable = std::count_if(found.begin(), found.end(), [](const TScan_Variable& v) { return !v.Tickable(); });
    if (untickable > 0) add_line(lang::Fill_Numbers(strings[str::Zero_Byte_Count], {static_cast<int>(untickable)}));
    return report;
}

opcua_server_to_discover TScan_Target::Record() const
{
    return {server_address.c_str(), user_pass_auth_flag, username.c_str(), password.c_str(),
            cert.c_str(),           priv_key.c_str(),    security_type,    security_policy};
}

TScan_Target Scan_Target(const TOPC_UA_Server& server)
{
    return {server.ServerAddress, Auth_Code(server.Authorization), server.UserName, server.Password,
            server.Certificate,   server.PrivateKey,               Sec_Type_Code(server.SecurityType),
            Sec_Policy_Code(server.SecurityPolicy)};
}

TScan_Target Scan_Target(const opcua_server_to_discover& server)
{
    const auto text = [](const char* t) { return t ? std::string(t) : std::string(); };
    return {text(server.server_address), server.user_pass_auth_flag, text(server.username),
            text(server.password),       text(server.cert),          text(server.priv_key),
            server.security_type,        server.security_policy};
}

}  // namespace lantrov::opcua
