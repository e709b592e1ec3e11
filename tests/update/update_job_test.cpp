#include "update/update_job.h"

#include "common/error.h"
#include "support/temp_dir.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lantrov::update {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Every element of the document, depth first, as "name=text"; an element
// with children is listed by its name alone before them.
std::vector<std::string> Flatten(const std::string& document)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(document.c_str()));
    std::vector<std::string> lines;
    const auto walk = [&lines](auto&& self, pugi::xml_node node) -> void {
        if (node.first_child().type() == pugi::node_element) {
            lines.push_back(node.name());
            for (pugi::xml_node child : node.children()) self(self, child);
        } else {
            lines.push_back(std::string(node.name()) + "=" + node.child_value());
        }
    };
    walk(walk, doc.document_element());
    return lines;
}

TUpdate_Request Request(int option, bool read_back, std::string address = "192.168.2.205")
{
    return {.IP_Address_Dev = std::move(address),
            .Update_Option = option,
            .Read_Back = read_back,
            .Master_Dir = "/opt/lantrov/MASTER",
            .Project_Dir = "/opt/lantrov/PROJECTS/Line1"};
}

std::vector<std::string> Header(const std::string& address)
{
    return {"Ethernet_Update", "Version=1000", "Title=Tarvello - SWQ7R41 Ethernet Update",
            "IP_Address_Dev=" + address, "Application_Port=10000", "Boot_Port=2008", "Boot_Port_Sec=2007",
            "Address_Protection=0x07800", "Protections", "Protection=0x293"};
}

std::vector<std::string> Operation(const std::string& file, const char* start, const char* bank_type,
                                   const char* read_back, const char* write_css, const char* go_to_app)
{
    return {"Operation",
            "Ope_Protection_Enabled=",
            "Ope_GoToBoot_Before=0",
            "Ope_GoToApp_Before=0",
            "Ope_IP_Address=",
            "Ope_Port=2008",
            "Ope_Port_Sec=2007",
            "Ope_Erase_Memory=0",
            "Ope_FileName=" + file,
            std::string("Ope_Start_Address=") + start,
            "Ope_Memory_Type=0",
            std::string("Ope_Bank_Type=") + bank_type,
            std::string("Ope_Read_Back=") + read_back,
            std::string("Ope_Write_CSS=") + write_css,
            "Ope_Address_CSS=0x07A00",
            "Ope_Command_CSS=0x02",
            "Ope_Write_Internal_Data=0",
            "Ope_WID_Address=0x07810",
            "Ope_WID_Command=0x02",
            "Ope_WID_Data=0x00, 0x00, 0x00, 0x01",
            std::string("Ope_GoToApp_After=") + go_to_app};
}

std::vector<std::string> Job(const std::string& address, std::vector<std::vector<std::string>> operations)
{
    std::vector<std::string> lines = Header(address);
    // An empty Operations element has no child, so it is listed as "Operations=".
    lines.push_back(operations.empty() ? "Operations=" : "Operations");
    for (const auto& operation : operations) lines.insert(lines.end(), operation.begin(), operation.end());
    return lines;
}

const std::string Firmware_File = "/opt/lantrov/MASTER/SimQ7R41.sim";
const std::string Bank1_File = "/opt/lantrov/PROJECTS/Line1/bin/bank1.bin";
const std::string Bank2_File = "/opt/lantrov/PROJECTS/Line1/bin/bank2.bin";

struct Job_Case {
    const char* name;
    TUpdate_Request request;
    std::vector<std::string> expected;
};

TEST(Update_Job, EachOptionHoldsItsOperationsExactlyAsTabled)
{
    const Job_Case cases[] = {
        {"firmware and configuration, read back", Request(0, true),
         Job("192.168.2.205", {Operation(Firmware_File, "0x8000", "1", "1", "1", "0"),
                               Operation(Bank1_File, "0x07000", "2", "1", "0", "0"),
                               Operation(Bank2_File, "0x80000", "2", "1", "0", "1")})},
        {"firmware alone returns to the application after it", Request(1, true),
         Job("192.168.2.205", {Operation(Firmware_File, "0x8000", "1", "1", "1", "1")})},
        {"configuration without read back: two operations", Request(2, false),
         Job("192.168.2.205", {Operation(Bank1_File, "0x07000", "2", "0", "0", "0"),
                               Operation(Bank2_File, "0x80000", "2", "0", "0", "1")})},
        {"leading zeros of the address are kept", Request(1, false, "192.168.002.205"),
         Job("192.168.002.205", {Operation(Firmware_File, "0x8000", "1", "0", "1", "1")})},
        {"an index outside the list sends nothing", Request(3, true), Job("192.168.2.205", {})},
    };
    for (const Job_Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(Flatten(Update_Job_Document(c.request)), ElementsAreArray(c.expected));
    }
}

