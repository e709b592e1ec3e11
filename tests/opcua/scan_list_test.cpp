#include "opcua/scan_list.h"

#include "opcua/variable_columns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lantrov::opcua {
namespace {

using namespace std::string_literals;

opcua_structure Numeric(std::uint32_t id, const char* name, std::int32_t type = 5, std::uint8_t access = 3)
{
    opcua_structure r{};
    r.nameSpaceIndex = 2;
    r.identifierType = 0;
    r.numeric = id;
    r.displayName = name;
    r.dataType = type;
    r.accessLevel = access;
    return r;
}

TEST(Scan_List_Test, TicksAndAccessTextFollowTheReadAndWriteBitsOnly)
{
    const struct {
        std::uint8_t level;
        bool read, write;
        const char* text;
    } cases[] = {
        {0, true, true, "Read/Write"}, {1, true, false, "Read"},  {2, false, true, "Write"},
        {3, true, true, "Read/Write"}, {5, true, false, "Read"},  // historized, read only
        {0x86, false, true, "Write"},
    };
    for (const auto& c : cases) {
        const TScan_Variable v = Scan_Variable(Numeric(1, "a", 5, c.level));
        EXPECT_EQ(v.read, c.read) << int(c.level);
        EXPECT_EQ(v.write, c.write) << int(c.level);
        EXPECT_EQ(Scan_Cell_Text(v, 0, Scan_Column::Access), c.text) << int(c.level);
    }
}

TEST(Scan_List_Test, CellsShowEachIdentifierKindAndAnUnknownTypeAsEmpty)
{
    opcua_structure guid{};
    guid.identifierType = 4;
    guid.guide1 = 0x72962b91;
    guid.guide2 = 0xfa75;
    guid.guide3 = 0x4ae6;
    const std::uint8_t tail[8] = {0x8d, 0x28, 0xb4, 0x04, 0xdc, 0x7d, 0xaf, 0x63};
    std::copy(std::begin(tail), std::end(tail), guid.guide4);
    guid.dataType = 99;

    const TScan_Variable g = Scan_Variable(guid);
    EXPECT_EQ(Scan_Cell_Text(g, 6, Scan_Column::N), "7");
    EXPECT_EQ(Scan_Cell_Text(g, 6, Scan_Column::Node_Type), "Guid");
    EXPECT_EQ(Scan_Cell_Text(g, 6, Scan_Column::Node_Identifier), "72962B91-FA75-4AE6-8D28-B404DC7DAF63");
    EXPECT_EQ(Scan_Cell_Text(g, 6, Scan_Column::Data_Type), "");
    EXPECT_EQ(Scan_Cell_Text(g, 6, Scan_Column::Display_Name), "");  // a null text is empty

    const TScan_Variable n = Scan_Variable(Numeric(4294967295u, "Max", 6, 1));
    EXPECT_EQ(Scan_Cell_Text(n, 0, Scan_Column::Node_Identifier), "4294967295");
    EXPECT_EQ(Scan_Cell_Text(n, 0, Scan_Column::Data_Type), "UInt32");
    EXPECT_EQ(Scan_Cell_Text(n, 0, Scan_Column::Name_Space_Index), "2");
    EXPECT_EQ(Scan_Cell_Text(n, 0, Scan_Column::Read), "Y");
    EXPECT_EQ(Scan_Cell_Text(n, 0, Scan_Column::Write), "N");
}

TEST(Scan_List_Test, CollectCopiesTheTextsSoTheyOutliveTheLibrarysRecords)
{
    std::vector<std::string> names = {"First", "Second"};
    const TScan_List list = Collect_Scan_List(2, [&](opcua_structure* record, std::int32_t index) {
        *record = Numeric(100 + static_cast<std::uint32_t>(index), names[static_cast<std::size_t>(index)].c_str());
        return 0;
    });
    names = {"xxxxxxxx", "yyyyyyyy"};
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].display_name, "Second");
    EXPECT_EQ(list[1].record.displayName, nullptr);
    EXPECT_TRUE(Collect_Scan_List(0, nullptr).empty());
    EXPECT_TRUE(Collect_Scan_List(-1, nullptr).empty());
}

