#include "image/compile_state.h"

#include "common/error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lantrov::image {
namespace {

using test::Read_Bytes;
using test::Write_Bytes;

// A project folder with its "bin" folder and the paths of its two files.
struct Project {
    test::Temp_Dir dir;
    std::string par_gen = dir / "ParGen.xml";
    std::string client = dir / "OPC_UA_Client.xml";
    std::string bin = dir / "bin";

    Project() { std::filesystem::create_directory(bin); }
    std::string Bank1() const { return bin + "/bank1.bin"; }
    std::string Bank2() const { return bin + "/bank2.bin"; }
};

std::string Servers(const std::vector<std::string>& addresses)
{
    std::string list;
    for (const std::string& address : addresses) {
        list += "<OPC_UA_Server Enable=\"1\" ServerAddress=\"" + address +
                "\" Authorization=\"Anonymous\" UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\""
                " SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"\"><OPC_UA_Variables>"
                "<OPC_UA_Read_Var/><OPC_UA_Write_Var/></OPC_UA_Variables></OPC_UA_Server>";
    }
    return "<OPC_UA_Client><OPC_UA_Server_List>" + list + "</OPC_UA_Server_List></OPC_UA_Client>";
}

std::string Bytes_Of(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(Compile_Banks, EmptyProjectGivesTheDefaultBanks)
{
    Project project;
    Write_Bytes(project.par_gen, "<Par_Gen></Par_Gen>");
    Write_Bytes(project.client, Servers({}));
    TCompile_State state;
    Compile_Banks(state, project.par_gen, project.client);
    Save_Banks(state, project.dir.Path());

    const std::string bank1 = Read_Bytes(project.Bank1());
    ASSERT_EQ(bank1.size(), 2048u);
    EXPECT_EQ(bank1.substr(1572, 4), Bytes_Of({0x00, 0x00, 0x08, 0x00})) << "table address";
    EXPECT_EQ(bank1.substr(2044), Bytes_Of({0x91, 0x0E, 0x00, 0x00})) << "checksum 3729";
    EXPECT_EQ(Read_Bytes(project.Bank2()), Bytes_Of({0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x10, 0x00,
                                                     0x08, 0x00, 0x10, 0x00, 0x08, 0x00, 0x00}));
}

TEST(Compile_Banks, EachCompileStartsFromEmptyValues)
{
    Project project;
    Write_Bytes(project.par_gen, "<Par_Gen><NTP_Server_URL>pool</NTP_Server_URL></Par_Gen>");
    Write_Bytes(project.client, Servers({"S1", "S2"}));
    TCompile_State state;
    Compile_Banks(state, project.par_gen, project.client);
    ASSERT_EQ(state.bank2_length, 16u + 80 + 1 + 5 + 3 + 3);

    std::filesystem::remove(project.par_gen);
    std::filesystem::remove(project.client);
    Compile_Banks(state, project.par_gen, project.client);
    Save_Banks(state, project.dir.Path());
    // No server, poll time 0, no NTP name; the server table still starts at base + 16.
    EXPECT_EQ(Read_Bytes(project.Bank2()), Bytes_Of({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                     0x08, 0x00, 0x10, 0x00, 0x08, 0x00, 0x00}));
    EXPECT_EQ(Read_Bytes(project.Bank1()).substr(2044), Bytes_Of({0x8A, 0x0D, 0x00, 0x00})) << "checksum 3466";
}

TEST(Compile_Banks, RepeatedCompilesReplaceTheFiles)
{
    Project project;
    Write_Bytes(project.par_gen, "<Par_Gen/>");
    Write_Bytes(project.client, Servers({"S1", "S2"}));
    TCompile_State state;
    Compile_Banks(state, project.par_gen, project.client);
    Save_Banks(state, project.dir.Path());
    const std::string bank1 = Read_Bytes(project.Bank1());
    const std::string bank2 = Read_Bytes(project.Bank2());
    EXPECT_EQ(bank2.size(), 16u + 80 + 1 + 3 + 3);

    Compile_Banks(state, project.par_gen, project.client);
    Save_Banks(state, project.dir.Path());
    EXPECT_EQ(Read_Bytes(project.Bank1()), bank1);
    EXPECT_EQ(Read_Bytes(project.Bank2()), bank2);

    Write_Bytes(project.client, Servers({"S1"}));
    Compile_Banks(state, project.par_gen, project.client);
    Save_Banks(state, project.dir.Path());
    EXPECT_EQ(Read_Bytes(project.Bank2()),
              Bytes_Of({0x01, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x38, 0x00, 0x08, 0x00, 0x10, 0x00, 0x08, 0x00,
                        0x39, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x00, 0x08, 0x00, 0x38, 0x00, 0x08, 0x00,
                        0x38, 0x00, 0x08, 0x00, 0x38, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x38, 0x00, 0x08, 0x00, 0x00, 0x53, 0x31, 0x00}));
}

TEST(Compile_Banks, ImageLongerThanTheDeviceHoldsIsRefused)
{
    // One server without variables: 58 bytes besides its address and the address's zero.
    const struct {
        std::size_t address_length;
        std::size_t image_length;  // 0: refused
    } cases[] = {{131014, 131072}, {131015, 0}};
    for (const auto& c : cases) {
        Project project;
        Write_Bytes(project.client, Servers({"S1"}));
        TCompile_State state;
        Compile_Banks(state, project.par_gen, project.client);
        const std::vector<std::uint8_t> earlier = state.bank2_buffer;

        Write_Bytes(project.client, Servers({std::string(c.address_length, 'a')}));
        if (c.image_length > 0) {
            Compile_Banks(state, project.par_gen, project.client);
            EXPECT_EQ(state.bank2_length, c.image_length);
            continue;
        }
        try {
            Compile_Banks(state, project.par_gen, project.client);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("131073 bytes"), std::string::npos) << message;
            EXPECT_NE(message.find("at most 131072 bytes"), std::string::npos) << message;
        }
        EXPECT_TRUE(std::filesystem::is_empty(project.bin)) << "no bank file is written";
        EXPECT_EQ(state.bank2_length, 60u) << "the earlier banks stay";
        EXPECT_EQ(state.bank2_buffer, earlier);
        EXPECT_EQ(state.bank1_length, 2048u);
    }
}

TEST(Save_Banks, FailureNamesTheFile)
{
    const struct {
        const char* name;
        bool make_bin;
        bool bank2_is_folder;
        const char* named;
    } cases[] = {
        {"no bin folder", false, false, "/bin/bank1.bin\""},
        {"bank2.bin cannot be replaced", true, true, "/bin/bank2.bin\""},
    };
    for (const auto& c : cases) {
        test::Temp_Dir dir;
        if (c.make_bin) std::filesystem::create_directory(dir / "bin");
        if (c.bank2_is_folder) std::filesystem::create_directories(dir / "bin/bank2.bin/keep");
        TCompile_State state;
        Compile_Banks(state, dir / "ParGen.xml", dir / "OPC_UA_Client.xml");
        try {
            Save_Banks(state, dir.Path());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(dir.Path() + c.named), std::string::npos)
                << c.name << ": " << error.what();
        }
    }

    test::Temp_Dir dir;
    std::filesystem::create_directory(dir / "bin");
    EXPECT_THROW(Save_Banks(TCompile_State{}, dir.Path()), Error) << "nothing compiled yet";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "bin"));
}

}  // namespace
}  // namespace lantrov::image
