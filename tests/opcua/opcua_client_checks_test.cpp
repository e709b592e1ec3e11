#include "opcua/opcua_client_checks.h"

#include <gtest/gtest.h>

#include <functional>

namespace lantrov::opcua {
namespace {

using Servers = std::vector<TOPC_UA_Server>;

TOPC_UA_Variable Good_Read()
{
    TOPC_UA_Variable v;
    v.Enable = true;
    v.VarArray = "Variable";
    v.Set_VarType("Int32");
    v.OnChange = v.OnCMD = v.OnTimer = "N";
    v.Time = "100";
    v.Position = "0";
    return v;
}

TOPC_UA_Variable Good_Write()
{
    TOPC_UA_Variable v;
    v.Enable = true;
    v.VarArray = "Var";
    v.OnChange = "Y";
    v.OnCMD = v.OnTimer = "N";
    v.Position = "1499";
    v.StartBit = "7";
    return v;
}

// Server 1 with one read and one write variable; server 2, disabled, with
// three read variables and one write variable. Every rule passes.
Servers Good_Model()
{
    TOPC_UA_Server first;
    first.Enable = true;
    first.Var_List_R = {Good_Read()};
    first.Var_List_W = {Good_Write()};
    TOPC_UA_Server second;
    second.Var_List_R = {Good_Read(), Good_Read(), Good_Read()};
    second.Var_List_W = {Good_Write()};
    return {first, second};
}

TOPC_UA_Variable& Read(Servers& s, int server, int variable)
{
    return s.at(static_cast<std::size_t>(server - 1)).Var_List_R.at(static_cast<std::size_t>(variable - 1));
}

TOPC_UA_Variable& Write(Servers& s, int server, int variable)
{
    return s.at(static_cast<std::size_t>(server - 1)).Var_List_W.at(static_cast<std::size_t>(variable - 1));
}

struct Check_Case {
    const char* name;
    std::function<void(Servers&)> change;
    int expected;             // string number of the failure; 0 when every rule passes
    const char* message = "";  // the full English message, where it matters
};

TEST(Controllo_Dati, RulesInOrder)
{
    const Check_Case cases[] = {
        {"good model passes", [](Servers&) {}, 0},
        {"empty model passes", [](Servers& s) { s.clear(); }, 0},
        {"disabled variables are skipped", [](Servers& s) {
             Read(s, 1, 1).Enable = false;
             Read(s, 1, 1).Time = "";
             Write(s, 1, 1).Enable = false;
             Write(s, 1, 1).Position = "";
         }, 0},
        {"read VarArray blank", [](Servers& s) { Read(s, 1, 1).VarArray = " "; }, 1319},
        {"String, not array, empty Start", [](Servers& s) {
             Read(s, 1, 1).Set_VarType("String");
             Read(s, 1, 1).Len = "5";
         }, 1320},
        {"ByteString, not array, Len -1", [](Servers& s) {
             Read(s, 1, 1).Set_VarType("ByteString");
             Read(s, 1, 1).Start = "0";
             Read(s, 1, 1).Len = "-1";
         }, 1321},
        {"String with Start and Len 0 passes", [](Servers& s) {
             Read(s, 1, 1).Set_VarType("String");
             Read(s, 1, 1).Start = Read(s, 1, 1).Len = "0";
         }, 0},
        {"\"array\" lower case with ByteString, in the disabled server 2, variable 3", [](Servers& s) {
             Read(s, 2, 3).VarArray = "array";
             Read(s, 2, 3).Set_VarType("ByteString");
         }, 1322, "Error in Server Number 2 in Read Variable 3!! The String and ByteString cannot be Array"},
        {"\" Array \" Int16 with Start x", [](Servers& s) {
             Read(s, 1, 1).VarArray = " Array ";
             Read(s, 1, 1).Set_VarType("Int16");
             Read(s, 1, 1).Start = "x";
         }, 1323},
        {"array with empty Len", [](Servers& s) {
             Read(s, 1, 1).VarArray = "ARRAY";
             Read(s, 1, 1).Start = "0";
         }, 1324},
        {"array with Start and Len set passes", [](Servers& s) {
             Read(s, 1, 1).VarArray = "Array";
             Read(s, 1, 1).Start = "2";
             Read(s, 1, 1).Len = "$10";
         }, 0},
        {"Start and Len are not examined for a plain variable", [](Servers& s) {
             Read(s, 1, 1).Start = "x";
             Read(s, 1, 1).Len = "-5";
         }, 0},
        {"read Time blank comes before Position", [](Servers& s) {
             Read(s, 1, 1).Time = "";
             Read(s, 1, 1).Position = "";
         }, 1297},
        {"read Time 0", [](Servers& s) { Read(s, 1, 1).Time = "0"; }, 1298},
        {"read Time \"5 \" is not an integer", [](Servers& s) { Read(s, 1, 1).Time = "5 "; }, 1298},
        {"read Time \" 5\" passes", [](Servers& s) { Read(s, 1, 1).Time = " 5"; }, 0},
        {"read Position blank", [](Servers& s) { Read(s, 1, 1).Position = "\t"; }, 1299},
        {"read Position 1500", [](Servers& s) { Read(s, 1, 1).Position = "1500"; }, 1300,
         "Error in Server Number 1 in Read Variable 1!! Position must be between 0 and 1499"},
        {"read Position -1", [](Servers& s) { Read(s, 1, 1).Position = "-1"; }, 1300},
        {"read Position 1499 passes", [](Servers& s) { Read(s, 1, 1).Position = "1499"; }, 0},
        {"read StartBit blank", [](Servers& s) { Read(s, 1, 1).StartBit = ""; }, 1333},
        {"read StartBit 8", [](Servers& s) { Read(s, 1, 1).StartBit = "8"; }, 1334,
         "Error in Server Number 1 in Read Variable 1!! StartBit must be between 0 and 7"},
        {"write OnTimer N with empty Time passes, and no VarArray rule", [](Servers& s) {
             Write(s, 1, 1).Time = "";
             Write(s, 1, 1).VarArray = "";
         }, 0},
        {"write OnTimer y is not the timer", [](Servers& s) { Write(s, 1, 1).OnTimer = "y"; }, 0},
        {"write OnTimer Y with empty Time", [](Servers& s) { Write(s, 1, 1).OnTimer = "Y"; }, 1301},
        {"write OnTimer Y with Time 0", [](Servers& s) {
             Write(s, 1, 1).OnTimer = "Y";
             Write(s, 1, 1).Time = "0";
         }, 1302},
        {"write Position blank", [](Servers& s) { Write(s, 1, 1).Position = ""; }, 1303},
        {"write Position 1500 in server 2", [](Servers& s) { Write(s, 2, 1).Position = "1500"; }, 1304,
         "Error in Server Number 2 in Write Variable 1!! Position must be between 0 and 1499"},
        {"write StartBit blank", [](Servers& s) { Write(s, 1, 1).StartBit = " "; }, 1335},
        {"write StartBit -1", [](Servers& s) { Write(s, 1, 1).StartBit = "-1"; }, 1336},
        {"read list before write list", [](Servers& s) {
             Write(s, 1, 1).Position = "";
             Read(s, 1, 1).StartBit = "9";
         }, 1334},
        {"server 1's write list before server 2's read list", [](Servers& s) {
             Read(s, 2, 1).Time = "";
             Write(s, 1, 1).Position = "x";
         }, 1304, "Error in Server Number 1 in Write Variable 1!! Position must be between 0 and 1499"},
        {"the first failing variable of a list", [](Servers& s) {
             Read(s, 2, 3).Time = "";
             Read(s, 2, 2).Position = "";
         }, 1299, "Error in Server Number 2 in Read Variable 2!! Position cannot be empty"},
    };

    lang::String_Table strings;
    strings.Load_English_Table();
    for (const Check_Case& c : cases) {
        Servers servers = Good_Model();
        c.change(servers);
        const Servers before = servers;
        const Check_Result result = Controllo_Dati(servers, strings);
        EXPECT_EQ(result ? result->string_number : 0, c.expected) << c.name;
        if (result && *c.message) {
            EXPECT_EQ(result->message, c.message) << c.name;
        }
        EXPECT_EQ(servers, before) << c.name;
    }
}

TEST(Controllo_Dati, TranslatedTextIsFilledSafely)
{
    lang::String_Table strings;
    strings.Load_English_Table();
    strings.Set(1300, "%s: %d/%d <= %d %d 100%");
    strings.Set(1297, "%d %5d %d %d %%d");

    Servers servers = Good_Model();
    Read(servers, 2, 3).Position = "1500";
    EXPECT_EQ(Controllo_Dati(servers, strings)->message, "%s: 2/3 <= 1499 %d 100%");

    Read(servers, 1, 1).Time = "";
    EXPECT_EQ(Controllo_Dati(servers, strings)->message, "1 %5d 1 %d %%d");
}

}  // namespace
}  // namespace lantrov::opcua
