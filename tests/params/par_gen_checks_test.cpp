/*
 * Tests Controllo_Dati, which checks a TPar_Gen record against ordered rules. It returns nothing
 * when every rule passes. Otherwise it returns the first failing rule's string number and that
 * number's message, looked up in the String_Table it is given. The fixture loads the English table
 * before each test. Failing_String applies one case's change to a default record and reduces the
 * result to a string number, so a table of cases can name the rule that fails first. The cases
 * cover range bounds, rule order, the flags that switch octet groups off, and which table the
 * message comes from.
 */
#include "params/par_gen_checks.h"

#include <gtest/gtest.h>

#include <functional>

namespace lantrov::params {
namespace {

// One row of the ordered-rules table: a label for failure output, a change applied to a
// default-constructed record, and the number the first failing rule must report.
struct Check_Case {
    const char* name;
    std::function<void(TPar_Gen&)> change;
    int expected;  // string number of the failure; 0 when every rule passes
};

class Controllo_Dati_Test : public ::testing::Test {
protected:
    // Every test starts from the English strings, so literal message comparisons match unless a
    // test overrides an entry.
    void SetUp() override { strings.Load_English_Table(); }

    // Returns 0 when the changed record passes. On failure it also checks the message against the
    // fixture table's entry for the reported number, so a right number with a wrong message still
    // fails.
    int Failing_String(const Check_Case& c)
    {
        TPar_Gen p;
        c.change(p);
        const Check_Result result = Controllo_Dati(p, strings);
        if (!result) return 0;
        EXPECT_EQ(result->message, strings[result->string_number]) << c.name;
        return result->string_number;
    }

