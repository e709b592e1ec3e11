#pragma once

#include "params/par_gen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lantrov::params {

// The fixed items of the four lists, in the order of their stored indexes.
inline constexpr std::array<const char*, 2> Serial_Items{"RS232", "RS485"};
inline constexpr std::array<const char*, 8> Baudrate_Items{"1200",  "2400",  "4800",  "9600",
                                                            "19200", "38400", "57600", "115200"};
inline constexpr std::array<const char*, 3> Parity_Items{"NONE", "ODD", "EVEN"};
inline constexpr std::array<const char*, 2> StopBits_Items{"1 Stop Bits", "2 Stop Bits"};

// The item a list shows for a stored index: none (-1) when the index lies
// outside the list, as a hand-edited file may have it.
int Shown_Item(std::int32_t index, std::size_t item_count);

// The index saved for a list: the item it shows, or the loaded index while it
// shows none, so an index outside the list survives until the user picks an item.
std::int32_t Saved_Index(std::int32_t loaded, int shown);

// True for the values a DHCP server gives when DHCP on the cable connection is
// on (address, mask, gateway and the gateway flag): their controls are disabled then.
bool Set_By_DHCP_Cable(const Par_Gen_Member& member);

// The device types a converter family may offer. This model is cable only and
// never shows the choice, so its Wi-Fi DHCP box stays disabled.
enum class Device_Type { Only_Ethernet_Cable, Ethernet_Cable_WiFi, Ethernet_Cable_Mobile };
inline constexpr Device_Type Model_Device_Type = Device_Type::Only_Ethernet_Cable;
bool DHCP_WiFi_Enabled(Device_Type type);

// Typing may make the device name at most this long. A longer name from the
// file is kept whole: typing may then only shorten it.
inline constexpr int Device_Name_Typed_Max = 31;
int Device_Name_Limit(int current_length);

// ParGen.xml as the window opens it. A file that cannot be read gives the
// values of a missing file and the reason; saving over it then needs the
// user's consent, since it may hold values the user wants to repair by hand.
struct Par_Gen_Opening {
    TPar_Gen values;
    std::string error;  // empty when the file was read or is missing

    bool Unreadable() const { return !error.empty(); }
};
Par_Gen_Opening Open_Par_Gen(const std::string& path);

}  // namespace lantrov::params
