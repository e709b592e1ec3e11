/*
 * Tests the helpers behind editing a TPar_Gen record. They cover how a stored list index maps to a
 * shown item and back, which text each index names in the item lists, and which fields DHCP on
 * cable fills. They also cover when WiFi DHCP is offered, the device name length limit, and
 * Open_Par_Gen, which reports an unreadable file in a result instead of throwing.
 */
#include "params/par_gen_editing.h"

#include "params/par_gen_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace lantrov::params {
namespace {

TEST(Par_Gen_Lists, AnIndexOutsideItsListShowsNoItemAndIsSavedUntilAnItemIsPicked)
{
    struct Case {
        std::int32_t loaded;
        int shown_expected;
        int picked;  // -1: the user picked nothing
        std::int32_t saved;
    };
    // Index 7 is shown and 8 and 12 show -1, so Baudrate_Items has eight entries. An index that
    // shows nothing is saved unchanged unless an item is picked, so a hand-edited value survives
    // an untouched list.
    const Case cases[] = {
        {7, 7, -1, 7},     // in the list, untouched
        {7, 7, 3, 3},      // in the list, another item picked
        {12, -1, -1, 12},  // hand-edited, untouched: kept
        {-1, -1, -1, -1},
        {8, -1, 0, 0},     // hand-edited, then an item picked
    };
    for (const Case& c : cases) {
        const int shown = Shown_Item(c.loaded, Baudrate_Items.size());
        EXPECT_EQ(shown, c.shown_expected) << c.loaded;
        EXPECT_EQ(Saved_Index(c.loaded, c.picked < 0 ? shown : c.picked), c.saved) << c.loaded;
    }
}

TEST(Par_Gen_Lists, ItemsFollowTheStoredIndexes)
{
    // The default baud rate index 7 names 115200.
    EXPECT_STREQ(Baudrate_Items[TPar_Gen{}.MODBUS_SLAVE_BAUDRATE], "115200");
    EXPECT_STREQ(Parity_Items[1], "ODD");
    EXPECT_STREQ(StopBits_Items[1], "2 Stop Bits");
    EXPECT_STREQ(Serial_Items[1], "RS485");
}

TEST(Set_By_DHCP_Cable, CoversAddressMaskGatewayAndTheGatewayFlagOnly)
{
    int covered = 0;
    // Adding the boolean results counts how many of these four octets Set_By_DHCP_Cable covers;
    // all four must be.
    for (const Text_Field octet : {&TPar_Gen::OPC_UA_Client_IP1, &TPar_Gen::OPC_UA_Client_IP4,
                                   &TPar_Gen::OPC_UA_Client_SM2, &TPar_Gen::OPC_UA_Client_GAT3}) {
        covered += Set_By_DHCP_Cable(octet);
    }
    EXPECT_EQ(covered, 4);
    EXPECT_TRUE(Set_By_DHCP_Cable(&TPar_Gen::OPC_UA_Client_EN_GAT));
    EXPECT_FALSE(Set_By_DHCP_Cable(&TPar_Gen::Eth_Conn_Primary_DNS1)) << "DNS stays the user's";
    EXPECT_FALSE(Set_By_DHCP_Cable(&TPar_Gen::Eth_Conn_DHCP_Cable));
    EXPECT_FALSE(Set_By_DHCP_Cable(&TPar_Gen::Eth_Conn_Device_Name));
    EXPECT_FALSE(Set_By_DHCP_Cable(&TPar_Gen::MODBUS_SLAVE_SERIAL));
}

TEST(DHCP_WiFi_Enabled, OnlyForADeviceWithWiFi)
{
    EXPECT_FALSE(DHCP_WiFi_Enabled(Model_Device_Type));
    EXPECT_TRUE(DHCP_WiFi_Enabled(Device_Type::Ethernet_Cable_WiFi));
    EXPECT_FALSE(DHCP_WiFi_Enabled(Device_Type::Ethernet_Cable_Mobile));
}

TEST(Device_Name_Limit, ThirtyOneTypedOrTheLongerLoadedName)
{
    // The limit is the larger of 31 and the loaded name's length, so a longer name from the file
    // is not cut.
    EXPECT_EQ(Device_Name_Limit(0), 31);
    EXPECT_EQ(Device_Name_Limit(31), 31);
    EXPECT_EQ(Device_Name_Limit(40), 40);
}

TEST(Open_Par_Gen, AnUnreadableFileGivesTheNoFileValuesAndTheReason)
{
    test::Temp_Dir dir;
    const std::string path = dir / "ParGen.xml";

    // A missing file is not unreadable: it gives the no-file defaults with no error.
    Par_Gen_Opening missing = Open_Par_Gen(path);
    EXPECT_FALSE(missing.Unreadable());
    EXPECT_EQ(missing.values, TPar_Gen{});

    test::Write_Bytes(path, "<Par_Gen>\n<NTP_Poll_Time>5</NTP_Poll_Time>\n<Eth_Conn_DHCP_Cable>1\n</Par_Gen>");
    const Par_Gen_Opening broken = Open_Par_Gen(path);
    EXPECT_TRUE(broken.Unreadable());
    EXPECT_NE(broken.error.find("line 4, column"), std::string::npos) << broken.error;
    EXPECT_EQ(broken.values, TPar_Gen{}) << "nothing of a partly read file";

    test::Write_Bytes(path, "<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>");
    const Par_Gen_Opening good = Open_Par_Gen(path);
    EXPECT_FALSE(good.Unreadable());
    EXPECT_EQ(good.values.NTP_Poll_Time, "5");
}

}  // namespace
}  // namespace lantrov::params
