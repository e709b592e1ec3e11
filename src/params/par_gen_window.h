#pragma once

#include "app/workspace.h"
#include "lang/string_table.h"
#include "params/par_gen.h"
#include "ui/collapsible_section.h"
#include "ui/widgets.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace lantrov::params {

// The communication parameter window (Step 2): the device's network, Modbus
// and NTP parameters of the active project. Every showing loads ParGen.xml
// afresh; OK checks the values and saves them, Cancel writes nothing.
class TFParGen : public QDialog {
public:
    TFParGen(const app::TWorkspace& workspace, const lang::String_Table& strings, QWidget* parent = nullptr);
    ~TFParGen() override;

    // Applies the texts of the string table; the section headers keep the texts of creation.
    void Set_Lang();

    void FormShow();
    // Fits the sections to their controls and enables the controls DHCP leaves to the user.
    void Move_GroupBoxs();
    void Btn_OKClick();
    // Scrolls the section stack by the system's lines per wheel notch: up for a positive `delta`.
    void FormMouseWheel(int delta);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Built_Row;

    ui::Title_Panel* P_Title;
    // Shown while the file could not be read and the window holds the defaults instead.
    QLabel* L_ParGen_Unreadable;
    QScrollArea* CPG;
    ui::Collapsible_Section* CP_Ethernet_Connection;
    ui::Collapsible_Section* CP_OPC_UA_Client;
    ui::Collapsible_Section* CP_Modbus_Slave;
    ui::Collapsible_Section* CP_NTP;
    ui::Button_Panel* P_Button;
    ui::Picture_Button* Btn_OK;
    ui::Picture_Button* Btn_Cancel;

    std::array<ui::Collapsible_Section*, 4> Section_Widgets() const;
    void Build_Section(std::size_t index);
    void Order_TAB_Panels();
    void Values_Into_Controls(const TPar_Gen& par_gen);
    TPar_Gen Values_From_Controls() const;
    QWidget* Control_Of(const Par_Gen_Member& member) const;

    const app::TWorkspace& workspace_;
    const lang::String_Table& strings_;
    std::vector<Built_Row> rows_;
    std::vector<std::pair<Par_Gen_Member, QWidget*>> bindings_;
    TPar_Gen loaded_;
    bool unreadable_ = false;
};

}  // namespace lantrov::params