TEST(Update_Job, EmptyElementsHaveNoTextAndNoDeclarationIsWritten)
{
    const std::string document = Update_Job_Document(Request(1, true));
    EXPECT_EQ(document.rfind("<Ethernet_Update>", 0), 0u) << document;
    EXPECT_THAT(document, HasSubstr("<Ope_Protection_Enabled />"));
    EXPECT_THAT(document, HasSubstr("<Ope_IP_Address />"));
}

TEST(Update_Job, IsWrittenBesideTheProgramAndASecondJobReplacesTheFirstWhole)
{
    test::Temp_Dir exe_dir;
    Compile_XML_Parameter_New_Boot(Request(0, true, "10.0.0.1"), exe_dir.Path());
    Compile_XML_Parameter_New_Boot(Request(1, false, "10.0.0.2"), exe_dir.Path());
    EXPECT_EQ(Update_Job_Path(exe_dir.Path()), exe_dir / "Ethernet_Update.xml");
    EXPECT_EQ(test::Read_Bytes(exe_dir / "Ethernet_Update.xml"), Update_Job_Document(Request(1, false, "10.0.0.2")));
    // Nothing but the job is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(exe_dir.Path()), {}), 1);
}

TEST(Update_Job, AFolderThatCannotBeWrittenThrowsNamingTheFile)
{
    test::Temp_Dir dir;
    const std::string missing = dir / "no such folder";
    try {
        Compile_XML_Parameter_New_Boot(Request(0, true), missing);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr(missing + "/Ethernet_Update.xml"));
    }
}

TEST(Update_Job, ReadsBackWhatTheWriterWrote)
{
    const TUpdate_Job job = Read_Update_Job(Update_Job_Document(Request(0, true, "192.168.002.205")), "job");
    EXPECT_EQ(job.Version, "1000");
    EXPECT_EQ(job.Title, "Tarvello - SWQ7R41 Ethernet Update");
    EXPECT_EQ(job.IP_Address_Dev, "192.168.002.205");
    EXPECT_EQ(job.Application_Port, 10000);
    EXPECT_EQ(job.Boot_Port, 2008);
    EXPECT_EQ(job.Boot_Port_Sec, 2007);
    EXPECT_EQ(job.Address_Protection, 0x7800u);
    EXPECT_THAT(job.Protections, ElementsAreArray({0x293u}));
    ASSERT_EQ(job.Operations.size(), 3u);

    const TUpdate_Operation& firmware = job.Operations[0];
    EXPECT_TRUE(firmware.Protection_Enabled) << "an empty element unlocks the device";
    EXPECT_FALSE(firmware.GoToBoot_Before);
    EXPECT_FALSE(firmware.GoToApp_Before);
    EXPECT_EQ(firmware.IP_Address, "");
    EXPECT_EQ(firmware.Port, 2008);
    EXPECT_EQ(firmware.Port_Sec, 2007);
    EXPECT_FALSE(firmware.Erase_Memory);
    EXPECT_EQ(firmware.FileName, Firmware_File);
    EXPECT_EQ(firmware.Start_Address, 0x8000u);
    EXPECT_EQ(firmware.Memory_Type, 0u);
    EXPECT_EQ(firmware.Bank_Type, 1u);
    EXPECT_TRUE(firmware.Read_Back);
    EXPECT_TRUE(firmware.Write_CSS);
    EXPECT_EQ(firmware.Address_CSS, 0x7A00u);
    EXPECT_EQ(firmware.Command_CSS, 0x02u);
    EXPECT_FALSE(firmware.Write_Internal_Data);
    EXPECT_EQ(firmware.WID_Address, 0x7810u);
    EXPECT_EQ(firmware.WID_Command, 0x02u);
    EXPECT_THAT(firmware.WID_Data, ElementsAreArray({0x00, 0x00, 0x00, 0x01}));
    EXPECT_FALSE(firmware.GoToApp_After);

    EXPECT_EQ(job.Operations[1].FileName, Bank1_File);
    EXPECT_EQ(job.Operations[1].Start_Address, 0x7000u);
    EXPECT_FALSE(job.Operations[1].Write_CSS);
    EXPECT_EQ(job.Operations[2].FileName, Bank2_File);
    EXPECT_EQ(job.Operations[2].Start_Address, 0x80000u);
    EXPECT_TRUE(job.Operations[2].GoToApp_After);
}

