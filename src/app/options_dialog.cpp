#include "app/options_dialog.h"

#include "app/language_list.h"
#include "app/web_links.h"
#include "lang/load_language.h"
#include "lang/string_numbers.h"
#include "ui/desktop.h"
#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QApplication>
#include <QBitmap>
#include <QCollator>
#include <QImage>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace lantrov::app {

namespace {

namespace texts = lang::str::soft_options;

constexpr int Flag_Size = 48;
constexpr QPoint Flag_Places[] = {{24, 40}, {26, 94}, {24, 148}, {254, 40}, {254, 94}, {254, 148}};
constexpr QPoint Name_Places[] = {{80, 56}, {80, 110}, {80, 164}, {310, 56}, {310, 110}, {310, 164}};

// A flag as Windows draws a transparent bitmap: the colour of its bottom-left
// pixel is see-through. A file Qt cannot read gives a null picture.
QPixmap Load_Flag(const std::string& path)
{
    const QImage image(QString::fromStdString(path));
    if (image.isNull()) return {};
    QPixmap flag = QPixmap::fromImage(image);
    flag.setMask(flag.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    return flag;
}

QCheckBox* Make_Check_Box(QWidget* parent, const char* name, int left, int top)
{
    auto* box = ui::Named(name, new QCheckBox(parent));
    box->move(left, top);
    return box;
}

}  // namespace

TFSoftOptions::TFSoftOptions(TWorkspace& workspace, lang::String_Table& strings,
                             std::function<void()> change_language, std::function<bool()> check_version,
                             QWidget* parent)
    : QDialog(parent),
      workspace_(workspace),
      strings_(strings),
      change_language_(std::move(change_language)),
      check_version_(std::move(check_version))
{
    setObjectName("TFSoftOptions");
    setFixedSize(509, 373);

    P_Title = new ui::Title_Panel(this);
    PC_Options = ui::Named("PC_Options", new QTabWidget(this));
    P_Button = new ui::Button_Panel(this, 16, 134);
    Btn_OK = P_Button->Btn_OK;
    Btn_Cancel = P_Button->Btn_Cancel;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(P_Title);
    layout->addWidget(PC_Options, 1);
    layout->addWidget(P_Button);

    TS_Language = ui::Named("TS_Language", new QWidget);
    PC_Options->addTab(TS_Language, QString());
    L_Sel_Lang = ui::Named("L_Sel_Lang", ui::Make_Label(TS_Language, 12, 11));
    L_Page_Lang = ui::Named("L_Page_Lang", ui::Make_Label(TS_Language, 220, 212));
    Btn_Prev = ui::Named("Btn_Prev", new ui::Picture_Button(TS_Language, ui::Picture::Previous, 12, 204, 110, 28));
    Btn_Next = ui::Named("Btn_Next", new ui::Picture_Button(TS_Language, ui::Picture::Next, 379, 205, 110, 28));
    for (int k = 0; k < 6; ++k) {
        const auto choose = [this, k] { LangClick(k + 1); };
        I_L[k] = new ui::Click_Label(TS_Language, choose);
        I_L[k]->setObjectName(QString("I_L%1").arg(k + 1));
        I_L[k]->setGeometry(QRect(Flag_Places[k], QSize(Flag_Size, Flag_Size)));
        I_L[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        L_L[k] = new ui::Click_Label(TS_Language, choose);
        L_L[k]->setObjectName(QString("L_L%1").arg(k + 1));
        L_L[k]->move(Name_Places[k]);
    }

    TS_Con_Options = ui::Named("TS_Con_Options", new QWidget);
    PC_Options->addTab(TS_Con_Options, QString());
    CB_En_Con = Make_Check_Box(TS_Con_Options, "CB_En_Con", 12, 16);
    CB_Update = Make_Check_Box(TS_Con_Options, "CB_Update", 36, 47);
    Btn_Check_Update = ui::Named("Btn_Check_Update",
                                 new ui::Picture_Button(TS_Con_Options, ui::Picture::Refresh, 36, 78, 204, 28));
    LL_Check_Update = ui::Named("LL_Check_Update", new ui::Link_Label(TS_Con_Options));
    LL_Check_Update->move(40, 120);
    LL_Check_Update->hide();

    TS_Soft_Settings = ui::Named("TS_Soft_Settings", new QWidget);
    PC_Options->addTab(TS_Soft_Settings, QString());
    CB_Soft_Set_Jump_Table = Make_Check_Box(TS_Soft_Settings, "CB_Soft_Set_Jump_Table", 12, 16);
    CB_DoubleClick_Auto_Size = Make_Check_Box(TS_Soft_Settings, "CB_DoubleClick_Auto_Size", 12, 39);

    connect(Btn_Prev, &QToolButton::clicked, this, [this] { Btn_NextClick(Btn_Prev); });
    connect(Btn_Next, &QToolButton::clicked, this, [this] { Btn_NextClick(Btn_Next); });
    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size}) {
        connect(box, &QCheckBox::toggled, this, [this] { Update_CheckBox(); });
    }
    connect(Btn_Check_Update, &QToolButton::clicked, this, [this] { Btn_Check_UpdateClick(); });
    connect(LL_Check_Update, &QLabel::linkActivated, this,
            [this](const QString& link) { LL_Check_UpdateLinkClick(link); });
    connect(Btn_OK, &QToolButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QToolButton::clicked, this, [this] { Cancel(); });

