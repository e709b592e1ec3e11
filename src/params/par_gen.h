#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace lantrov::params {

// The communication parameters of one project, as kept in ParGen.xml.
// Octets, the slave address and the poll time stay texts as the user typed
// them; indexes are positions in fixed lists. A default-constructed record
// holds the values of a project without ParGen.xml.
struct TPar_Gen {
    std::string OPC_UA_Client_IP1 = "192";
    std::string OPC_UA_Client_IP2 = "168";
    std::string OPC_UA_Client_IP3 = "0";
    std::string OPC_UA_Client_IP4 = "5";
    std::string OPC_UA_Client_SM1 = "255";
    std::string OPC_UA_Client_SM2 = "255";
    std::string OPC_UA_Client_SM3 = "255";
    std::string OPC_UA_Client_SM4 = "0";
    std::string OPC_UA_Client_GAT1 = "192";
    std::string OPC_UA_Client_GAT2 = "168";
    std::string OPC_UA_Client_GAT3 = "0";
    std::string OPC_UA_Client_GAT4 = "1";
    bool OPC_UA_Client_EN_GAT = false;
    std::string Eth_Conn_Device_Name;
    bool Eth_Conn_DHCP_Cable = false;
    bool Eth_Conn_DHCP_WiFi = false;
    bool Eth_Conn_Enable_DNS = false;
    std::string Eth_Conn_Primary_DNS1 = "8";
    std::string Eth_Conn_Primary_DNS2 = "8";
    std::string Eth_Conn_Primary_DNS3 = "8";
    std::string Eth_Conn_Primary_DNS4 = "8";
    std::string Eth_Conn_Secondary_DNS1 = "8";
    std::string Eth_Conn_Secondary_DNS2 = "8";
    std::string Eth_Conn_Secondary_DNS3 = "4";
    std::string Eth_Conn_Secondary_DNS4 = "4";
    std::int32_t MODBUS_SLAVE_SERIAL = 0;    // 0 "RS232", 1 "RS485"
    std::int32_t MODBUS_SLAVE_BAUDRATE = 7;  // 0 "1200" ... 7 "115200"
    std::int32_t MODBUS_SLAVE_PARITY = 0;    // 0 "NONE", 1 "ODD", 2 "EVEN"
    std::int32_t MODBUS_SLAVE_STOPBITS = 0;  // 0 "1 Stop Bits", 1 "2 Stop Bits"
    std::string MODBUS_SLAVE_IDDEVICE = "10";
    bool MODBUS_SLAVE_READ_INPUT_REGISTER = false;
    std::string NTP_Server_URL = "pool.ntp.org";
    std::string NTP_Poll_Time = "1000";

    bool operator==(const TPar_Gen&) const = default;
};

// A value of TPar_Gen by its kind: a text, a flag or a list index.
using Text_Field = std::string TPar_Gen::*;
using Flag_Field = bool TPar_Gen::*;
using Index_Field = std::int32_t TPar_Gen::*;
using Par_Gen_Member = std::variant<Text_Field, Flag_Field, Index_Field>;

// The values a ParGen.xml gives for keys it lacks: those of a missing file,
// except that reading with the input register functions is on.
TPar_Gen Key_Missing_Par_Gen();

}  // namespace lantrov::params
