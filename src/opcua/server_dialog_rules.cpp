#include "opcua/server_dialog_rules.h"

#include "common/text.h"
#include "lang/string_numbers.h"
#include "opcua/enumerations.h"

namespace lantrov::opcua {

namespace str = lang::str::server_dialog;

namespace {


// The rows of each authorization, in code order; the rows above them (enable,
// address, authorization) never move.
constexpr int H = Hidden_Row;
constexpr std::array<int, Server_Rows> Row_Tops[Auth_Entries] = {
    //  user  pass  certificate  key  sec type  policy  mnemonic
    {H, H, H, H, 168, 200, 232},      // Anonymous
    {168, 200, H, H, 232, 264, 296},  // Username and Password
    {H, H, 168, 268, 368, 400, 432},  // Certificate
};
constexpr int Bottom_Margin = 15;

bool Empty(const std::string& text)
{
    return Trim(text).empty();
}

Check_Result Failure(int number, const lang::String_Table& strings)
{
    return Check_Failure{number, strings[number]};
}

}  // namespace

TServer_Dialog_Values Values_Of(const TOPC_UA_Server& server)
{
    return {
        .Enable = server.Enable,
        .ServerAddress = server.ServerAddress,
        .Auth = Auth_Code(server.Authorization),
        .UserName = server.UserName,
        .Password = server.Password,
        .Certificate = server.Certificate,
        .PrivateKey = server.PrivateKey,
        .Sec_Type = Sec_Type_Code(server.SecurityType),
        .Sec_Policy = Sec_Policy_Code(server.SecurityPolicy),
        .Mnemonic = server.Mnemonic,
    };
}

void Store_Values(const TServer_Dialog_Values& values, TOPC_UA_Server& server)
{
    server.Enable = values.Enable;
    server.ServerAddress = values.ServerAddress;
    server.Authorization = Auth_Name(values.Auth);
    server.UserName = values.UserName;
    server.Password = values.Password;
    server.Certificate = values.Certificate;
    server.PrivateKey = values.PrivateKey;
    server.SecurityType = Sec_Type_Name(values.Sec_Type);
    server.SecurityPolicy = Sec_Policy_Name(values.Sec_Policy);
    server.Mnemonic = values.Mnemonic;
}

TServer_Dialog_Values Untouched_As_Given(const TServer_Dialog_Values& given, const TServer_Dialog_Values& shown,
                                         TServer_Dialog_Values read)
{
    using V = TServer_Dialog_Values;
    for (std::string V::*text : {&V::ServerAddress, &V::UserName, &V::Password, &V::Certificate, &V::PrivateKey,
                                 &V::Mnemonic}) {
        if (read.*text == shown.*text) read.*text = given.*text;
    }
    return read;
}

std::optional<TServer_Fields_Layout> Fields_Layout(int auth)
{
    if (auth < 0 || auth >= Auth_Entries) return std::nullopt;
    const std::array<int, Server_Rows>& top = Row_Tops[auth];
    return TServer_Fields_Layout{
        .top = top,
        .client_height = Server_Button_Band_Height + top[Row_Mnemonic] + Server_Field_Height + Bottom_Margin,
    };
}

TPolicy_State Policy_For(int sec_type, int sec_policy)
{
    if (sec_type == Sec_Type_None) return {Sec_Policy_None, false};
    return {sec_policy, true};
}

Check_Result Controlla_Dati(const TServer_Dialog_Values& values, const lang::String_Table& strings)
{
    if (Empty(values.ServerAddress)) return Failure(str::Address_Empty, strings);
    if (values.Auth == Auth_Username_Password) {
        if (Empty(values.UserName)) return Failure(str::Username_Empty, strings);
        if (Empty(values.Password)) return Failure(str::Password_Empty, strings);
    }
    if (values.Auth == Auth_Certificate) {
        if (Empty(values.Certificate)) return Failure(str::Certificate_Empty, strings);
        if (Empty(values.PrivateKey)) return Failure(str::Private_Key_Empty, strings);
    }
    return std::nullopt;
}

}  // namespace lantrov::opcua