    Set_Lang();
}

void TFSoftOptions::Set_Lang()
{
    setWindowTitle(ui::Text(strings_, texts::Window_Caption));
    P_Title->L_SW_Desc->setText(ui::Text(strings_, texts::L_SW_Desc));
    P_Title->L_SW_Desc->adjustSize();
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), ui::Text(strings_, texts::TS_Language));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), ui::Text(strings_, texts::TS_Con_Options));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), ui::Text(strings_, texts::TS_Soft_Settings));
    Btn_Prev->Set_Texts(ui::Text(strings_, texts::Btn_Prev_Caption), QString());
    Btn_Next->Set_Texts(ui::Text(strings_, texts::Btn_Next_Caption), QString());
    const std::pair<QCheckBox*, int> boxes[] = {{CB_En_Con, texts::CB_En_Con},
                                                {CB_Update, texts::CB_Update},
                                                {CB_Soft_Set_Jump_Table, texts::CB_Soft_Set_Jump_Table},
                                                {CB_DoubleClick_Auto_Size, texts::CB_DoubleClick_Auto_Size}};
    for (const auto& [box, number] : boxes) {
        box->setText(ui::Text(strings_, number));
        box->adjustSize();
    }
    Btn_Check_Update->Set_Texts(ui::Text(strings_, texts::Btn_Check_Update_Caption), QString());
    Btn_OK->Set_Texts(ui::Text(strings_, texts::Btn_OK_Caption), QString());
    Btn_Cancel->Set_Texts(ui::Text(strings_, texts::Btn_Cancel_Caption), QString());
}

void TFSoftOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFSoftOptions::FormShow()
{
    Language_In_Use = workspace_.Language_Name;
    Create_Lang_List();
    Update_CheckBox();
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    // Each change of a box runs Update_CheckBox through its toggled signal.
    CB_En_Con->setChecked(workspace_.enable_internet);
    CB_Update->setChecked(workspace_.enable_update);
    CB_Soft_Set_Jump_Table->setChecked(workspace_.enable_jump_field_tables);
    CB_DoubleClick_Auto_Size->setChecked(workspace_.Double_Click_Auto_Size);
}

void TFSoftOptions::Create_Lang_List()
{
    // The user's order: the collation of the default locale, letter case
    // ignored; names equal under it keep a fixed order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto less = [&collator](const std::string& a, const std::string& b) {
        const int order = collator.compare(QString::fromStdString(a), QString::fromStdString(b));
        return order != 0 ? order < 0 : a < b;
    };
    SL_Languages = app::Create_Lang_List(workspace_.Language_Dir, less);
    Show_Page = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::Show_Page_Texts()
{
    const TLang_Page shown = Lang_Page(static_cast<int>(SL_Languages.size()), Show_Page);
    L_Sel_Lang->setText(ui::Text(strings_, texts::L_Sel_Lang) + QString::fromStdString(Language_In_Use));
    L_Sel_Lang->adjustSize();
    L_Page_Lang->setText(ui::Text(strings_, texts::L_Page_Lang_Page) + QString::number(Show_Page) +
                         ui::Text(strings_, texts::L_Page_Lang_Of) + QString::number(shown.pages));
    L_Page_Lang->adjustSize();
}

