#pragma once

#include "image/opcua_table.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lantrov::image {

static_assert(std::endian::native == std::endian::little,
              "device images are little-endian and are written from memory as they are");

// The bits of TParameterBlock::serial_flags and dhcp_flags.
inline constexpr std::uint8_t Serial_Rs232 = 0x01;               // else RS485
inline constexpr std::uint8_t Serial_Input_Register_Off = 0x40;  // read without the input register functions
inline constexpr std::uint16_t Dhcp_Cable = 0x0001;
inline constexpr std::uint16_t Dhcp_WiFi = 0x0002;

// Bank 1: the device's communication parameters, a packed 2048-byte record
// with a byte-sum checksum at its end. Only the named fields are set; every
// other byte is 0. IPv4 addresses are four bytes in written order.
#pragma pack(push, 1)
struct TParameterBlock {
    std::uint32_t fixed_0;  // 250000
    std::uint32_t fixed_4;  // 250000
    std::uint8_t reserved_8[4];
    std::uint32_t fixed_12;  // 9600
    std::uint8_t reserved_16[8];
    std::uint32_t modbus_id;
    std::uint8_t reserved_28[12];
    std::uint8_t ip_address[4];
    std::uint8_t subnet_mask[4];
    std::uint8_t gateway[4];  // 255.255.255.255 when no gateway is used
    std::uint16_t fixed_52;   // 10000
    std::uint16_t fixed_54;   // 10001
    std::uint16_t fixed_56;   // 10001
    std::uint8_t reserved_58[39];
    std::uint8_t serial_flags;  // Serial_Rs232, Serial_Input_Register_Off
    std::uint8_t reserved_98[302];
    std::uint32_t baud_rate;
    std::uint8_t reserved_404[20];
    std::uint8_t parity;  // 0 none, 1 odd, 2 even
    std::uint8_t reserved_425[5];
    std::uint8_t stop_bits;  // 0 for one stop bit, 2 for two
    std::uint8_t reserved_431[5];
    std::uint8_t data_bits;
    std::uint8_t fixed_437[7];  // 8 each
    std::uint8_t reserved_444[812];
    std::uint16_t dhcp_flags;  // Dhcp_Cable, Dhcp_WiFi
    std::uint8_t reserved_1258[42];
    std::uint8_t device_name[32];  // at most 31 one-byte characters, zero-filled
    std::uint8_t reserved_1332[8];
    std::uint8_t dns_secondary[4];
    std::uint8_t reserved_1344[76];
    std::uint8_t dns_primary[4];
    std::uint8_t reserved_1424[148];
    std::uint32_t opcua_table_address;
    std::uint8_t reserved_1576[468];
    std::uint32_t checksum;  // sum of bytes 0 to 2043
};
#pragma pack(pop)

static_assert(sizeof(TParameterBlock) == 2048);
static_assert(offsetof(TParameterBlock, fixed_12) == 12);
static_assert(offsetof(TParameterBlock, modbus_id) == 24);
static_assert(offsetof(TParameterBlock, ip_address) == 40);
static_assert(offsetof(TParameterBlock, subnet_mask) == 44);
static_assert(offsetof(TParameterBlock, gateway) == 48);
static_assert(offsetof(TParameterBlock, fixed_52) == 52);
static_assert(offsetof(TParameterBlock, fixed_56) == 56);
static_assert(offsetof(TParameterBlock, serial_flags) == 97);
static_assert(offsetof(TParameterBlock, baud_rate) == 400);
static_assert(offsetof(TParameterBlock, parity) == 424);
static_assert(offsetof(TParameterBlock, stop_bits) == 430);
static_assert(offsetof(TParameterBlock, data_bits) == 436);
static_assert(offsetof(TParameterBlock, fixed_437) == 437);
static_assert(offsetof(TParameterBlock, dhcp_flags) == 1256);
static_assert(offsetof(TParameterBlock, device_name) == 1300);
static_assert(offsetof(TParameterBlock, dns_secondary) == 1340);
static_assert(offsetof(TParameterBlock, dns_primary) == 1420);
static_assert(offsetof(TParameterBlock, opcua_table_address) == 1572);
static_assert(offsetof(TParameterBlock, checksum) == 2044);

inline constexpr std::size_t Parameter_Block_Size = sizeof(TParameterBlock);

// Sets the block to its preset content: zeros, the fixed values, and the
// address 192.168.2.205 / 255.255.255.0 without gateway.
void Reset_Parameter_Block(TParameterBlock& block);

// Fills the block and the NTP fields of the OPC UA table (`ntp_address`,
// `ntp_poll`) from ParGen.xml when the file exists; each key that is missing
// or unusable takes its own fallback. A file that is not well-formed XML
// throws an Error with the parser's message.
void Read_Parameter_Keys(TParameterBlock& block, TOPC_UA_Main& table, const std::string& par_gen_file);

// Writes the checksum, copies the block into `buffer` at `position` (growing
// the buffer when needed) and returns the position after it.
std::size_t Close_Parameter_Block(TParameterBlock& block, std::vector<std::uint8_t>& buffer, std::size_t position);

}  // namespace lantrov::image
