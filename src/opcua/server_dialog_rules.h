#pragma once

#include "common/check_result.h"
#include "lang/string_table.h"
#include "opcua/opcua_server.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace lantrov::opcua {

// The rules of the server dialog TFOPC_UA_Add_Server, without the window:
// what it holds, which rows each authorization shows and where, how the
// security type governs the policy, and the check on OK.

// The number of entries of the dialog's three lists; entry k is the name of code k.
inline constexpr int Auth_Entries = 3;
inline constexpr int Sec_Type_Entries = 3;
inline constexpr int Sec_Policy_Entries = 6;

// The dialog's modes (FormType): any value other than Modify_Mode adds.
inline constexpr int Add_Mode = 1;
inline constexpr int Modify_Mode = 2;

// What the dialog's controls hold. The three lists are held by item index,
// which is the code of the entry shown; -1 when no entry is selected. Texts
// are kept as typed, untrimmed.
struct TServer_Dialog_Values {
    bool Enable = true;
    std::string ServerAddress;
    int Auth = 0;
    std::string UserName;
    std::string Password;
    std::string Certificate;
    std::string PrivateKey;
    int Sec_Type = 0;
    int Sec_Policy = 0;
    std::string Mnemonic;

    bool operator==(const TServer_Dialog_Values&) const = default;
};

// The values a server shows when it is modified: its names turned into
// list indexes (a name without a code selects the fallback entry).
TServer_Dialog_Values Values_Of(const TOPC_UA_Server& server);

// Writes the ten values of a confirmed dialog into `server`, the indexes
// turned into names; its variable lists are left alone.
void Store_Values(const TServer_Dialog_Values& values, TOPC_UA_Server& server);

// The values read back from the controls, where a text the controls could not
// show as given (another system's line breaks in a certificate, say) comes back
// as `given` while it still reads as it did when it was put there (`shown`).
TServer_Dialog_Values Untouched_As_Given(const TServer_Dialog_Values& given, const TServer_Dialog_Values& shown,
                                         TServer_Dialog_Values read);

// The rows below the authorization list, top to bottom.
enum Server_Row : std::size_t {
    Row_User,
    Row_Pass,
    Row_Certificate,
    Row_Priv_Key,
    Row_Sec_Type,
    Row_Sec_Policy,
    Row_Mnemonic,
    Server_Rows
};

inline constexpr int Hidden_Row = -1;
// Pixel sizes the layout is computed from.
inline constexpr int Server_Field_Height = 21;
inline constexpr int Server_Text_Box_Height = 89;  // certificate and private key
inline constexpr int Server_Button_Band_Height = 40;

// Where an authorization puts the rows: the top of each row's field in
// pixels from the top of the client area, or Hidden_Row, and the client
// height that fits them above the button band.
struct TServer_Fields_Layout {
    std::array<int, Server_Rows> top;
    int client_height;

    bool Shown(Server_Row row) const { return top[row] != Hidden_Row; }
};

// The layout of the authorization with item index `auth`; none when no
// entry is selected (or the index is outside the list): nothing moves then.
std::optional<TServer_Fields_Layout> Fields_Layout(int auth);

// What the security policy list shows and whether the user may change it.
struct TPolicy_State {
    int index;
    bool enabled;

    bool operator==(const TPolicy_State&) const = default;
};

// Security type "None" (index 0) sets the policy to "None" and locks it;
// any other type unlocks it and keeps the choice.
TPolicy_State Policy_For(int sec_type, int sec_policy);

// The check on OK: an address, and the credentials the authorization needs.
// A text counts as empty when nothing is left once blanks are trimmed from
// both ends. Gives the first broken rule with its message from `strings`.
Check_Result Controlla_Dati(const TServer_Dialog_Values& values, const lang::String_Table& strings);

}  // namespace lantrov::opcua
