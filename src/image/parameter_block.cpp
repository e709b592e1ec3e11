#include "image/parameter_block.h"

#include "common/file_limits.h"
#include "common/paths.h"
#include "common/text_to_int.h"
#include "common/utf.h"
#include "common/xml.h"
#include "params/par_gen_editing.h"
#include "params/par_gen_file.h"

#include <array>
#include <cstring>

namespace lantrov::image {

namespace {

constexpr std::size_t Device_Name_Characters = 31;
constexpr std::uint32_t Baud_Rate_Out_Of_List = 9600;

using params::TPar_Gen;

// The keys of one ParGen.xml, each looked up on its own under the name the
// parameter file gives the field.
class Keys {
public:
    explicit Keys(pugi::xml_node root) : root_(root) {}

    std::optional<std::string> Text(const params::Par_Gen_Member& field) const
    {
        return params::Par_Gen_Key_Text(root_, params::Key_Name(field));
    }

    std::int32_t Integer(const params::Par_Gen_Member& field, std::int32_t fallback) const
    {
        const auto text = Text(field);
        return text ? Text_To_Int_Def(*text, fallback) : fallback;
    }

    // The low 8 bits of a number: 300 is stored as 44.
    std::uint8_t Byte(const params::Par_Gen_Member& field, std::int32_t fallback) const
    {
        return static_cast<std::uint8_t>(Integer(field, fallback) & 0xFF);
    }

    bool Is(const params::Par_Gen_Member& field, const char* exact) const
    {
        const auto text = Text(field);
        return text && *text == exact;
    }

