#pragma once

#include "lang/string_table.h"
#include "opcua/opcua_server.h"
#include "opcua/server_dialog_rules.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>

namespace lantrov::opcua {

// The server dialog: one OPC UA server's address, logon, security and
// description, added or modified from the client access editor. It shows only
// the credentials the chosen authorization needs and fits its height to them;
// hidden credentials keep their text. Created once and shown again and again.
class TFOPC_UA_Add_Server : public QDialog {
public:
    explicit TFOPC_UA_Add_Server(const lang::String_Table& strings, QWidget* parent = nullptr);

    // Add mode: shows the dialog with cleared fields; gives the new server
    // (empty variable lists) on OK, nothing on Cancel.
    std::optional<TOPC_UA_Server> Show_Add();
    // Modify mode: shows `server`'s values; on OK writes the ten values back
    // into it (its variable lists untouched) and gives true. Cancel leaves it as it was.
    bool Show_Modify(TOPC_UA_Server& server);

    // The mode of the next showing: Add_Mode (clears the fields) or Modify_Mode
    // (shows what Put_Values put there).
    int FormType = Add_Mode;
    void Put_Values(const TServer_Dialog_Values& values);
    // What the controls hold; a text the user left alone comes back exactly as it was put.
    TServer_Dialog_Values Values() const;

    void Set_Lang();
    void FormShow();
    // Shows and places the rows the chosen authorization needs and fits the height.
    void Change_Fields();
    // Applies the security type's rule to the policy list.
    void Check_Authorization();
    void Btn_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ui::Title_Panel* P_Title;
    QCheckBox* CB_OPC_UA_Server_Enable;
    QLabel* L_Server_Add;
    QLineEdit* E_Server_Add;
    QLabel* L_Auth;
    QComboBox* CB_Auth;
    QLabel* L_User;
    QLineEdit* E_User;
    QLabel* L_Pass;
    QLineEdit* E_Pass;
    QLabel* L_Certificate;
    QPlainTextEdit* RE_Certificate;
    QLabel* L_Priv_Key;
    QPlainTextEdit* RE_Priv_Key;
    QLabel* L_Sec_Type;
    QComboBox* CB_Sec_Type;
    QLabel* L_Sec_Policy;
    QComboBox* CB_Sec_Policy;
    QLabel* L_Mnemonic;
    QLineEdit* E_Mnemonic;
    ui::Button_Panel* P_Button;

    // The label and the field of each movable row, by Server_Row.
    QLabel* Row_Label(Server_Row row) const;
    QWidget* Row_Field(Server_Row row) const;
    void Show_Mode_Texts();
    TServer_Dialog_Values Read_Controls() const;

    const lang::String_Table& strings_;
    // The values last put into the controls, and how the controls read right after.
    TServer_Dialog_Values given_;
    TServer_Dialog_Values shown_;
};

}  // namespace lantrov::opcua
