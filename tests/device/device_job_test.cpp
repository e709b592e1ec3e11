#include "device/device_job.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace lantrov::device {
namespace {

class Device_Job : public ::testing::Test {
protected:
    std::string File(const std::string& name, std::size_t size)
    {
        const std::string path = folder_ / name;
        test::Write_Bytes(path, std::string(size, '\x5A'));
        return path;
    }

    static TUpdate_Job Job_With(std::string path, std::uint32_t start)
    {
        TUpdate_Job job;
        job.IP_Address_Dev = "192.168.002.205";
        job.Operations.push_back({});
        job.Operations.back().FileName = std::move(path);
        job.Operations.back().Start_Address = start;
        return job;
    }

    test::Temp_Dir folder_;
};

TEST_F(Device_Job, AcceptsFilesThatFitTheirRegionsAndRefusesTheRest)
{
    struct Case {
        const char* name;
        std::uint32_t start;
        std::size_t size;
        std::string refusal;  // empty: accepted; "@" stands for the quoted path
    };
    const Case cases[] = {
        {"firmware up to the last byte below 0x80000", 0x08000, 0x78000, ""},
        {"firmware one byte too long", 0x08000, 0x78001,
         "Operation 1 (firmware at 0x08000): the file @ has 491521 bytes; from 0x08000 it would end at 0x80000, "
         "but the firmware must end below 0x80000"},
        {"bank 1 of 2048 bytes", 0x07000, 2048, ""},
        {"bank 1 short", 0x07000, 2047,
         "Operation 1 (bank 1 at 0x07000): the file @ has 2047 bytes, but bank 1 is exactly 2048 bytes"},
        {"bank 1 long", 0x07000, 2049,
         "Operation 1 (bank 1 at 0x07000): the file @ has 2049 bytes, but bank 1 is exactly 2048 bytes"},
        {"bank 2 of the most bytes", 0x80000, 131072, ""},
        {"bank 2 one byte more", 0x80000, 131073,
         "Operation 1 (bank 2 at 0x80000): the file @ has 131073 bytes, but bank 2 holds at most 131072 bytes"},
        {"an empty file", 0x80000, 0, "Operation 1 (bank 2 at 0x80000): the file @ is empty"},
        {"an unknown start", 0x09000, 16,
         "Operation 1 (write at 0x09000): no region of the device starts at 0x09000 "
         "(firmware 0x08000, bank 1 0x07000, bank 2 0x80000)"},
    };
    for (const Case& c : cases) {
        const std::string path = File("file.bin", c.size);
        std::vector<std::vector<std::uint8_t>> files;
        const auto refusal = Check_Job(Job_With(path, c.start), files);
        if (c.refusal.empty()) {
            EXPECT_FALSE(refusal) << c.name << ": " << refusal->message;
            ASSERT_EQ(files.size(), 1u) << c.name;
            EXPECT_EQ(files[0], std::vector<std::uint8_t>(c.size, 0x5A)) << c.name;
            continue;
        }
        std::string expected = c.refusal;
        if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, "\"" + path + "\"");
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->operation, 0u) << c.name;
        EXPECT_EQ(refusal->message, expected) << c.name;
    }
}

TEST_F(Device_Job, RefusesAMissingFileOrAnAddressThatIsNotFourDecimalFields)
{
    TUpdate_Job job = Job_With(File("bank1.bin", 2048), 0x07000);
    job.Operations.push_back({});
    job.Operations.back().FileName = folder_ / "bank2.bin";
    job.Operations.back().Start_Address = 0x80000;
    std::vector<std::vector<std::uint8_t>> files;

    auto refusal = Check_Job(job, files);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->operation, 1u);
    EXPECT_EQ(refusal->message.rfind("Operation 2 (bank 2 at 0x80000): Cannot read \"" + job.Operations[1].FileName, 0),
              0u)
        << refusal->message;

    job.Operations[1].FileName = folder_.Path();
    refusal = Check_Job(job, files);
    ASSERT_TRUE(refusal) << "a folder is not a file";
    EXPECT_EQ(refusal->operation, 1u);

    job.Operations.pop_back();
    job.IP_Address_Dev = "192.168.2.256";
    refusal = Check_Job(job, files);
    ASSERT_TRUE(refusal);
    EXPECT_FALSE(refusal->operation);
    EXPECT_EQ(refusal->message,
              "The device address \"192.168.2.256\" is not four decimal numbers from 0 to 255 joined by dots");
}

}  // namespace
}  // namespace lantrov::device
