#include "device/crc32.h"
#include "device/device_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace lantrov::device {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Port = Device_Model::Port;

// Speaks to the model as a client would, one session, numbering the requests.
class Model_Client {
public:
    explicit Model_Client(Device_Model& device, std::uint32_t session = 7) : device_(device), session_(session) {}

    Bytes Request_Bytes(Command command, std::uint32_t address = 0, std::uint32_t argument = 0, Bytes data = {})
    {
        Datagram d;
        d.command = command;
        d.session = session_;
        d.sequence = next_++;
        d.address = address;
        d.argument = argument;
        d.data = std::move(data);
        return Encode(d);
    }

    // The status of the answer; fails the test when there is none.
    Status Send(const Bytes& request, Port port = Port::Boot)
    {
        const auto answer = device_.Receive(request, port);
        if (!answer) {
            ADD_FAILURE() << "no answer";
            return Status::Unknown_Command;
        }
        return Decode(*answer)->status;
    }

    Status Ask(Command command, std::uint32_t address = 0, std::uint32_t argument = 0, Bytes data = {},
               Port port = Port::Boot)
    {
        return Send(Request_Bytes(command, address, argument, std::move(data)), port);
    }

    void Unlock() { ASSERT_EQ(Ask(Command::Unlock, 0x07800, 0x293), Status::Ok); }

private:
    Device_Model& device_;
    std::uint32_t session_;
    std::uint32_t next_ = 1;
};

Bytes Crc_Bytes(const Bytes& bytes)
{
    const std::uint32_t crc = Crc32(bytes);
    return {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)};
}

Bytes Memory_At(const Device_Model& device, std::uint32_t address, std::size_t size)
{
    return Bytes(device.Memory().begin() + address, device.Memory().begin() + address + size);
}

TEST(Device_Model, StartsErasedLockedAndInItsApplication)
{
    Device_Model device;
    EXPECT_EQ(device.Memory(), Bytes(0x100000, 0xFF));
    EXPECT_TRUE(device.Locked());
    EXPECT_TRUE(device.In_Application());
}

TEST(Device_Model, RefusesMemoryChangesWhileLockedOrOutsideTheMemory)
{
    Device_Model device;
    Model_Client client(device);
    ASSERT_EQ(client.Ask(Command::Open_Session), Status::Ok);
    struct Case {
        const char* name;
        Command command;
        std::uint32_t address;
        std::uint32_t argument;
        Bytes data;
        Status locked;    // before the unlock
        Status unlocked;  // after it
    };
    const Case cases[] = {
        {"write", Command::Write, 0x08000, 0, {1, 2, 3}, Status::Locked, Status::Ok},
        {"erase", Command::Erase, 0x08000, 16, {}, Status::Locked, Status::Ok},
        {"internal data", Command::Write_Internal_Data, 0x07810, 2, {0, 1}, Status::Locked, Status::Ok},
        {"write past the end", Command::Write, 0xFFFFE, 0, {1, 2, 3}, Status::Out_Of_Memory_Range,
         Status::Out_Of_Memory_Range},
        {"write wrapping the address", Command::Write, 0xFFFFFFFF, 0, {1, 2}, Status::Out_Of_Memory_Range,
         Status::Out_Of_Memory_Range},
        {"erase past the end", Command::Erase, 0x80000, 0x80001, {}, Status::Out_Of_Memory_Range,
         Status::Out_Of_Memory_Range},
        {"internal data with another command", Command::Write_Internal_Data, 0x07810, 3, {0, 1},
         Status::Bad_Arguments, Status::Bad_Arguments},
    };
    for (const Case& c : cases) EXPECT_EQ(client.Ask(c.command, c.address, c.argument, c.data), c.locked) << c.name;
    EXPECT_EQ(device.Memory(), Bytes(0x100000, 0xFF)) << "nothing was written while locked";

    EXPECT_EQ(client.Ask(Command::Unlock, 0x07800, 0x294), Status::Wrong_Key);
    EXPECT_EQ(client.Ask(Command::Unlock, 0x07801, 0x293), Status::Wrong_Key);
    EXPECT_TRUE(device.Locked());
    client.Unlock();
    for (const Case& c : cases) EXPECT_EQ(client.Ask(c.command, c.address, c.argument, c.data), c.unlocked) << c.name;
    EXPECT_EQ(Memory_At(device, 0x07810, 2), (Bytes{0, 1}));

    // Going to the application or to boot locks it again.
    for (const Command command : {Command::Go_To_App, Command::Go_To_Boot}) {
        client.Unlock();
        ASSERT_EQ(client.Ask(command), Status::Ok);
        EXPECT_EQ(client.Ask(Command::Write, 0x08000, 0, {9}), Status::Locked);
    }
}

TEST(Device_Model, ServesOnlySessionAndModeCommandsOnTheApplicationPort)
{
    Device_Model device;
    Model_Client client(device);
    EXPECT_EQ(client.Ask(Command::Open_Session, 0, 0, {}, Port::Application), Status::Ok);
    EXPECT_EQ(client.Ask(Command::Unlock, 0x07800, 0x293, {}, Port::Application), Status::Wrong_Port);
    EXPECT_TRUE(device.Locked());
    EXPECT_EQ(client.Ask(Command::Go_To_Boot, 0, 0, {}, Port::Application), Status::Ok);
    EXPECT_FALSE(device.In_Application());
}

