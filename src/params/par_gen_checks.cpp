#include "params/par_gen_checks.h"

#include "common/text_to_int.h"

namespace lantrov::params {

namespace {

using Text_Field = std::string TPar_Gen::*;

// One range rule: when `condition` is set the rule runs only while that flag is on.
struct Range_Rule {
    bool TPar_Gen::*condition;
    Text_Field value;
    std::int32_t minimum;
    std::int32_t maximum;
    int string_number;
};

constexpr bool TPar_Gen::*Always = nullptr;

// Rules 1 to 20 in their order: DNS first, then address, mask and gateway.
const Range_Rule Network_Rules[] = {
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Primary_DNS1, 0, 255, 3412},
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Primary_DNS2, 0, 255, 3413},
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Primary_DNS3, 0, 255, 3414},
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Primary_DNS4, 0, 255, 3415},
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Secondary_DNS1, 0, 255, 3416},
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Secondary_DNS2, 0, 255, 3417},
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Secondary_DNS3, 0, 255, 3418},
    {&TPar_Gen::Eth_Conn_Enable_DNS, &TPar_Gen::Eth_Conn_Secondary_DNS4, 0, 255, 3419},
    {Always, &TPar_Gen::OPC_UA_Client_IP1, 0, 255, 806},
    {Always, &TPar_Gen::OPC_UA_Client_IP2, 0, 255, 807},
    {Always, &TPar_Gen::OPC_UA_Client_IP3, 0, 255, 808},
    {Always, &TPar_Gen::OPC_UA_Client_IP4, 0, 255, 809},
    {Always, &TPar_Gen::OPC_UA_Client_SM1, 0, 255, 810},
    {Always, &TPar_Gen::OPC_UA_Client_SM2, 0, 255, 811},
    {Always, &TPar_Gen::OPC_UA_Client_SM3, 0, 255, 812},
    {Always, &TPar_Gen::OPC_UA_Client_SM4, 0, 255, 813},
    {&TPar_Gen::OPC_UA_Client_EN_GAT, &TPar_Gen::OPC_UA_Client_GAT1, 0, 255, 814},
    {&TPar_Gen::OPC_UA_Client_EN_GAT, &TPar_Gen::OPC_UA_Client_GAT2, 0, 255, 815},
    {&TPar_Gen::OPC_UA_Client_EN_GAT, &TPar_Gen::OPC_UA_Client_GAT3, 0, 255, 816},
    {&TPar_Gen::OPC_UA_Client_EN_GAT, &TPar_Gen::OPC_UA_Client_GAT4, 0, 255, 817},
};

// Rules 22 and 23, after the stop bits rule.
const Range_Rule Modbus_And_Ntp_Rules[] = {
    {Always, &TPar_Gen::MODBUS_SLAVE_IDDEVICE, 1, 247, 820},
    {Always, &TPar_Gen::NTP_Poll_Time, 0, 10000000, 925},
};

constexpr int Two_Stop_Bits_Need_No_Parity = 819;

bool Broken(const Range_Rule& rule, const TPar_Gen& par_gen)
{
    if (rule.condition != Always && !(par_gen.*rule.condition)) return false;
    const std::int32_t value = Text_To_Int_Def(par_gen.*rule.value, -1);
    return value < rule.minimum || value > rule.maximum;
}

Check_Failure Failure(int string_number, const lang::String_Table& strings)
{
    return {string_number, strings[string_number]};
}

}  // namespace

Check_Result Controllo_Dati(const TPar_Gen& par_gen, const lang::String_Table& strings)
{
    for (const Range_Rule& rule : Network_Rules) {
        if (Broken(rule, par_gen)) return Failure(rule.string_number, strings);
    }
    if (par_gen.MODBUS_SLAVE_STOPBITS > 0 && par_gen.MODBUS_SLAVE_PARITY > 0) {
        return Failure(Two_Stop_Bits_Need_No_Parity, strings);
    }
    for (const Range_Rule& rule : Modbus_And_Ntp_Rules) {
        if (Broken(rule, par_gen)) return Failure(rule.string_number, strings);
    }
    return std::nullopt;
}

}  // namespace lantrov::params