TEST(Scan_List_Test, AnIdentifierWithAZeroByteIsListedButNeverTickedNorImported)
{
    const std::string bytes = "\xde\xad\x00\x01"s;
    opcua_structure r = Numeric(0, "Opaque");
    r.identifierType = 5;
    r.byteString = bytes.data();
    r.byteStringLength = static_cast<std::uint32_t>(bytes.size());

    TScan_List list = {Scan_Variable(r), Scan_Variable(Numeric(7, "Plain"))};
    EXPECT_FALSE(list[0].Tickable());
    EXPECT_FALSE(list[0].read || list[0].write);
    EXPECT_EQ(list[0].node_id, "\u00de\u00ad"s + '\0' + '\x01');  // whole, one character a byte
    const std::vector<std::size_t> all = {0, 1};
    Tick_All(list, all, Scan_Column::Read, true);
    EXPECT_FALSE(list[0].read);

    std::vector<TOPC_UA_Variable> read_list;
    const TImport_Count count = Import_Variables(list, all, read_list);
    EXPECT_EQ(count.imported, 1u);
    EXPECT_EQ(count.left_out_zero_byte, 1u);
    ASSERT_EQ(read_list.size(), 1u);
    EXPECT_EQ(read_list[0].DispalyName, "Plain");
}

TEST(Scan_List_Test, ImportFillsTheListUpToItsTableAndCountsTheRest)
{
    TScan_List found;
    for (std::uint32_t i = 0; i < 10; ++i) found.push_back(Scan_Variable(Numeric(i, "v")));
    std::vector<TOPC_UA_Variable> list(Var_Table_Rows - 4);
    const std::vector<std::size_t> ticked = Ticked(found, Scan_Column::Read);
    const TImport_Count count = Import_Variables(found, ticked, list);
    EXPECT_EQ(count.imported, 4u);
    EXPECT_EQ(count.left_out_full, 6u);
    EXPECT_EQ(list.size(), static_cast<std::size_t>(Var_Table_Rows));
    EXPECT_EQ(list.back().numeric, 3u);
}

TEST(Scan_List_Test, ImportedVariableTakesIdentifierTypeAndNameAndKeepsNewDefaults)
{
    const std::string id = "Line1.Speed";
    opcua_structure r = Numeric(0, "Speed", 10, 1);
    r.identifierType = 3;
    r.stringname = id.c_str();
    r.stringLength = static_cast<std::uint32_t>(id.size());
    r.guide1 = 9;  // every identifier field is copied, whatever the type
    TOPC_UA_Variable expected;
    expected.Enable = true;
    expected.DispalyName = "Speed";
    expected.nameSpaceIndex = 2;
    expected.identifierType = 3;
    expected.stringname = id;
    expected.guide1 = 9;
    expected.dataType = 10;
    EXPECT_EQ(Imported_Variable(Scan_Variable(r)), expected);
    EXPECT_EQ(expected.StartBit, "0");

    // An empty display name would end the list: the identifier names it instead.
    EXPECT_EQ(Imported_Variable(Scan_Variable(Numeric(100100, ""))).DispalyName, "100100");
    EXPECT_EQ(Imported_Variable(Scan_Variable(Numeric(100100, "   "))).DispalyName, "100100");
}

