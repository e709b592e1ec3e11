#include "opcua/guid.h"

#include <gtest/gtest.h>

namespace lantrov::opcua {
namespace {

const TOPC_UA_Guid Sample{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}};

TEST(Guid, TextFormIsUpperCase)
{
    EXPECT_EQ(Guid_Text(Sample), "72962B91-FA75-4AE6-8D28-B404DC7DAF63");
    EXPECT_EQ(Guid_Text(TOPC_UA_Guid{}), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid_From_Text, FixedPositions)
{
    TOPC_UA_Guid guid;
    EXPECT_TRUE(Guid_From_Text("72962b91-fa75-4ae6-8d28-b404dc7daf63", guid));
    EXPECT_EQ(guid, Sample);

    // The separators are not examined.
    EXPECT_TRUE(Guid_From_Text("72962B91xFA75x4AE6x8D28xB404DC7DAF63", guid));
    EXPECT_EQ(guid, Sample);

    // 35 characters: the last byte is its single digit.
    EXPECT_TRUE(Guid_From_Text("72962B91-FA75-4AE6-8D28-B404DC7DAF6", guid));
    EXPECT_EQ(guid.data4[7], 6);
    EXPECT_EQ(guid.data4[6], 0xAF);

    guid = Sample;
    EXPECT_FALSE(Guid_From_Text("72962B91-FA75-4AE6-8D28-B404DC7DAF", guid));
    EXPECT_EQ(guid, TOPC_UA_Guid{});

    // A piece that is not hexadecimal gives 0, the rest is read.
    EXPECT_TRUE(Guid_From_Text("ZZZZZZZZ-FA75-4AE6-8D28-B404DC7DAF63", guid));
    EXPECT_EQ(guid.data1, 0u);
    EXPECT_EQ(guid.data2, 0xFA75);
}

TEST(Guid_From_Dashed_Text, ToleratesShortAndIrregularTexts)
{
    EXPECT_EQ(Guid_From_Dashed_Text("  72962b91-FA75-4ae6-8D28-B404DC7DAF63 "), Sample);
    EXPECT_EQ(Guid_From_Dashed_Text("abc"), (TOPC_UA_Guid{0xABC, 0, 0, {}}));
    EXPECT_EQ(Guid_From_Dashed_Text(""), TOPC_UA_Guid{});
    // Wider pieces are cut to their field; a bad piece gives 0.
    EXPECT_EQ(Guid_From_Dashed_Text("1-12345-zz-0102-0304"), (TOPC_UA_Guid{1, 0x2345, 0, {1, 2, 3, 4, 0, 0, 0, 0}}));
    // A short tail: the byte takes what is left.
    EXPECT_EQ(Guid_From_Dashed_Text("1-2-3-4"), (TOPC_UA_Guid{1, 2, 3, {4, 0, 0, 0, 0, 0, 0, 0}}));
}

}  // namespace
}  // namespace lantrov::opcua