TEST(Device_Model, AnswersRepeatsWithoutCarryingThemOutTwice)
{
    Device_Model device;
    Model_Client client(device);
    ASSERT_EQ(client.Ask(Command::Open_Session), Status::Ok);
    client.Unlock();
    const Bytes erase = client.Request_Bytes(Command::Erase, 0x08000, 1024);
    const auto first_answer = device.Receive(erase, Port::Boot);
    ASSERT_TRUE(first_answer);
    ASSERT_EQ(client.Ask(Command::Write, 0x08000, 0, {1, 2, 3, 4}), Status::Ok);

    // A late copy of the erase gets the same answer and leaves the write in place.
    EXPECT_EQ(device.Receive(erase, Port::Boot), first_answer);
    EXPECT_EQ(Memory_At(device, 0x08000, 4), (Bytes{1, 2, 3, 4}));

    // Once far older than anything a client keeps unanswered, it is dropped unanswered.
    for (std::uint32_t i = 0; i < Device_Model::Remembered_Answers; ++i)
        ASSERT_EQ(client.Ask(Command::Read, 0x08000, 4), Status::Ok);
    EXPECT_FALSE(device.Receive(erase, Port::Boot));
    EXPECT_EQ(Memory_At(device, 0x08000, 4), (Bytes{1, 2, 3, 4}));
}

TEST(Device_Model, ANewSessionEndsTheOldOne)
{
    Device_Model device;
    Model_Client old_client(device, 1);
    Model_Client new_client(device, 2);
    EXPECT_EQ(old_client.Ask(Command::Write, 0x08000, 0, {1}), Status::No_Session) << "nothing opened yet";
    ASSERT_EQ(old_client.Ask(Command::Open_Session), Status::Ok);
    old_client.Unlock();
    ASSERT_EQ(new_client.Ask(Command::Open_Session), Status::Ok);
    EXPECT_EQ(old_client.Ask(Command::Write, 0x08000, 0, {1}), Status::No_Session);
    // The new session numbers from 1 again: the old session's answers are forgotten.
    EXPECT_EQ(new_client.Ask(Command::Write, 0x08000, 0, {1}), Status::Ok);
    EXPECT_EQ(Memory_At(device, 0x08000, 1), Bytes{1});
}

TEST(Device_Model, CountsAWriteCompleteOnlyWhenItsMemoryMatchesAndVerifiedOnceReadBack)
{
    Device_Model device;
    Model_Client client(device);
    ASSERT_EQ(client.Ask(Command::Open_Session), Status::Ok);
    client.Unlock();
    const Bytes bank(2048, 0x42);
    ASSERT_EQ(client.Ask(Command::Write, 0x07000, 0, Bytes(bank.begin(), bank.begin() + 1024)), Status::Ok);
    EXPECT_EQ(client.Ask(Command::Finish_Write, 0x07000, 2048, Crc_Bytes(bank)), Status::Verify_Failed)
        << "half of it is missing";
    EXPECT_EQ(device.Writes_Text(), "");

    ASSERT_EQ(client.Ask(Command::Write, 0x07400, 0, Bytes(bank.begin() + 1024, bank.end())), Status::Ok);
    EXPECT_EQ(client.Ask(Command::Finish_Write, 0x07000, 2048, Crc_Bytes(bank)), Status::Ok);
    EXPECT_EQ(device.Writes_Text(), "0x07000 2048\n");
    ASSERT_EQ(client.Ask(Command::Read, 0x07000, 1024), Status::Ok);
    EXPECT_EQ(device.Writes_Text(), "0x07000 2048\n") << "half read back";
    ASSERT_EQ(client.Ask(Command::Read, 0x06C00, 1024), Status::Ok) << "just before the write";
    ASSERT_EQ(client.Ask(Command::Read, 0x07400, 1024), Status::Ok);
    EXPECT_EQ(device.Writes_Text(), "0x07000 2048 verified\n");
    EXPECT_EQ(client.Ask(Command::Read, 0x07000, Max_Data + 1), Status::Bad_Arguments);
}

TEST(Device_Model, StoresTheCssRecordOnlyForARegionThatMatchesItsCrc)
{
    Device_Model device;
    Model_Client client(device);
    ASSERT_EQ(client.Ask(Command::Open_Session), Status::Ok);
    client.Unlock();
    const Bytes firmware{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(client.Ask(Command::Write, 0x08000, 0, firmware), Status::Ok);
    const Bytes crc = Crc_Bytes(firmware);
    const Bytes record{0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x08, crc[0], crc[1], crc[2], crc[3]};
    Bytes wrong = record;
    wrong[11] ^= 1;

    EXPECT_EQ(client.Ask(Command::Write_Css, 0x07A00, 0x02, wrong), Status::Verify_Failed);
    EXPECT_EQ(client.Ask(Command::Write_Css, 0x07A00, 0x01, record), Status::Bad_Arguments);
    EXPECT_EQ(Memory_At(device, 0x07A00, 16), Bytes(16, 0xFF));
    EXPECT_EQ(client.Ask(Command::Write_Css, 0x07A00, 0x02, record), Status::Ok);
    const Bytes expected{0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00,
                         0x00, 0x00, 0x00, 0x08, crc[0], crc[1], crc[2], crc[3]};
    EXPECT_EQ(Memory_At(device, 0x07A00, 16), expected);
}

TEST(Device_Model, DropsWhatIsNotAnIntactRequest)
{
    Device_Model device;
    Model_Client client(device);
    Bytes corrupt = client.Request_Bytes(Command::Open_Session);
    corrupt[5] ^= 0x10;
    EXPECT_FALSE(device.Receive(corrupt, Port::Boot));
    Datagram answer;
    answer.reply = true;
    EXPECT_FALSE(device.Receive(Encode(answer), Port::Boot)) << "an answer is not a request";
}

}  // namespace
}  // namespace lantrov::device
