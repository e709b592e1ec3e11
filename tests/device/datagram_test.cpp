#include "device/crc32.h"
#include "device/datagram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lantrov::device {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Crc32, MatchesTheStandardCheckValue)
{
    const std::string text = "123456789";
    const Bytes bytes(text.begin(), text.end());
    EXPECT_EQ(Crc32(bytes), 0xCBF43926u);
    // Continued over two pieces, as a running CRC.
    EXPECT_EQ(Crc32(std::span(bytes).subspan(4), Crc32(std::span(bytes).first(4))), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
}

Datagram Sample()
{
    Datagram d;
    d.command = Command::Write;
    d.session = 0x01020304;
    d.sequence = 0x0A0B0C0D;
    d.address = 0x00008000;
    d.argument = 0x293;
    d.data = {0xDE, 0xAD};
    return d;
}

TEST(Datagram, EncodesEveryFieldBigEndianWithItsCrc)
{
    const Bytes expected_body{
        'Q',  '7',  1,    0x04,                    // magic, version, command
        0x01, 0x02, 0x03, 0x04,                    // session
        0x0A, 0x0B, 0x0C, 0x0D,                    // sequence
        0x00, 0x00, 0x80, 0x00,                    // address
        0x00, 0x00, 0x02, 0x93,                    // argument
        0x00, 0x00, 0x00, 0x02,                    // status, reserved, data length
        0xDE, 0xAD};
    const Bytes encoded = Encode(Sample());
    ASSERT_EQ(encoded.size(), expected_body.size() + 4);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end() - 4), expected_body);
    const std::uint32_t crc = Crc32(expected_body);
    EXPECT_EQ(Bytes(encoded.end() - 4, encoded.end()),
              (Bytes{std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)}));
}

TEST(Datagram, DecodesWhatItEncodes)
{
    struct Case {
        const char* name;
        Datagram datagram;
    };
    Datagram reply = Sample();
    reply.reply = true;
    reply.command = Command::Read;
    reply.status = Status::Locked;
    reply.data.assign(Max_Data, 0x5A);
    Datagram empty = Sample();
    empty.data.clear();
    for (const Case& c : {Case{"request with data", Sample()}, Case{"reply with the most data", reply},
                          Case{"no data", empty}}) {
        const auto decoded = Decode(Encode(c.datagram));
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->command, c.datagram.command) << c.name;
        EXPECT_EQ(decoded->reply, c.datagram.reply) << c.name;
        EXPECT_EQ(decoded->session, c.datagram.session) << c.name;
        EXPECT_EQ(decoded->sequence, c.datagram.sequence) << c.name;
        EXPECT_EQ(decoded->address, c.datagram.address) << c.name;
        EXPECT_EQ(decoded->argument, c.datagram.argument) << c.name;
        EXPECT_EQ(decoded->status, c.datagram.status) << c.name;
        EXPECT_EQ(decoded->data, c.datagram.data) << c.name;
    }
    EXPECT_LE(Encode(reply).size(), Max_Datagram);
}

TEST(Datagram, DropsEveryCorruptedOrTruncatedDatagram)
{
    const Bytes good = Encode(Sample());
    ASSERT_TRUE(Decode(good));

    // Every single flipped bit anywhere, the CRC included.
    for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
        Bytes bad = good;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        EXPECT_FALSE(Decode(bad)) << "bit " << bit;
    }
    // Every truncation, and one extra byte.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(Decode(std::span(good).first(size))) << "size " << size;
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer));

    // Intact CRC over a wrong frame: the layout itself is checked.
    auto resealed = [](Bytes body) {
        const std::uint32_t crc = Crc32(body);
        for (int shift = 24; shift >= 0; shift -= 8) body.push_back(std::uint8_t(crc >> shift));
        return body;
    };
    Bytes body(good.begin(), good.end() - 4);
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    for (const Case& c : {Case{"magic", 0, 'X'}, Case{"version", 2, 2}, Case{"length too long", 23, 3},
                          Case{"length too short", 23, 1}}) {
        Bytes wrong = body;
        wrong[c.offset] = c.value;
        EXPECT_FALSE(Decode(resealed(wrong))) << c.name;
    }
    Bytes oversized = body;
    oversized[22] = std::uint8_t((Max_Data + 1) >> 8);
    oversized[23] = std::uint8_t(Max_Data + 1);
    oversized.resize(Header_Size + Max_Data + 1, 0);
    EXPECT_FALSE(Decode(resealed(oversized))) << "more than one Ethernet frame";
}

}  // namespace
}  // namespace lantrov::device
