#pragma once

#include "app/workspace.h"
#include "lang/string_table.h"
#include "ui/widgets.h"
#include "update/send_ping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lantrov::update {

// The update window (the end of Step 4): asks for the device's address and
// what to send, checks with echo requests that the device answers, keeps the
// choices in the workspace, writes the update job and starts the updater.
class TFBoot : public QDialog {
public:
    // Runs the updater program at the given path and returns when it has ended.
    using Updater_Starter = std::function<void(const std::string& program)>;

    TFBoot(app::TWorkspace& workspace, const lang::String_Table& strings, Updater_Starter start_updater,
           QWidget* parent = nullptr);
    ~TFBoot() override;

    // The update mode the caller sets before showing; 1, over Ethernet, is the only one.
    std::uint32_t Form_Type = 1;
    // The latest echo attempt: 0 none yet, 1 replied, 2 no reply.
    std::int32_t ping_res = Ping_None;

    void FormShow();
    // Applies the texts of the string table; refills the option list with its first entry selected.
    void Set_Lang();
    void Btn_UpdateClick();
    // Whether the device at the address of the four fields answers.
    bool Send_Ping();

    // Puts another echo client and clock behind the check (nullptr: the system's).
    void Set_Ping(Echo_Client* echo, Ping_Clock* clock);

public:
    // Not while the check runs: it would go on with the window closed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ui::Title_Panel* P_Title;
    QWidget* P_IP_Address;
    QLabel* L_IP_Address;
    std::array<ui::Octet_Field*, 4> E_IP;
    QWidget* P_Options;
    QLabel* L_Update_Option;
    QComboBox* CB_Update_Options;
    QCheckBox* CB_Update_Option_Read_Back;
    QWidget* P_Button;
    ui::Picture_Button* Btn_Cancel;
    ui::Picture_Button* Btn_Update;

    std::string Address_Text() const;

    app::TWorkspace& workspace_;
    const lang::String_Table& strings_;
    Updater_Starter start_updater_;
    ICMP_Echo_Client system_echo_;
    System_Ping_Clock system_clock_;
    Echo_Client* echo_ = &system_echo_;
    Ping_Clock* clock_ = &system_clock_;
    bool checking_ = false;
    TPing_Check last_check_;
};

}  // namespace lantrov::update
