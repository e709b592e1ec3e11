#include "opcua/server_dialog.h"

#include "support/find_control.h"
#include "support/scripted_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lantrov::opcua {
namespace {

class TFOPC_UA_Add_Server_Test : public ::testing::Test {
protected:
    TFOPC_UA_Add_Server_Test()
    {
        strings.Load_English_Table();
        dialog = std::make_unique<TFOPC_UA_Add_Server>(strings);
    }

    template <class Control = QLineEdit>
    Control* Find(const char* name) const
    {
        return test::Find<Control>(dialog.get(), name);
    }

    // Shows the dialog in `mode` without blocking, as the modal showing would.
    void Open(int mode)
    {
        dialog->FormType = mode;
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
    }

    void Choose(const char* list, int index) { Find<QComboBox>(list)->setCurrentIndex(index); }
    void Press(const char* button) { QTest::mouseClick(Find<ui::Picture_Button>(button), Qt::LeftButton); }
    QPlainTextEdit* Text_Box(const char* name) const { return Find<QPlainTextEdit>(name); }

    // Runs `user` once the modal dialog is up; it must end the showing.
    static void When_Shown(std::function<void()> user) { QTimer::singleShot(0, std::move(user)); }

    lang::String_Table strings;
    test::Scripted_Boxes boxes;
    std::unique_ptr<TFOPC_UA_Add_Server> dialog;
};

TEST_F(TFOPC_UA_Add_Server_Test, ControlsAreNamedForTheirUsersAndListsOfferOnlyTheirEntries)
{
    struct Named_Control {
        const char* name;
        const char* accessible;
        const char* hint;
    };
    const Named_Control controls[] = {
        {"CB_OPC_UA_Server_Enable", "Enable OPC UA Server", "Enable/Disable OPC UA Server"},
        {"E_Server_Add", "Server Address", "Insert the URL of OPC UA Server"},
        {"CB_Auth", "Authorization", "Select the Authorization of OPC UA Server"},
        {"E_User", "Username", "Insert the Username of OPC UA Server"},
        {"E_Pass", "Password", "Insert the Password of OPC UA Server"},
        {"RE_Certificate", "Certificate", "Insert the Certificate of OPC UA Server"},
        {"RE_Priv_Key", "Private Key", "Insert the Private Key of OPC UA Server"},
        {"CB_Sec_Type", "Security Type", "Select the Security Type of OPC UA Server"},
        {"CB_Sec_Policy", "Security Policy", "Select the Security Policy of OPC UA Server"},
        {"E_Mnemonic", "Mnemonic", "Insert the Mnemonic of OPC UA Server"},
        {"Btn_OK", "OK", "Confirm and Save the OPC UA Server"},
        {"Btn_Cancel", "Cancel", "Exit and Discard the current OPC UA Server"},
    };
    for (const Named_Control& c : controls) {
        QWidget* control = Find<QWidget>(c.name);
        EXPECT_EQ(control->accessibleName(), c.accessible) << c.name;
        EXPECT_EQ(control->toolTip(), c.hint) << c.name;
    }
    for (const char* label : {"L_Server_Add", "L_Auth", "L_User", "L_Pass", "L_Certificate", "L_Priv_Key",
                              "L_Sec_Type", "L_Sec_Policy", "L_Mnemonic", "L_SW_Code", "L_SW_Desc"}) {
        EXPECT_EQ(Find<QLabel>(label)->textFormat(), Qt::PlainText) << label;
    }
    EXPECT_EQ(Find("E_Pass")->echoMode(), QLineEdit::Password);

    struct List_Entries {
        const char* name;
        QStringList entries;
    };
    const List_Entries lists[] = {
        {"CB_Auth", {"Anonymous", "Username and Password", "Certificate"}},
        {"CB_Sec_Type", {"None", "Sign", "Sign and Encrypt"}},
        {"CB_Sec_Policy",
         {"None", "Basic 128 RSA 15", "Basic 256", "Basic 256 SHA 256", "AES 128 SHA 256 RSA OAEP",
          "AES 256 SHA 256 RSA PSS"}},
    };
    for (const List_Entries& l : lists) {
        auto* list = Find<QComboBox>(l.name);
        QStringList shown;
        for (int k = 0; k < list->count(); ++k) shown << list->itemText(k);
        EXPECT_EQ(shown, l.entries) << l.name;
        EXPECT_FALSE(list->isEditable()) << l.name << " takes no typed text";
    }
}

TEST_F(TFOPC_UA_Add_Server_Test, AddingStartsEnabledAnonymousWithoutSecurityAndClearsTheLastServer)
{
    TServer_Dialog_Values earlier{.Enable = false, .ServerAddress = "opc.tcp://old", .Auth = 2, .UserName = "u",
                                  .Password = "p", .Certificate = "C", .PrivateKey = "K", .Sec_Type = 1,
                                  .Sec_Policy = 4, .Mnemonic = "M"};
    dialog->Put_Values(earlier);
    Open(Add_Mode);
    EXPECT_EQ(dialog->windowTitle(), "Add OPC UA Server");
    EXPECT_EQ(Find<QLabel>("L_SW_Desc")->text(), "Add OPC UA Server");
    EXPECT_EQ(dialog->Values(), TServer_Dialog_Values{});
    EXPECT_TRUE(Find<QCheckBox>("CB_OPC_UA_Server_Enable")->isChecked());
    EXPECT_EQ(Find<QComboBox>("CB_Sec_Policy")->currentText(), "None");
    EXPECT_FALSE(Find<QComboBox>("CB_Sec_Policy")->isEnabled());
    EXPECT_EQ(dialog->size(), QSize(407, 308));
}

TEST_F(TFOPC_UA_Add_Server_Test, EachAuthorizationShowsItsRowsAndHiddenCredentialsAreKept)
{
    struct Layout_Case {
        int auth;
        int height;
        bool user_rows;
        bool certificate_rows;
        const char* first_below;  // the field right under the authorization list
    };
    const Layout_Case cases[] = {
        {2, 508, false, true, "RE_Certificate"},
        {1, 372, true, false, "E_User"},
        {0, 308, false, false, "CB_Sec_Type"},
    };
    Open(Add_Mode);
    Find("E_User")->setText("operator");
    Find("E_Pass")->setText("secret");
    Text_Box("RE_Certificate")->setPlainText("CERT");
    Text_Box("RE_Priv_Key")->setPlainText("KEY");
    for (const Layout_Case& c : cases) {
        Choose("CB_Auth", c.auth);
        EXPECT_EQ(dialog->size(), QSize(407, c.height)) << c.auth;
        for (const char* name : {"E_User", "L_User", "E_Pass", "L_Pass"}) {
            EXPECT_EQ(Find<QWidget>(name)->isVisible(), c.user_rows) << c.auth << " " << name;
        }
        for (const char* name : {"RE_Certificate", "L_Certificate", "RE_Priv_Key", "L_Priv_Key"}) {
            EXPECT_EQ(Find<QWidget>(name)->isVisible(), c.certificate_rows) << c.auth << " " << name;
        }
        EXPECT_EQ(Find<QWidget>(c.first_below)->y(), 168) << c.auth;
        EXPECT_EQ(Find<QLabel>("L_Mnemonic")->y(), Find<QWidget>("E_Mnemonic")->y() + 3) << c.auth;
        const auto* band = Find<QWidget>("P_Button");
        EXPECT_EQ(band->y() + band->height(), c.height) << c.auth;
    }
    Find("E_Server_Add")->setText("opc.tcp://plc:4840");
    Press("Btn_OK");
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const TServer_Dialog_Values values = dialog->Values();
    EXPECT_EQ(values.Auth, 0);
    EXPECT_EQ(values.UserName, "operator");
    EXPECT_EQ(values.Password, "secret");
    EXPECT_EQ(values.Certificate, "CERT");
    EXPECT_EQ(values.PrivateKey, "KEY");
}

TEST_F(TFOPC_UA_Add_Server_Test, SecurityNoneForcesThePolicyOthersUnlockIt)
{
    Open(Add_Mode);
    auto* policy = Find<QComboBox>("CB_Sec_Policy");
    Choose("CB_Sec_Type", 1);
    EXPECT_TRUE(policy->isEnabled());
    Choose("CB_Sec_Policy", 3);
    Choose("CB_Sec_Type", 2);
    EXPECT_EQ(policy->currentIndex(), 3) << "another type keeps the choice";
    Choose("CB_Sec_Type", 0);
    EXPECT_EQ(policy->currentText(), "None");
    EXPECT_FALSE(policy->isEnabled());
}

TEST_F(TFOPC_UA_Add_Server_Test, ARefusedOKShowsTheFirstBrokenRuleAndKeepsWhatWasTyped)
{
    struct Refusal {
        int auth;
        const char* address;
        const char* user;
        const char* message;
    };
    const Refusal cases[] = {
        {0, "   ", "", "Error!! The Server Address cannot be empty"},
        {1, "opc.tcp://plc", "operator", "Error!! The Password cannot be empty"},
        {2, "opc.tcp://plc", "", "Error!! The Certificate cannot be empty"},
    };
    for (const Refusal& c : cases) {
        Open(Add_Mode);
        Choose("CB_Auth", c.auth);
        Find("E_Server_Add")->setText(c.address);
        Find("E_User")->setText(c.user);
        boxes.shown.clear();
        Press("Btn_OK");
        ASSERT_EQ(boxes.shown.size(), 1u) << c.message;
        EXPECT_EQ(boxes.shown[0].kind, test::Scripted_Boxes::Shown::Error);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_TRUE(dialog->isVisible()) << c.message;
        EXPECT_EQ(Find("E_User")->text(), c.user);
        EXPECT_EQ(Find("E_Server_Add")->text(), c.address);
        dialog->hide();
    }
}

TEST_F(TFOPC_UA_Add_Server_Test, AddGivesANewServerCancelGivesNone)
{
    When_Shown([this] {
        Find("E_Server_Add")->setText("opc.tcp://10.0.0.5:4840");
        Choose("CB_Auth", 1);
        Find("E_User")->setText("operator");
        Find("E_Pass")->setText("secret");
        Choose("CB_Sec_Type", 2);
        Choose("CB_Sec_Policy", 4);
        Find("E_Mnemonic")->setText("Press 3");
        Find<QCheckBox>("CB_OPC_UA_Server_Enable")->setChecked(false);
        Press("Btn_OK");
    });
    const std::optional<TOPC_UA_Server> added = dialog->Show_Add();
    ASSERT_TRUE(added);
    TOPC_UA_Server expected;
    expected.Enable = false;
    expected.ServerAddress = "opc.tcp://10.0.0.5:4840";
    expected.Authorization = "Username and Password";
    expected.UserName = "operator";
    expected.Password = "secret";
    expected.SecurityType = "Sign and Encrypt";
    expected.SecurityPolicy = "AES 128 SHA 256 RSA OAEP";
    expected.Mnemonic = "Press 3";
    EXPECT_EQ(*added, expected);

    When_Shown([this] {
        EXPECT_EQ(Find("E_Server_Add")->text(), "") << "a new server starts from empty fields";
        Find("E_Server_Add")->setText("opc.tcp://other");
        Press("Btn_Cancel");
    });
    EXPECT_FALSE(dialog->Show_Add());
}

TEST_F(TFOPC_UA_Add_Server_Test, ModifyEditsTheGivenServerAndCancelLeavesItAlone)
{
    TOPC_UA_Server server;
    server.Enable = true;
    server.ServerAddress = "opc.tcp://plc:4840";
    server.Authorization = "Certificate";
    server.Certificate = "-----BEGIN CERTIFICATE-----\r\nMIIB\r\n-----END CERTIFICATE-----\r\n";
    server.PrivateKey = "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----";
    server.SecurityType = "Sign";
    server.SecurityPolicy = "Basic 256";
    server.Mnemonic = "Boiler";
    server.Var_List_R.resize(3);
    server.Var_List_W.resize(1);
    const TOPC_UA_Server original = server;

    When_Shown([this] {
        EXPECT_EQ(dialog->windowTitle(), "Modify OPC UA Server");
        EXPECT_EQ(Find<QLabel>("L_SW_Desc")->text(), "Modify OPC UA Server");
        EXPECT_EQ(dialog->height(), 508);
        EXPECT_EQ(Find<QComboBox>("CB_Sec_Policy")->currentText(), "Basic 256");
        Find("E_Mnemonic")->setText("changed");
        Choose("CB_Auth", 0);
        Press("Btn_Cancel");
    });
    EXPECT_FALSE(dialog->Show_Modify(server));
    EXPECT_EQ(server, original);

    When_Shown([this] {
        EXPECT_EQ(Find("E_Mnemonic")->text(), "Boiler") << "each showing starts from the server";
        Press("Btn_OK");
    });
    ASSERT_TRUE(dialog->Show_Modify(server));
    EXPECT_EQ(server, original) << "confirmed unchanged, with the certificate's line breaks";

    When_Shown([this] {
        Find("E_Mnemonic")->setText("Boiler 2");
        Choose("CB_Sec_Type", 0);
        Press("Btn_OK");
    });
    ASSERT_TRUE(dialog->Show_Modify(server));
    EXPECT_EQ(server.Mnemonic, "Boiler 2");
    EXPECT_EQ(server.SecurityType, "None");
    EXPECT_EQ(server.SecurityPolicy, "None");
    EXPECT_EQ(server.Certificate, original.Certificate);
    EXPECT_EQ(server.Var_List_R.size(), 3u);
    EXPECT_EQ(server.Var_List_W.size(), 1u);
}

TEST_F(TFOPC_UA_Add_Server_Test, ModifyingAServerWithoutSecurityShowsAndStoresPolicyNone)
{
    TOPC_UA_Server server;
    server.ServerAddress = "opc.tcp://plc:4840";
    server.Authorization = "Anonymous";
    server.SecurityType = "None";
    server.SecurityPolicy = "Basic 256 SHA 256";
    When_Shown([this] {
        EXPECT_EQ(Find<QComboBox>("CB_Sec_Policy")->currentText(), "None");
        EXPECT_FALSE(Find<QComboBox>("CB_Sec_Policy")->isEnabled());
        Press("Btn_OK");
    });
    ASSERT_TRUE(dialog->Show_Modify(server));
    EXPECT_EQ(server.SecurityPolicy, "None");
}

}  // namespace
}  // namespace lantrov::opcua
