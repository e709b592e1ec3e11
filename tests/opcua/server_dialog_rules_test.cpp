#include "opcua/server_dialog_rules.h"

#include <gtest/gtest.h>

namespace lantrov::opcua {
namespace {

constexpr int H = Hidden_Row;

TEST(Server_Dialog_Rules, EachAuthorizationShowsItsRowsAndFitsTheHeight)
{
    struct Layout_Case {
        int auth;
        std::array<int, Server_Rows> top;  // user, pass, certificate, key, sec type, policy, mnemonic
        int client_height;
    };
    const Layout_Case cases[] = {
        {0, {H, H, H, H, 168, 200, 232}, 308},
        {1, {168, 200, H, H, 232, 264, 296}, 372},
        {2, {H, H, 168, 268, 368, 400, 432}, 508},
    };
    for (const Layout_Case& c : cases) {
        const std::optional<TServer_Fields_Layout> layout = Fields_Layout(c.auth);
        ASSERT_TRUE(layout) << c.auth;
        EXPECT_EQ(layout->top, c.top) << c.auth;
        EXPECT_EQ(layout->client_height, c.client_height) << c.auth;
    }
    EXPECT_FALSE(Fields_Layout(-1)) << "no entry selected: nothing moves";
    EXPECT_FALSE(Fields_Layout(3));
}

TEST(Server_Dialog_Rules, SecurityNoneLocksThePolicyToNoneOtherTypesKeepIt)
{
    struct Policy_Case {
        int sec_type;
        int sec_policy;
        TPolicy_State expected;
    };
    const Policy_Case cases[] = {
        {0, 3, {0, false}}, {0, 0, {0, false}}, {0, -1, {0, false}},
        {1, 3, {3, true}},  {2, 5, {5, true}},  {1, 0, {0, true}},
        {-1, 2, {2, true}},  // no type selected counts as not "None"
    };
    for (const Policy_Case& c : cases) {
        EXPECT_EQ(Policy_For(c.sec_type, c.sec_policy), c.expected) << c.sec_type << " " << c.sec_policy;
    }
}

TEST(Server_Dialog_Rules, TheCheckAsksForTheAddressAndTheCredentialsOfTheAuthorization)
{
    lang::String_Table strings;
    strings.Load_English_Table();
    TServer_Dialog_Values complete;
    complete.ServerAddress = "opc.tcp://10.0.0.5:4840";
    complete.UserName = "operator";
    complete.Password = "secret";
    complete.Certificate = "-----BEGIN CERTIFICATE-----";
    complete.PrivateKey = "-----BEGIN PRIVATE KEY-----";
    struct Check_Case {
        const char* what;
        int auth;
        std::string TServer_Dialog_Values::*emptied;
        const char* emptied_to;
        const char* message;  // nullptr: passes
    };
    const Check_Case cases[] = {
        {"everything filled", 2, nullptr, "", nullptr},
        {"no address", 0, &TServer_Dialog_Values::ServerAddress, "", "Error!! The Server Address cannot be empty"},
        {"address of blanks and a tab", 1, &TServer_Dialog_Values::ServerAddress, "  \t ",
         "Error!! The Server Address cannot be empty"},
        {"anonymous needs no user", 0, &TServer_Dialog_Values::UserName, "", nullptr},
        {"no user", 1, &TServer_Dialog_Values::UserName, " ", "Error!! The Username cannot be empty"},
        {"no password", 1, &TServer_Dialog_Values::Password, "", "Error!! The Password cannot be empty"},
        {"a password of one blank", 1, &TServer_Dialog_Values::Password, " ", "Error!! The Password cannot be empty"},
        {"user and password need no certificate", 1, &TServer_Dialog_Values::Certificate, "", nullptr},
        {"no certificate", 2, &TServer_Dialog_Values::Certificate, "\n\n", "Error!! The Certificate cannot be empty"},
        {"no private key", 2, &TServer_Dialog_Values::PrivateKey, "", "Error!! The Private Key cannot be empty"},
        {"a certificate needs no password", 2, &TServer_Dialog_Values::Password, "", nullptr},
        {"no authorization selected needs no credentials", -1, &TServer_Dialog_Values::UserName, "", nullptr},
    };
    for (const Check_Case& c : cases) {
        TServer_Dialog_Values values = complete;
        values.Auth = c.auth;
        if (c.emptied) values.*c.emptied = c.emptied_to;
        const Check_Result result = Controlla_Dati(values, strings);
        if (c.message) {
            ASSERT_TRUE(result) << c.what;
            EXPECT_EQ(result->message, c.message) << c.what;
        } else {
            EXPECT_FALSE(result) << c.what << ": " << result->message;
        }
    }
}

TEST(Server_Dialog_Rules, TheFirstBrokenRuleWins)
{
    lang::String_Table strings;
    strings.Load_English_Table();
    TServer_Dialog_Values values;
    values.Auth = 1;
    ASSERT_TRUE(Controlla_Dati(values, strings));
    EXPECT_EQ(Controlla_Dati(values, strings)->string_number, 1428) << "the address before the user";
    values.ServerAddress = "opc.tcp://a";
    values.Auth = 2;
    ASSERT_TRUE(Controlla_Dati(values, strings));
    EXPECT_EQ(Controlla_Dati(values, strings)->string_number, 1431) << "the certificate before the key";
}

TEST(Server_Dialog_Rules, AServerGoesIntoTheDialogByCodesAndComesBackByNames)
{
    TOPC_UA_Server server;
    server.Enable = true;
    server.ServerAddress = "opc.tcp://plc:4840";
    server.Authorization = "Username and Password";
    server.UserName = "op";
    server.Password = " pw ";
    server.Certificate = "C\nD";
    server.PrivateKey = "K";
    server.SecurityType = "Sign";
    server.SecurityPolicy = "Basic 256 SHA 256";
    server.Mnemonic = "Line 1";
    server.Var_List_R.resize(2);

    const TServer_Dialog_Values values = Values_Of(server);
    EXPECT_EQ(values, (TServer_Dialog_Values{true, "opc.tcp://plc:4840", 1, "op", " pw ", "C\nD", "K", 1, 3, "Line 1"}));

    TOPC_UA_Server written = server;
    written.ServerAddress = "changed";
    Store_Values(values, written);
    EXPECT_EQ(written, server) << "every value back, the variable lists untouched";

    // Names without a code select each list's last entry, which is written back by name.
    TOPC_UA_Server odd;
    odd.Authorization = "anonymous";
    odd.SecurityType = "";
    odd.SecurityPolicy = "Basic256";
    const TServer_Dialog_Values fallback = Values_Of(odd);
    EXPECT_EQ(fallback.Auth, 2);
    EXPECT_EQ(fallback.Sec_Type, 2);
    EXPECT_EQ(fallback.Sec_Policy, 5);
    Store_Values(fallback, odd);
    EXPECT_EQ(odd.Authorization, "Certificate");
    EXPECT_EQ(odd.SecurityType, "Sign and Encrypt");
    EXPECT_EQ(odd.SecurityPolicy, "AES 256 SHA 256 RSA PSS");
}

TEST(Server_Dialog_Rules, ATextLeftAsShownComesBackAsGiven)
{
    TServer_Dialog_Values given;
    given.Certificate = "A\r\nB\r\n";
    given.PrivateKey = "K\r\n";
    TServer_Dialog_Values shown = given;
    shown.Certificate = "A\nB\n";
    shown.PrivateKey = "K\n";
    TServer_Dialog_Values read = shown;
    read.PrivateKey = "K2\n";
    read.Auth = 2;
    read.Mnemonic = "typed";

    TServer_Dialog_Values expected = read;
    expected.Certificate = "A\r\nB\r\n";
    EXPECT_EQ(Untouched_As_Given(given, shown, read), expected) << "an edited text is taken as read";
}

TEST(Server_Dialog_Rules, ANewServerStartsEnabledAnonymousWithoutSecurity)
{
    TOPC_UA_Server server;
    Store_Values(TServer_Dialog_Values{}, server);
    EXPECT_TRUE(server.Enable);
    EXPECT_EQ(server.Authorization, "Anonymous");
    EXPECT_EQ(server.SecurityType, "None");
    EXPECT_EQ(server.SecurityPolicy, "None");
}

}  // namespace
}  // namespace lantrov::opcua
