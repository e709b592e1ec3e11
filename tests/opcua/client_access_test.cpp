#include "opcua/client_access.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lantrov::opcua {
namespace {

// A variable of the given type at the given position text.
TOPC_UA_Variable Var(const char* type, const char* position = "")
{
    TOPC_UA_Variable v;
    v.Set_VarType(type);
    v.Position = position;
    return v;
}

std::vector<std::string> Positions(const std::vector<TOPC_UA_Variable>& list)
{
    std::vector<std::string> positions;
    for (const TOPC_UA_Variable& v : list) positions.push_back(v.Position);
    return positions;
}

TEST(Selected_Server_Test, OnlyRowsOfServersStandForOne)
{
    const struct {
        int row;
        std::size_t count;
        std::optional<std::size_t> server;
    } cases[] = {{0, 2, std::nullopt}, {1, 2, 0}, {2, 2, 1}, {3, 2, std::nullopt}, {1, 0, std::nullopt},
                 {-1, 2, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(Selected_Server(c.row, c.count), c.server) << c.row << " of " << c.count;
}

TEST(Auto_Position_Test, FirstServerLaysEachListOutFromZeroBySize)
{
    std::vector<TOPC_UA_Server> servers(1);
    servers[0].Var_List_R = {Var("Int16", "99"), Var("Boolean"), Var("Float"), Var("String"), Var("Double")};
    servers[0].Var_List_W = {Var("UInt64"), Var("Guid"), Var("Int8")};
    servers[0].Var_List_R[1].Enable = false;  // disabled variables take their place too
    Auto_Position(servers, 0);
    EXPECT_EQ(Positions(servers[0].Var_List_R), (std::vector<std::string>{"0", "2", "3", "7", "27"}));
    EXPECT_EQ(Positions(servers[0].Var_List_W), (std::vector<std::string>{"0", "8", "24"}));
}

TEST(Auto_Position_Test, ALaterServerStartsAfterTheLargestEndOfTheOneBefore)
{
    std::vector<TOPC_UA_Server> servers(3);
    // The largest end is not the last variable's; a position that is no
    // decimal number counts as 0.
    servers[0].Var_List_R = {Var("Int32", "100"), Var("Double", "10"), Var("String", "x")};
    servers[0].Var_List_W = {Var("Int16", "40")};
    servers[1].Var_List_R = {Var("Int32", "500"), Var("Int16")};
    servers[1].Var_List_W = {Var("Boolean", "7"), Var("Float")};
    servers[2].Var_List_R = {Var("UInt8")};

    EXPECT_EQ(Start_Position(servers, 1).read, 104);
    EXPECT_EQ(Start_Position(servers, 1).write, 42);
    Auto_Position(servers, 1);
    EXPECT_EQ(Positions(servers[1].Var_List_R), (std::vector<std::string>{"104", "108"}));
    EXPECT_EQ(Positions(servers[1].Var_List_W), (std::vector<std::string>{"42", "43"}));
    EXPECT_EQ(Positions(servers[0].Var_List_R), (std::vector<std::string>{"100", "10", "x"})) << "only its own";

    // Only the server right before counts: the third follows the second's new layout.
    EXPECT_EQ(Start_Position(servers, 2).read, 110);
    EXPECT_EQ(Start_Position(servers, 2).write, 47);
    EXPECT_EQ(Start_Position(servers, 0).read, 0);
}

TEST(Auto_Position_Test, OneListAloneLeavesTheOtherAsItWas)
{
    std::vector<TOPC_UA_Server> servers(2);
    servers[0].Var_List_R = {Var("Int32", "100")};
    servers[0].Var_List_W = {Var("Int16", "40")};
    servers[1].Var_List_R = {Var("Int32", "7"), Var("Int16", "x")};
    servers[1].Var_List_W = {Var("Boolean", "9"), Var("Float", "")};

    Auto_Position(servers, 1, Access_List::Write);
    EXPECT_EQ(Positions(servers[1].Var_List_W), (std::vector<std::string>{"42", "43"}));
    EXPECT_EQ(Positions(servers[1].Var_List_R), (std::vector<std::string>{"7", "x"}));

    Auto_Position(servers, 1, Access_List::Read);
    EXPECT_EQ(Positions(servers[1].Var_List_R), (std::vector<std::string>{"104", "108"}));
    EXPECT_EQ(Positions(servers[1].Var_List_W), (std::vector<std::string>{"42", "43"}));
}

TEST(Partial_Load_Texts_Test, NameTheReasonAndTheServersRead)
{
    lang::String_Table strings;
    strings.Load_English_Table();
    TOPC_UA_Client_Load load;
    load.servers.resize(2);
    EXPECT_FALSE(Partial_Load_Texts(load, strings)) << "a whole file needs no confirmation";

    load.error = "Server 3: the attribute Password is missing";
    const auto texts = Partial_Load_Texts(load, strings);
    ASSERT_TRUE(texts);
    EXPECT_NE(texts->note.find("the 2 servers read"), std::string::npos) << texts->note;
    EXPECT_NE(texts->note.find("Server 3: the attribute Password is missing"), std::string::npos);
    EXPECT_EQ(texts->question, "OPC_UA_Client.xml could not be read completely. Replace it with the 2 servers shown?");
}

}  // namespace
}  // namespace lantrov::opcua