    // Shared by the helper and every test; MessageFollowsTheLanguage edits one entry of it.
    lang::String_Table strings;
};

TEST_F(Controllo_Dati_Test, RulesInOrderAtTheirBounds)
{
    // Defaults pass, so only the changed fields can fail. Octets accept 0 to 255, including 0x
    // hex, a leading blank, zeros, plus sign or $; negatives, decimals and empty text fail. Mask
    // rules run even with DHCP on, while gateway and DNS rules run only with their flag set. Two
    // stop bits fail with parity 1 or 2, and that rule runs before the slave address, which must
    // be 1 to 247. Poll time passes 0 to 10000000 but not empty.
    const Check_Case cases[] = {
        {"defaults pass", [](TPar_Gen&) {}, 0},
        {"IP1 256", [](TPar_Gen& p) { p.OPC_UA_Client_IP1 = "256"; }, 806},
        {"IP1 255", [](TPar_Gen& p) { p.OPC_UA_Client_IP1 = "255"; }, 0},
        {"IP1 0", [](TPar_Gen& p) { p.OPC_UA_Client_IP1 = "0"; }, 0},
        {"IP1 -1", [](TPar_Gen& p) { p.OPC_UA_Client_IP1 = "-1"; }, 806},
        {"IP1 empty", [](TPar_Gen& p) { p.OPC_UA_Client_IP1 = ""; }, 806},
        {"IP1 1.2", [](TPar_Gen& p) { p.OPC_UA_Client_IP1 = "1.2"; }, 806},
        {"IP1 0x1F is 31", [](TPar_Gen& p) { p.OPC_UA_Client_IP1 = "0x1F"; }, 0},
        {"IP1 blanks, zeros, sign and dollar", [](TPar_Gen& p) {
             // Four prefixes at once, one per address octet; each reads as 7, so the record
             // passes.
             p.OPC_UA_Client_IP1 = " 7";
             p.OPC_UA_Client_IP2 = "007";
             p.OPC_UA_Client_IP3 = "+7";
             p.OPC_UA_Client_IP4 = "$7";
         }, 0},
        {"IP4", [](TPar_Gen& p) { p.OPC_UA_Client_IP4 = "x"; }, 809},
        {"SM2 checked although DHCP is on", [](TPar_Gen& p) {
             // DHCP on does not skip the mask rules: SM2 of 300 still fails with 811.
             p.Eth_Conn_DHCP_Cable = true;
             p.OPC_UA_Client_SM2 = "300";
         }, 811},
        {"gateway off ignores its octets", [](TPar_Gen& p) { p.OPC_UA_Client_GAT3 = "999"; }, 0},
        {"gateway on checks them", [](TPar_Gen& p) {
             p.OPC_UA_Client_EN_GAT = true;
             p.OPC_UA_Client_GAT3 = "999";
         }, 816},
        {"gateway on, GAT1", [](TPar_Gen& p) {
             p.OPC_UA_Client_EN_GAT = true;
             p.OPC_UA_Client_GAT1 = "";
         }, 814},
        {"DNS off ignores its octets", [](TPar_Gen& p) { p.Eth_Conn_Primary_DNS1 = "abc"; }, 0},
        {"DNS on checks them before the address", [](TPar_Gen& p) {
             // Both DNS1 and IP1 fail; 3412 shows the DNS rules run before the address rules.
             p.Eth_Conn_Enable_DNS = true;
             p.Eth_Conn_Primary_DNS1 = "abc";
             p.OPC_UA_Client_IP1 = "abc";
         }, 3412},
        {"only the first failure: secondary DNS4 before IP1", [](TPar_Gen& p) {
             // Secondary DNS4 is the last DNS rule and IP1 the first address rule, so even
             // adjacent failures report only the earlier one.
             p.Eth_Conn_Enable_DNS = true;
             p.Eth_Conn_Secondary_DNS4 = "256";
             p.OPC_UA_Client_IP1 = "256";
         }, 3419},
        {"address and mask 0.0.0.0 / 255.0.255.0 pass", [](TPar_Gen& p) {
             // 0 and 255 pass in every position; only each octet's range is checked, not the
             // mask's bit pattern.
             p.OPC_UA_Client_IP1 = p.OPC_UA_Client_IP2 = p.OPC_UA_Client_IP3 = p.OPC_UA_Client_IP4 = "0";
             p.OPC_UA_Client_SM2 = p.OPC_UA_Client_SM4 = "0";
             p.OPC_UA_Client_SM3 = "255";
         }, 0},
        {"two stop bits, no parity", [](TPar_Gen& p) { p.MODBUS_SLAVE_STOPBITS = 1; }, 0},
        {"two stop bits, odd parity", [](TPar_Gen& p) {
             p.MODBUS_SLAVE_STOPBITS = 1;
             p.MODBUS_SLAVE_PARITY = 1;
         }, 819},
        {"two stop bits, even parity", [](TPar_Gen& p) {
             p.MODBUS_SLAVE_STOPBITS = 1;
             p.MODBUS_SLAVE_PARITY = 2;
         }, 819},
        {"one stop bit, even parity", [](TPar_Gen& p) { p.MODBUS_SLAVE_PARITY = 2; }, 0},
        {"stop bits rule before the slave address", [](TPar_Gen& p) {
             p.MODBUS_SLAVE_STOPBITS = 1;
             p.MODBUS_SLAVE_PARITY = 1;
             p.MODBUS_SLAVE_IDDEVICE = "0";
         }, 819},
        {"slave address 0", [](TPar_Gen& p) { p.MODBUS_SLAVE_IDDEVICE = "0"; }, 820},
        {"slave address 248", [](TPar_Gen& p) { p.MODBUS_SLAVE_IDDEVICE = "248"; }, 820},
        {"slave address 1", [](TPar_Gen& p) { p.MODBUS_SLAVE_IDDEVICE = "1"; }, 0},
        {"slave address 247", [](TPar_Gen& p) { p.MODBUS_SLAVE_IDDEVICE = "247"; }, 0},
        {"poll time 10000000", [](TPar_Gen& p) { p.NTP_Poll_Time = "10000000"; }, 0},
        {"poll time 10000001", [](TPar_Gen& p) { p.NTP_Poll_Time = "10000001"; }, 925},
        {"poll time empty", [](TPar_Gen& p) { p.NTP_Poll_Time = ""; }, 925},
        {"poll time 0", [](TPar_Gen& p) { p.NTP_Poll_Time = "0"; }, 0},
        {"unchecked fields", [](TPar_Gen& p) {
             // These fields have no rule: punctuation in the name, an empty server, and serial and
             // baud indexes outside their lists all pass.
             p.Eth_Conn_Device_Name = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ 12";
             p.NTP_Server_URL = "";
             p.MODBUS_SLAVE_SERIAL = 9;
             p.MODBUS_SLAVE_BAUDRATE = -4;
         }, 0},
    };
    // Each row reports its own name, so one failing row does not hide the others.
    for (const Check_Case& c : cases) EXPECT_EQ(Failing_String(c), c.expected) << c.name;
}

// One octet rule: the member holding the octet text, the flag member that must be true for the
// rule to run, and the expected number and English message.
struct Octet_Rule {
    std::string TPar_Gen::*octet;
    bool TPar_Gen::*condition;  // nullptr: checked always
    int string_number;
    const char* message;
};

// The twenty octet rules in the order they run, with their English messages.
TEST_F(Controllo_Dati_Test, EveryOctetRuleWithItsConditionAndMessage)
{
    // Listed in the order Controllo_Dati runs them; the loop below relies on that order.
    const Octet_Rule rules[] = {
        {&TPar_Gen::Eth_Conn_Primary_DNS1, &TPar_Gen::Eth_Conn_Enable_DNS, 3412,
         "Error Primary DNS!! DNS 1 must be between 0 and 255"},
        {&TPar_Gen::Eth_Conn_Primary_DNS2, &TPar_Gen::Eth_Conn_Enable_DNS, 3413,
         "Error Primary DNS!! DNS 2 must be between 0 and 255"},
        {&TPar_Gen::Eth_Conn_Primary_DNS3, &TPar_Gen::Eth_Conn_Enable_DNS, 3414,
         "Error Primary DNS!! DNS 3 must be between 0 and 255"},
        {&TPar_Gen::Eth_Conn_Primary_DNS4, &TPar_Gen::Eth_Conn_Enable_DNS, 3415,
         "Error Primary DNS!! DNS 4 must be between 0 and 255"},
        {&TPar_Gen::Eth_Conn_Secondary_DNS1, &TPar_Gen::Eth_Conn_Enable_DNS, 3416,
         "Error Secondary DNS!! DNS 1 must be between 0 and 255"},
        {&TPar_Gen::Eth_Conn_Secondary_DNS2, &TPar_Gen::Eth_Conn_Enable_DNS, 3417,
         "Error Secondary DNS!! DNS 2 must be between 0 and 255"},
        {&TPar_Gen::Eth_Conn_Secondary_DNS3, &TPar_Gen::Eth_Conn_Enable_DNS, 3418,
         "Error Secondary DNS!! DNS 3 must be between 0 and 255"},
        {&TPar_Gen::Eth_Conn_Secondary_DNS4, &TPar_Gen::Eth_Conn_Enable_DNS, 3419,
         "Error Secondary DNS!! DNS 4 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_IP1, nullptr, 806, "Error OPC UA Client!! IP Address 1 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_IP2, nullptr, 807, "Error OPC UA Client!! IP Address 2 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_IP3, nullptr, 808, "Error OPC UA Client!! IP Address 3 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_IP4, nullptr, 809, "Error OPC UA Client!! IP Address 4 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_SM1, nullptr, 810, "Error OPC UA Client!! SubNet Mask 1 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_SM2, nullptr, 811, "Error OPC UA Client!! SubNet Mask 2 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_SM3, nullptr, 812, "Error OPC UA Client!! SubNet Mask 3 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_SM4, nullptr, 813, "Error OPC UA Client!! SubNet Mask 4 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_GAT1, &TPar_Gen::OPC_UA_Client_EN_GAT, 814,
         "Error OPC UA Client!! GATEWAY IP 1 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_GAT2, &TPar_Gen::OPC_UA_Client_EN_GAT, 815,
         "Error OPC UA Client!! GATEWAY IP 2 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_GAT3, &TPar_Gen::OPC_UA_Client_EN_GAT, 816,
         "Error OPC UA Client!! GATEWAY IP 3 must be between 0 and 255"},
        {&TPar_Gen::OPC_UA_Client_GAT4, &TPar_Gen::OPC_UA_Client_EN_GAT, 817,
         "Error OPC UA Client!! GATEWAY IP 4 must be between 0 and 255"},
    };
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        const Octet_Rule& rule = rules[i];
        TPar_Gen p;
        // Both flags on, so every conditional rule runs and 255 is tested as an accepted upper
        // bound.
        p.Eth_Conn_Enable_DNS = p.OPC_UA_Client_EN_GAT = true;
        p.*rule.octet = "255";
        EXPECT_FALSE(Controllo_Dati(p, strings)) << rule.string_number << ": 255 passes";

        // This octet and every later one out of range: this rule's message is the one shown.
        for (std::size_t later = i; later < std::size(rules); ++later) p.*rules[later].octet = "256";
        // Rules before i keep passing defaults and every rule from i on fails, so the result names
        // rule i only if it runs before all later ones.
        const Check_Result result = Controllo_Dati(p, strings);
        ASSERT_TRUE(result) << rule.string_number;
        EXPECT_EQ(result->string_number, rule.string_number);
        // Compared with the literal text rather than the table, so a changed English entry fails
        // here.
        EXPECT_EQ(result->message, rule.message) << rule.string_number;

        // Rules with a null condition always run and have no off case.
        if (rule.condition) {
            TPar_Gen off;
            // The other flag stays on, so only this rule's own flag can be what skips it.
            off.Eth_Conn_Enable_DNS = off.OPC_UA_Client_EN_GAT = true;
            off.*rule.condition = false;
            off.*rule.octet = "256";
            EXPECT_FALSE(Controllo_Dati(off, strings)) << rule.string_number << ": not checked while its flag is off";
        }
    }
}

TEST_F(Controllo_Dati_Test, MessageFollowsTheLanguage)
{
    // Replaces entry 806 in the fixture table; the result must carry the replaced text, so the
    // message is looked up in the table passed.
    strings.Set(806, "Errore indirizzo IP 1");
    TPar_Gen p;
    p.OPC_UA_Client_IP1 = "256";
    const Check_Result result = Controllo_Dati(p, strings);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "Errore indirizzo IP 1");

    // A freshly loaded table still gives English, so each call uses only its own table argument.
    lang::String_Table english;
    english.Load_English_Table();
    EXPECT_EQ(Controllo_Dati(p, english)->message, "Error OPC UA Client!! IP Address 1 must be between 0 and 255");
}

}  // namespace
}  // namespace lantrov::params
