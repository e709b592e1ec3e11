#pragma once

#include "app/workspace.h"
#include "lang/string_table.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTabWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lantrov::app {

// The options dialog: the program's language, internet access and the
// automatic version check, and the two table conveniences. OK writes the
// settings fields of the workspace; the caller then saves them and sets its
// update timer from them.
class TFSoftOptions : public QDialog {
public:
    // `change_language` re-applies the texts of every window (this one
    // included); `check_version` asks the update server whether a newer
    // version exists.
    TFSoftOptions(TWorkspace& workspace, lang::String_Table& strings, std::function<void()> change_language,
                  std::function<bool()> check_version, QWidget* parent = nullptr);

    void Set_Lang();

    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int num_page);
    void Btn_NextClick(QObject* sender);
    // `slot` from 1 to 6: its picture or its name was clicked.
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_OKClick();
    void Cancel();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& link);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Show_Page_Texts();
    void Show_Slot(int slot, const std::string& file_name);

    TWorkspace& workspace_;
    lang::String_Table& strings_;
    std::function<void()> change_language_;
    std::function<bool()> check_version_;

    std::vector<std::string> SL_Languages;  // file names with ".lng", sorted
    int Show_Page = 1;
    std::string Language_In_Use;

    ui::Title_Panel* P_Title;
    QTabWidget* PC_Options;

    QWidget* TS_Language;
    QLabel* L_Sel_Lang;
    QLabel* L_Page_Lang;
    ui::Picture_Button* Btn_Prev;
    ui::Picture_Button* Btn_Next;
    std::array<QLabel*, 6> I_L{};  // flags, 48 x 48
    std::array<QLabel*, 6> L_L{};  // names

    QWidget* TS_Con_Options;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    ui::Picture_Button* Btn_Check_Update;
    ui::Link_Label* LL_Check_Update;

    QWidget* TS_Soft_Settings;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;

    ui::Button_Panel* P_Button;
    ui::Picture_Button* Btn_OK;
    ui::Picture_Button* Btn_Cancel;
};

}  // namespace lantrov::app