    void Octets(std::uint8_t (&target)[4], const std::array<params::Text_Field, 4>& fields,
                const std::array<std::int32_t, 4>& fallbacks) const
    {
        for (std::size_t i = 0; i < 4; ++i) target[i] = Byte(fields[i], fallbacks[i]);
    }

private:
    pugi::xml_node root_;
};

void Set_Octets(std::uint8_t (&target)[4], std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    target[0] = a;
    target[1] = b;
    target[2] = c;
    target[3] = d;
}

}  // namespace

void Reset_Parameter_Block(TParameterBlock& block)
{
    std::memset(&block, 0, sizeof block);
    block.fixed_0 = 250000;
    block.fixed_4 = 250000;
    block.fixed_12 = 9600;
    Set_Octets(block.ip_address, 192, 168, 2, 205);
    Set_Octets(block.subnet_mask, 255, 255, 255, 0);
    Set_Octets(block.gateway, 255, 255, 255, 255);
    block.fixed_52 = 10000;
    block.fixed_54 = 10001;
    block.fixed_56 = 10001;
    block.data_bits = 8;
    std::memset(block.fixed_437, 8, sizeof block.fixed_437);
}

void Read_Parameter_Keys(TParameterBlock& block, TOPC_UA_Main& table, const std::string& par_gen_file)
{
    if (Nothing_At(par_gen_file)) return;
    pugi::xml_document doc;
    xml::Load_File(doc, par_gen_file, Project_File_Limit);
    const Keys keys(xml::First_Node(doc));

    std::memset(block.device_name, 0, sizeof block.device_name);
    const std::string name = Utf16_Low_Bytes(keys.Text(&TPar_Gen::Eth_Conn_Device_Name).value_or(""), Device_Name_Characters);
    std::memcpy(block.device_name, name.data(), name.size());

    block.dhcp_flags = 0;
    if (keys.Is(&TPar_Gen::Eth_Conn_DHCP_Cable, "1")) block.dhcp_flags |= Dhcp_Cable;
    if (keys.Is(&TPar_Gen::Eth_Conn_DHCP_WiFi, "1")) block.dhcp_flags |= Dhcp_WiFi;

    if (keys.Is(&TPar_Gen::Eth_Conn_Enable_DNS, "1")) {
        keys.Octets(block.dns_primary,
                    {&TPar_Gen::Eth_Conn_Primary_DNS1, &TPar_Gen::Eth_Conn_Primary_DNS2, &TPar_Gen::Eth_Conn_Primary_DNS3,
                     &TPar_Gen::Eth_Conn_Primary_DNS4},
                    {8, 8, 8, 8});
        keys.Octets(block.dns_secondary,
                    {&TPar_Gen::Eth_Conn_Secondary_DNS1, &TPar_Gen::Eth_Conn_Secondary_DNS2,
                     &TPar_Gen::Eth_Conn_Secondary_DNS3, &TPar_Gen::Eth_Conn_Secondary_DNS4},
                    {8, 8, 4, 4});
    }

    keys.Octets(block.ip_address, {&TPar_Gen::OPC_UA_Client_IP1, &TPar_Gen::OPC_UA_Client_IP2,
                                   &TPar_Gen::OPC_UA_Client_IP3, &TPar_Gen::OPC_UA_Client_IP4},
                {192, 168, 0, 10});
    keys.Octets(block.subnet_mask, {&TPar_Gen::OPC_UA_Client_SM1, &TPar_Gen::OPC_UA_Client_SM2,
                                    &TPar_Gen::OPC_UA_Client_SM3, &TPar_Gen::OPC_UA_Client_SM4},
                {255, 255, 255, 255});
    keys.Octets(block.gateway, {&TPar_Gen::OPC_UA_Client_GAT1, &TPar_Gen::OPC_UA_Client_GAT2,
                                &TPar_Gen::OPC_UA_Client_GAT3, &TPar_Gen::OPC_UA_Client_GAT4},
                {192, 168, 0, 1});
    if (!keys.Is(&TPar_Gen::OPC_UA_Client_EN_GAT, "1")) Set_Octets(block.gateway, 255, 255, 255, 255);

    table.ntp_address = Device_Text(keys.Text(&TPar_Gen::NTP_Server_URL).value_or(""));
    table.ntp_poll = static_cast<std::uint32_t>(keys.Integer(&TPar_Gen::NTP_Poll_Time, 1000));

    block.serial_flags = keys.Is(&TPar_Gen::MODBUS_SLAVE_SERIAL, "0") ? Serial_Rs232 : 0;

    const std::int32_t baud_index = keys.Integer(&TPar_Gen::MODBUS_SLAVE_BAUDRATE, 7);
    // The rate is the item the window shows for the index.
    const auto& rates = params::Baudrate_Items;
    block.baud_rate = baud_index >= 0 && baud_index < static_cast<std::int32_t>(rates.size())
                          ? static_cast<std::uint32_t>(Text_To_Int_Def(rates[static_cast<std::size_t>(baud_index)], 0))
                          : Baud_Rate_Out_Of_List;

    block.parity = keys.Byte(&TPar_Gen::MODBUS_SLAVE_PARITY, 0);
    // The list index 1 (two stop bits) is stored as 2.
    block.stop_bits = keys.Byte(&TPar_Gen::MODBUS_SLAVE_STOPBITS, 0);
    if (block.stop_bits == 1) block.stop_bits = 2;
    block.data_bits = 8;
    block.modbus_id = static_cast<std::uint32_t>(keys.Integer(&TPar_Gen::MODBUS_SLAVE_IDDEVICE, 10));

    if (keys.Is(&TPar_Gen::MODBUS_SLAVE_READ_INPUT_REGISTER, "0")) block.serial_flags |= Serial_Input_Register_Off;
}

std::size_t Close_Parameter_Block(TParameterBlock& block, std::vector<std::uint8_t>& buffer, std::size_t position)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&block);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < offsetof(TParameterBlock, checksum); ++i) sum += bytes[i];
    block.checksum = sum;

    if (buffer.size() < position + Parameter_Block_Size) buffer.resize(position + Parameter_Block_Size);
    std::memcpy(buffer.data() + position, bytes, Parameter_Block_Size);
    return position + Parameter_Block_Size;
}

}  // namespace lantrov::image