TEST(Update_Job, HandWrittenValuesReadAsTheUpdaterNeedsThem)
{
    // Blanks around values, upper-case hexadecimal, protection turned off, an address of its own.
    std::string document = Update_Job_Document(Request(1, false));
    const auto replace = [&document](const std::string& from, const std::string& to) {
        document.replace(document.find(from), from.size(), to);
    };
    replace("<Ope_Protection_Enabled />", "<Ope_Protection_Enabled> 0 </Ope_Protection_Enabled>");
    replace("<Ope_IP_Address />", "<Ope_IP_Address> 10.1.2.3 </Ope_IP_Address>");
    replace("0x8000<", " 0X8a0F <");
    replace("0x00, 0x00, 0x00, 0x01", "0xFF,7");
    const TUpdate_Operation op = Read_Update_Job(document, "job").Operations.at(0);
    EXPECT_FALSE(op.Protection_Enabled);
    EXPECT_EQ(op.IP_Address, "10.1.2.3");
    EXPECT_EQ(op.Start_Address, 0x8A0Fu);
    EXPECT_THAT(op.WID_Data, ElementsAreArray({0xFF, 0x07}));
}

struct Broken_Case {
    const char* name;
    const char* from;  // replaced everywhere in the firmware and configuration job
    const char* to;
    const char* message;
};

TEST(Update_Job, RefusesAMalformedJobNamingWhatIsWrong)
{
    const Broken_Case cases[] = {
        {"not XML", "</Ethernet_Update>", "", "job.xml"},
        {"another root", "Ethernet_Update>", "Update>", "element Ethernet_Update is not the root"},
        {"missing header element", "<Boot_Port>2008</Boot_Port>", "", "element Boot_Port is missing"},
        {"port out of range", "<Application_Port>10000<", "<Application_Port>70000<",
         "element Application_Port holds \"70000\", not a number from 0 to 65535"},
        {"empty address", "<IP_Address_Dev>192.168.2.205<", "<IP_Address_Dev><", "element IP_Address_Dev is empty"},
        {"protection not a number", ">0x293<", ">0x29G<", "element Protection holds \"0x29G\""},
        {"missing operations", "Operations>", "Operationz>", "element Operations is missing"},
        {"flag neither 0 nor 1", "<Ope_Read_Back>1<", "<Ope_Read_Back>yes<",
         "operation 1, element Ope_Read_Back holds \"yes\", not 0 or 1"},
        {"element missing in an operation", "<Ope_Bank_Type>1</Ope_Bank_Type>", "",
         "operation 1, element Ope_Bank_Type is missing"},
        {"address beyond 32 bits", ">0x07000<", ">0x100000000<",
         "operation 2, element Ope_Start_Address holds \"0x100000000\""},
        {"byte list with a word", "0x00, 0x00, 0x00, 0x01", "0x00, 0x100", "element Ope_WID_Data holds"},
        {"byte list with an empty entry", "0x00, 0x00, 0x00, 0x01", "0x00,,0x01", "element Ope_WID_Data holds"},
        {"no file name", "<Ope_FileName>/opt/lantrov/MASTER/SimQ7R41.sim<", "<Ope_FileName><",
         "operation 1, element Ope_FileName is empty"},
    };
    for (const Broken_Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string document = Update_Job_Document(Request(0, true));
        const std::string from = c.from;
        ASSERT_NE(document.find(from), std::string::npos);
        for (std::size_t at = document.find(from); at != std::string::npos; at = document.find(from, at)) {
            document.replace(at, from.size(), c.to);
            at += std::string(c.to).size();
        }
        try {
            Read_Update_Job(document, "job.xml");
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message));
        }
    }
}

TEST(Update_Job, LoadsTheFileAndNamesAMissingOne)
{
    test::Temp_Dir dir;
    Compile_XML_Parameter_New_Boot(Request(2, true), dir.Path());
    EXPECT_EQ(Load_Update_Job(Update_Job_Path(dir.Path())).Operations.size(), 2u);
    EXPECT_THROW(Load_Update_Job(dir / "missing.xml"), Error);
}

}  // namespace
}  // namespace lantrov::update