void TFSoftOptions::Update_Lang_Page(int num_page)
{
    Show_Page = num_page;
    Show_Page_Texts();
    const TLang_Page shown = Lang_Page(static_cast<int>(SL_Languages.size()), num_page);
    Btn_Prev->setVisible(shown.prev_visible);
    Btn_Next->setVisible(shown.next_visible);
    for (int slot = 1; slot <= Langs_Per_Page; ++slot) {
        if (slot <= shown.slot_count) {
            Show_Slot(slot, SL_Languages[static_cast<std::size_t>(Lang_Entry(num_page, slot))]);
        } else {
            I_L[slot - 1]->hide();
            L_L[slot - 1]->hide();
        }
    }
}

void TFSoftOptions::Show_Slot(int slot, const std::string& file_name)
{
    const std::string name = Lang_Name_Of(file_name);
    QLabel* name_label = L_L[slot - 1];
    name_label->setText(QString::fromStdString(name));
    name_label->adjustSize();
    name_label->show();

    QLabel* flag_label = I_L[slot - 1];
    const std::string path = Flag_Picture(workspace_.Language_Dir, name);
    const QPixmap flag = path.empty() ? QPixmap() : Load_Flag(path);
    flag_label->setPixmap(flag);
    flag_label->setAccessibleName(QString::fromStdString(name));
    flag_label->setVisible(!flag.isNull());
}

void TFSoftOptions::Btn_NextClick(QObject* sender)
{
    if (sender != Btn_Next && sender != Btn_Prev) return;
    const int pages = Lang_Page(static_cast<int>(SL_Languages.size()), Show_Page).pages;
    Update_Lang_Page(Step_Lang_Page(Show_Page, pages, sender == Btn_Next));
}

void TFSoftOptions::LangClick(int slot)
{
    const int entry = Lang_Entry(Show_Page, slot);
    if (slot < 1 || slot > Langs_Per_Page || entry < 0 || entry >= static_cast<int>(SL_Languages.size())) return;
    const std::string chosen = Lang_Name_Of(SL_Languages[static_cast<std::size_t>(entry)]);
    const QString question = ui::Text(strings_, texts::Change_Language_From) + QString::fromStdString(Language_In_Use) +
                             ui::Text(strings_, texts::Change_Language_To) + QString::fromStdString(chosen) +
                             ui::Text(strings_, texts::Change_Language_End);
    if (ui::Boxes().Confirm(this, question, false) != ui::Answer::Yes) return;

    // The texts change now; the setting only on OK. The loader falls back to
    // English when the file has gone meanwhile.
    std::string loaded = chosen;
    const std::string problem = lang::Load_Language(strings_, workspace_.Language_Dir, loaded);
    Language_In_Use = loaded;
    if (!problem.empty()) ui::Boxes().Error(this, QString::fromStdString(problem));

    if (change_language_) change_language_();
    Show_Page_Texts();
}

void TFSoftOptions::Update_CheckBox()
{
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_OKClick()
{
    workspace_.Language_Name = Language_In_Use;
    workspace_.enable_internet = CB_En_Con->isChecked();
    workspace_.enable_update = CB_Update->isChecked();
    workspace_.enable_jump_field_tables = CB_Soft_Set_Jump_Table->isChecked();
    workspace_.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

void TFSoftOptions::Cancel()
{
    reject();
}

void TFSoftOptions::Btn_Check_UpdateClick()
{
    // The query blocks until the server answers or the request fails.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool newer = check_version_ && check_version_();
    QApplication::restoreOverrideCursor();
    if (newer) {
        LL_Check_Update->Set_Link(QString::fromStdString(Download_Page_Url()),
                                  ui::Text(strings_, texts::LL_Check_Update_Newer));
    } else {
        LL_Check_Update->setText(ui::Text(strings_, texts::LL_Check_Update_None).toHtmlEscaped());
        LL_Check_Update->adjustSize();
    }
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link)
{
    ui::Open_Url(link);
}

}  // namespace lantrov::app
