#include "updater_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QVBoxLayout>

namespace lantrov::updater {

namespace {

template <class Control>
Control* Named(Control* control, const QString& object_name, const QString& accessible_name)
{
    control->setObjectName(object_name);
    control->setAccessibleName(accessible_name);
    return control;
}

void Show_Progress(QProgressBar* bar, std::uint64_t done, std::uint64_t total)
{
    // In thousandths, so files of any size fit the bar's int range.
    bar->setValue(total == 0 ? 0 : int(done * 1000 / total));
}

}  // namespace

Updater_Window::Updater_Window(device::Update_Runner& runner, QWidget* parent) : QWidget(parent), runner_(runner)
{
    const device::Run_State state = runner_.State();
    setObjectName(QStringLiteral("Updater_Window"));
    setWindowTitle(state.title.empty() ? QStringLiteral("Ethernet Update") : QString::fromStdString(state.title));
    setAccessibleName(windowTitle());
    setMinimumWidth(560);

    auto* layout = new QVBoxLayout(this);
    L_Title = Named(new QLabel(windowTitle(), this), QStringLiteral("L_Title"), QStringLiteral("Title"));
    QFont bold = L_Title->font();
    bold.setBold(true);
    L_Title->setFont(bold);
    layout->addWidget(L_Title);
    L_Device = Named(new QLabel(QStringLiteral("Device ") + QString::fromStdString(state.device), this),
                     QStringLiteral("L_Device"), QStringLiteral("Device address"));
    layout->addWidget(L_Device);

    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < state.operations.size(); ++i) {
        const QString label = QString::fromStdString(state.operations[i].label);
        const QString number = QString::number(i + 1);
        auto* name = Named(new QLabel(label, this), QStringLiteral("L_Operation_") + number, label);
        auto* bar = Named(new QProgressBar(this), QStringLiteral("PB_Operation_") + number,
                          QStringLiteral("Progress of ") + label);
        bar->setRange(0, 1000);
        name->setBuddy(bar);
        grid->addWidget(name, int(i), 0);
        grid->addWidget(bar, int(i), 1);
        PB_Operations.push_back(bar);
    }
    const int last = int(state.operations.size());
    auto* overall = Named(new QLabel(QStringLiteral("All operations"), this), QStringLiteral("L_Overall"),
                          QStringLiteral("All operations"));
    PB_Overall = Named(new QProgressBar(this), QStringLiteral("PB_Overall"), QStringLiteral("Progress of all operations"));
    PB_Overall->setRange(0, 1000);
    overall->setBuddy(PB_Overall);
    grid->addWidget(overall, last, 0);
    grid->addWidget(PB_Overall, last, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    L_Status = Named(new QLabel(QStringLiteral("Updating..."), this), QStringLiteral("L_Status"), QStringLiteral("Status"));
    L_Status->setWordWrap(true);
    layout->addWidget(L_Status);
    M_Log = Named(new QPlainTextEdit(this), QStringLiteral("M_Log"), QStringLiteral("Log"));
    M_Log->setReadOnly(true);
    M_Log->setMinimumHeight(160);
    layout->addWidget(M_Log, 1);
    Btn_Close = Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("Btn_Close"), QStringLiteral("Cancel"));
    Btn_Close->setToolTip(QStringLiteral("Stop the update and close the window"));
    layout->addWidget(Btn_Close, 0, Qt::AlignRight);
    connect(Btn_Close, &QPushButton::clicked, this, [this] { close(); });

    connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_.start(50);
}

void Updater_Window::Refresh()
{
    const device::Run_State state = runner_.State();
    for (std::size_t i = 0; i < PB_Operations.size() && i < state.operations.size(); ++i)
        Show_Progress(PB_Operations[i], state.operations[i].done, state.operations[i].total);
    Show_Progress(PB_Overall, state.Done(), state.Total());
    for (; lines_shown_ < state.log.size(); ++lines_shown_)
        M_Log->appendPlainText(QString::fromStdString(state.log[lines_shown_]));
    if (!state.finished || finished_) return;

    finished_ = true;
    timer_.stop();
    if (state.success) {
        L_Status->setText(QStringLiteral("Update complete."));
    }
    else {
        L_Status->setText(QStringLiteral("Failed: ") + QString::fromStdString(state.failure));
        QPalette palette = L_Status->palette();
        palette.setColor(QPalette::WindowText, Qt::darkRed);
        L_Status->setPalette(palette);
    }
    Btn_Close->setText(QStringLiteral("Close"));
    Btn_Close->setAccessibleName(QStringLiteral("Close"));
    Btn_Close->setToolTip(QStringLiteral("Close the window"));
    if (On_Finished) On_Finished(state.success);
}

void Updater_Window::Announce_Closing(double seconds)
{
    L_Status->setText(L_Status->text() + QStringLiteral(" This window closes in ") + QString::number(seconds) +
                      QStringLiteral(" s."));
}

void Updater_Window::closeEvent(QCloseEvent* event)
{
    runner_.Cancel();
    event->accept();
}

}  // namespace lantrov::updater