TEST(Scan_List_Test, FilterLooksAtNameIdentifierAndTypeIgnoringCase)
{
    const TScan_Variable v = Scan_Variable(Numeric(3000000001u, "Motor.Speed", 9));
    const struct {
        const char* filter;
        bool match;
    } cases[] = {{"", true}, {"motor", true}, {"SPEED", true}, {"000000", true}, {"float", true},
                 {"int32", false}, {"Pump", false}};
    for (const auto& c : cases) EXPECT_EQ(Matches_Filter(v, c.filter), c.match) << c.filter;

    const TScan_List list = {Scan_Variable(Numeric(1, "Pump")), v, Scan_Variable(Numeric(2, "Motor.Torque"))};
    EXPECT_EQ(Filter_Indexes(list, "MOTOR"), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(Filter_Indexes(list, ""), (std::vector<std::size_t>{0, 1, 2}));
}

TEST(Scan_List_Test, TickAllChangesOnlyTheGivenRowsAndColumn)
{
    TScan_List list = {Scan_Variable(Numeric(1, "a", 5, 1)), Scan_Variable(Numeric(2, "b", 5, 1)),
                       Scan_Variable(Numeric(3, "c", 5, 1))};
    const std::vector<std::size_t> visible = {0, 2};
    Tick_All(list, visible, Scan_Column::Write, true);
    Tick_All(list, visible, Scan_Column::Read, false);
    EXPECT_EQ(Ticked(list, Scan_Column::Write), visible);
    EXPECT_EQ(Ticked(list, Scan_Column::Read), std::vector<std::size_t>{1});
}

TEST(Scan_List_Test, ImportReportNamesEachReasonOnceAndIsEmptyWhenNothingWasLeftOut)
{
    lang::String_Table strings;
    strings.Load_English_Table();
    const std::string zero_id("\xde\xad\0\x01", 4);
    opcua_structure opaque = Numeric(0, "Opaque");
    opaque.identifierType = 5;
    opaque.byteString = zero_id.data();
    opaque.byteStringLength = 4;
    const TScan_List plain = {Scan_Variable(Numeric(1, "a"))};
    const TScan_List with_opaque = {Scan_Variable(Numeric(1, "a")), Scan_Variable(opaque), Scan_Variable(opaque)};

    const struct {
        const char* name;
        const TScan_List& found;
        TImport_Count read, write;
        std::string report;
    } cases[] = {
        {"all fitted", plain, {3, 0, 0}, {2, 0, 0}, ""},
        {"read full", plain, {1, 5, 0}, {2, 0, 0},
         "Read: 1 variables imported, 5 left out because a list holds at most 1024 variables."},
        {"both full and zero bytes", with_opaque, {0, 2, 0}, {4, 3, 0},
         "Read: 0 variables imported, 2 left out because a list holds at most 1024 variables.\n"
         "Write: 4 variables imported, 3 left out because a list holds at most 1024 variables.\n"
         "2 variables were left out because their node identifiers hold a zero byte, which a project file cannot "
         "keep."},
    };
    for (const auto& c : cases) EXPECT_EQ(Import_Report(strings, c.found, c.read, c.write), c.report) << c.name;
}

TEST(Scan_List_Test, TargetTakesTheServersCodesAndKeepsItsOwnTexts)
{
    TOPC_UA_Server server;
    server.Enable = false;  // a disabled server can be browsed
    server.ServerAddress = "opc.tcp://127.0.0.1:4840";
    server.UserName = "operator";
    server.Password = "pässword";
    server.Certificate = "-----BEGIN CERTIFICATE-----";
    server.PrivateKey = "-----BEGIN PRIVATE KEY-----";
    const struct {
        const char *authorization, *type, *policy;
        std::int32_t auth, type_code, policy_code;
    } cases[] = {
        {"Anonymous", "None", "None", 0, 0, 0},
        {"Username and Password", "Sign", "Basic 256 SHA 256", 1, 1, 3},
        {"Certificate", "Sign and Encrypt", "AES 256 SHA 256 RSA PSS", 2, 2, 5},
    };
    for (const auto& c : cases) {
        server.Authorization = c.authorization;
        server.SecurityType = c.type;
        server.SecurityPolicy = c.policy;
        auto target = std::make_unique<TScan_Target>(Scan_Target(server));
        const opcua_server_to_discover record = target->Record();
        EXPECT_EQ(record.user_pass_auth_flag, c.auth) << c.authorization;
        EXPECT_EQ(record.security_type, c.type_code) << c.type;
        EXPECT_EQ(record.security_policy, c.policy_code) << c.policy;
        EXPECT_STREQ(record.password, "pässword");

        // A copy made from the record keeps its texts after the first target is gone.
        const TScan_Target copy = Scan_Target(record);
        target.reset();
        const opcua_server_to_discover again = copy.Record();
        EXPECT_STREQ(again.server_address, "opc.tcp://127.0.0.1:4840");
        EXPECT_STREQ(again.username, "operator");
        EXPECT_STREQ(again.cert, "-----BEGIN CERTIFICATE-----");
        EXPECT_STREQ(again.priv_key, "-----BEGIN PRIVATE KEY-----");
        EXPECT_EQ(again.security_policy, c.policy_code);
    }
    const opcua_server_to_discover nulls{};
    EXPECT_STREQ(Scan_Target(nulls).Record().server_address, "");
}

}  // namespace
}  // namespace lantrov::opcua
