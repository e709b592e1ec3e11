/*
 * Runs the server browsing dialog. The constructor builds the title panel, filter bar, table and
 * buttons. Each showing clears the table and, when Server names an address, starts Timer_Scan,
 * whose timeout hands a shared TBrowse to a detached worker thread. The worker holds the library
 * mutex while it calls Begin and collects the result, then queues the report onto the relay
 * object, so Browse_Finished runs on the user-interface thread and moves the result into List_Var.
 * Abandon_Browse runs on showing, closing and destruction: it marks the TBrowse abandoned and sets
 * the watch's cancel flag, so the worker skips collecting and its report finds no dialog.
 * TScan_Table_Model shows List_Var through the list of indexes that Show_Variables_List rebuilds
 * from the filter.
 */
#include "opcua/scan_server_window.h"

#include "lang/fill_numbers.h"
#include "lang/string_numbers.h"
#include "ui/texts.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace lantrov::opcua {

namespace str = lang::str::scan_server;

namespace {

constexpr int Client_Width = 1035;
constexpr int Client_Height = 337;
constexpr int Button_Width = 110;
constexpr int Button_Height = 28;
constexpr int Row_Height = 22;
// Timer_Scan's wait in milliseconds between FormShow and the start of the worker. Timer_ScanTimer
// stops the timer at once, so it fires only once per showing.
constexpr int Scan_Delay_Ms = 100;
// How often, in milliseconds, Timer_Progress rewrites the found-so-far count and the elapsed
// seconds.
constexpr int Progress_Interval_Ms = 200;
// Pixel widths in Scan_Column order: N, Read, Write, Display_Name, Node_Type, Node_Identifier,
// Data_Type, Name_Space_Index, Access.
constexpr int Column_Widths[Scan_Column_Count] = {56, 48, 48, 200, 90, 250, 90, 120, 90};
constexpr int Filter_Width = 320;

// The two columns the table draws as check boxes instead of text.
bool Is_Check(Scan_Column column)
{
    return column == Scan_Column::Read || column == Scan_Column::Write;
}

// The library keeps the result of one browse, so browses run one at a time,
// an abandoned one included.
std::mutex& Library_Mutex()
{
    // A function-local static is built once, on first use, even when several threads reach it
    // together, so every worker locks the same mutex.
    static std::mutex mutex;
    return mutex;
}

// Raised on the user-interface thread before a worker starts and lowered by the worker as its last
// step, so Browse_Running stays true for the whole life of every worker.
std::atomic<int> Running_Browses{0};

// Deletes a QObject on its own thread, whichever thread lets it go.
struct Delete_Later {
    // The relay belongs to a TBrowse whose last holder may be the worker thread. deleteLater posts
    // the deletion to the relay's own thread, which is the user-interface thread where
    // Timer_ScanTimer created it.
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

// The table over List_Var: one row a variable the filter keeps, in list
// order. Ticks are kept in the list, so they stay with their variables
// whatever the filter shows.
class TScan_Table_Model : public QAbstractTableModel {
public:
    TScan_Table_Model(const lang::String_Table& strings, TScan_List& list, QObject* parent)
        : QAbstractTableModel(parent), strings_(strings), list_(list)
    {
    }

    // The list indexes in row order. The select and clear buttons act on these, so they touch only
    // the rows the filter keeps.
    const std::vector<std::size_t>& Shown() const { return shown_; }

    void Show(std::vector<std::size_t> shown)
    {
        // A reset makes views drop every cached index, which is needed because row r may now name
        // a different variable.
        beginResetModel();
        shown_ = std::move(shown);
        endResetModel();
    }

    void Ticks_Changed()
    {
        // With no rows, index(rowCount() - 1, ...) would be invalid, so nothing is emitted.
        if (shown_.empty()) return;
        // One signal covers the Read and Write columns of every shown row after Tick_All, instead
        // of one signal per row.
        emit dataChanged(index(0, static_cast<int>(Scan_Column::Read)),
                         index(rowCount() - 1, static_cast<int>(Scan_Column::Write)), {Qt::CheckStateRole});
    }

    // Header texts are looked up in strings_ each time they are asked for, so after a language
    // change it is enough to say that all nine changed.
    void Set_Lang() { emit headerDataChanged(Qt::Horizontal, 0, Scan_Column_Count - 1); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The table is flat: an index with a valid parent has no rows beneath it.
        return parent.isValid() ? 0 : static_cast<int>(shown_.size());
    }

    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Scan_Column_Count; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const TScan_Variable* variable = Variable(index);
        if (variable == nullptr) return {};
        // Every column of an untickable row gives the zero-byte hint as its tooltip; a tickable
        // row has no tooltip.
        if (role == Qt::ToolTipRole) return variable->Tickable() ? QVariant() : ui::Text(strings_, str::Zero_Byte_Hint);
        const auto column = static_cast<Scan_Column>(index.column());
        // `at` is the list index, and Scan_Cell_Text numbers the row from it. For example, row 0
        // showing list entry 41 reads 42 in column N, whatever the filter hides.
        const std::size_t at = shown_[static_cast<std::size_t>(index.row())];
        // Check columns give only a check state and no display text, so each box stands alone.
        // Screen readers still get "Y" or "N" through the accessible text.
        if (Is_Check(column)) {
            const bool ticked = column == Scan_Column::Read ? variable->read : variable->write;
            if (role == Qt::CheckStateRole) return ticked ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::AccessibleTextRole) return QString::fromStdString(Scan_Cell_Text(*variable, at, column));
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            return QString::fromStdString(Scan_Cell_Text(*variable, at, column));
        }
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TScan_Variable* variable = Variable(index);
        const auto column = static_cast<Scan_Column>(index.column());
        // Accepts only a tick on a check column of a tickable variable. The flags already grey out
        // untickable boxes, but setData can also be called directly.
        if (variable == nullptr || role != Qt::CheckStateRole || !Is_Check(column) || !variable->Tickable()) {
            return false;
        }
        (column == Scan_Column::Read ? variable->read : variable->write) = value.value<Qt::CheckState>() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const TScan_Variable* variable = Variable(index);
        if (variable == nullptr) return Qt::NoItemFlags;
        if (!Is_Check(static_cast<Scan_Column>(index.column()))) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A variable that cannot be imported shows its boxes greyed.
        if (!variable->Tickable()) return Qt::ItemIsSelectable;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= Scan_Column_Count) return {};
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        const TScan_Header& header = Scan_Headers[static_cast<std::size_t>(section)];
        // A string number of 0 means the column has no translation, so its fixed text is used,
        // read as UTF-8.
        return header.string_number != 0 ? ui::Text(strings_, header.string_number)
                                         : QString::fromUtf8(header.fixed_text);
    }

private:
    TScan_Variable* Variable(const QModelIndex& index) const
    {
        if (!index.isValid() || index.row() >= rowCount()) return nullptr;
        const std::size_t at = shown_[static_cast<std::size_t>(index.row())];
        // An index past the end of the list gives null instead of an element outside the list.
        return at < list_.size() ? &list_[at] : nullptr;
    }

    const lang::String_Table& strings_;
    TScan_List& list_;
    std::vector<std::size_t> shown_;  // the list indexes of the rows
};

// One browse, shared by the dialog and its worker thread. The worker owns
// nothing of the dialog: it reports through `relay`, which lives on the
// user-interface thread, and the report reaches the dialog only while
// `dialog` still names it.
struct TBrowse {
    TScan_Target target;  // own copies of the texts the record points at
    // The dialog's library. An abandoned worker keeps using it after the dialog is gone, so the
    // library object has to outlive every browse that Browse_Running reports.
    const TSearch_Library* library = nullptr;
    opcua_browse_watch watch{};  // read and written atomically by both threads
    std::mutex mutex;            // held while the worker reads the result out of the library
    bool abandoned = false;      // under `mutex`
    TScan_List found;            // the worker's result, read by the dialog after the report
    std::unique_ptr<QObject, Delete_Later> relay;
    QPointer<TFOPC_UA_Scan_Server> dialog;  // used on the user-interface thread only
    // Set in Timer_ScanTimer from a lambda that captures nothing, which is what allows it to
    // become a plain function pointer.
    void (*report)(TBrowse& browse) = nullptr;
};

namespace {

// The worker has its own shared reference, so the TBrowse outlives the dialog dropping browse_.
void Run_Browse(std::shared_ptr<TBrowse> browse)
{
    {
        // Held over both Begin and Collect_Scan_List, because the collection reads the result that
        // Begin left inside the library.
        const std::lock_guard library_lock(Library_Mutex());
        const auto abandoned = [&browse] {
            const std::lock_guard lock(browse->mutex);
            return browse->abandoned;
        };
        // A browse abandoned while it waited for the library lock never starts.
        if (!abandoned()) {
            const opcua_server_to_discover record = browse->target.Record();
            // With the watched entry, Begin updates watch.found and heeds watch.cancel. Without
            // that entry, Begin runs unwatched, the count stays 0 and cancelling has no effect
            // until Begin returns.
            const std::int32_t n = browse->library->Begin(record, &browse->watch);
            // An abandoned browse leaves the library alone: the dialog, and
            // maybe the program, are gone.
            const std::lock_guard lock(browse->mutex);
            // The flag is rechecked under the mutex that Abandon_Browse takes, so once it is set,
            // no collection starts. Abandon_Browse also waits for a collection already under way
            // to finish.
            if (!browse->abandoned) browse->found = Collect_Scan_List(n, *browse->library);
        }
    }
    QObject* relay = browse->relay.get();
    // The call is queued to the relay, which lives on the user-interface thread, so report runs
    // there. The posted functor holds its own copy of the shared pointer, which keeps the TBrowse
    // and the relay alive until it runs.
    QMetaObject::invokeMethod(relay, [browse] { browse->report(*browse); }, Qt::QueuedConnection);
    browse.reset();
    // Lowered only after the library lock is released, so Browse_Running turns false only once
    // this thread is done with the library.
    --Running_Browses;
}

}  // namespace

bool Browse_Running()
{
    return Running_Browses.load() > 0;
}

TFOPC_UA_Scan_Server::TFOPC_UA_Scan_Server(const lang::String_Table& strings, const TSearch_Library& library,
                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      strings_(strings),
      library_(library)
{
    setObjectName("TFOPC_UA_Scan_Server");
    resize(Client_Width, Client_Height);

    P_Title = new ui::Title_Panel(this);
    // A child of P_Title that resizeEvent lays over the whole panel; it is shown only while
    // browsing.
    LWaiting = ui::Named("LWaiting", new QLabel(P_Title));
    LWaiting->setTextFormat(Qt::PlainText);
    LWaiting->setAlignment(Qt::AlignCenter);
    QFont waiting_font = LWaiting->font();
    waiting_font.setPointSize(20);
    waiting_font.setBold(true);
    LWaiting->setFont(waiting_font);
    LWaiting->setStyleSheet("color: rgb(192, 0, 0)");
    LWaiting->hide();

    L_Filter = ui::Named("L_Filter", new QLabel(this));
    L_Filter->setTextFormat(Qt::PlainText);
    Edit_Filter = ui::Named("Edit_Filter", new QLineEdit(this));
    Edit_Filter->setClearButtonEnabled(true);
    Edit_Filter->setFixedWidth(Filter_Width);
    L_Filter->setBuddy(Edit_Filter);
    L_Progress = ui::Named("L_Progress", new QLabel(this));
    L_Progress->setTextFormat(Qt::PlainText);
    L_Progress->hide();
    auto* filter_bar = new QHBoxLayout;
    filter_bar->setContentsMargins(8, 6, 8, 6);
    filter_bar->addWidget(L_Filter);
    filter_bar->addWidget(Edit_Filter);
    filter_bar->addSpacing(16);
    filter_bar->addWidget(L_Progress);
    filter_bar->addStretch(1);

    // The model reads and ticks List_Var in place, so the ticks end up in the list the caller
    // imports from.
    model_ = new TScan_Table_Model(strings_, List_Var, this);
    ACG_OPC_UA_Scan_Var = ui::Named("ACG_OPC_UA_Scan_Var", new QTableView(this));
    ACG_OPC_UA_Scan_Var->setModel(model_);
    ACG_OPC_UA_Scan_Var->setSelectionBehavior(QAbstractItemView::SelectRows);
    ACG_OPC_UA_Scan_Var->setWordWrap(false);
    ACG_OPC_UA_Scan_Var->verticalHeader()->hide();  // column 0 numbers the rows
    // Fixed row heights and column widths keep a table of many thousand rows quick.
    ACG_OPC_UA_Scan_Var->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ACG_OPC_UA_Scan_Var->verticalHeader()->setDefaultSectionSize(Row_Height);
    for (int column = 0; column < Scan_Column_Count; ++column) {
        ACG_OPC_UA_Scan_Var->setColumnWidth(column, Column_Widths[column]);
    }
    ACG_OPC_UA_Scan_Var->horizontalHeader()->setStretchLastSection(true);

    auto* button_bar = new QHBoxLayout;
    button_bar->setContentsMargins(8, 6, 8, 6);
    button_bar->setSpacing(8);
    const auto add_button = [this, button_bar](const char* name, ui::Picture picture) {
        auto* button = ui::Named(name, new ui::Picture_Button(this, picture, 0, 0, Button_Width, Button_Height));
        button->setFixedSize(Button_Width, Button_Height);
        button_bar->addWidget(button);
        return button;
    };
    Btn_OK = add_button("Btn_OK", ui::Picture::Ok);
    Btn_Cancel = add_button("Btn_Cancel", ui::Picture::Cancel);
    Btn_SelectAllRead = add_button("Btn_SelectAllRead", ui::Picture::Next);
    Btn_ClearAllRead = add_button("Btn_ClearAllRead", ui::Picture::Close);
    Btn_SelectAllWrite = add_button("Btn_SelectAllWrite", ui::Picture::Next);
    Btn_ClearAllWrite = add_button("Btn_ClearAllWrite", ui::Picture::Close);
    button_bar->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(P_Title);
    layout->addLayout(filter_bar);
    layout->addWidget(ACG_OPC_UA_Scan_Var, 1);
    layout->addLayout(button_bar);

    Timer_Scan = new QTimer(this);
    Timer_Scan->setObjectName("Timer_Scan");
    Timer_Scan->setInterval(Scan_Delay_Ms);
    Timer_Progress = new QTimer(this);
    Timer_Progress->setObjectName("Timer_Progress");
    Timer_Progress->setInterval(Progress_Interval_Ms);

    connect(Timer_Scan, &QTimer::timeout, this, [this] { Timer_ScanTimer(); });
    connect(Timer_Progress, &QTimer::timeout, this, [this] { Show_Progress(); });
    // Every keystroke in the filter rebuilds the shown rows.
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] { Show_Variables_List(); });
    connect(Btn_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QToolButton::clicked, this, &QDialog::reject);
    // Both select buttons share one slot, and the button passed to it decides between the Read and
    // Write columns.
    for (ui::Picture_Button* button : {Btn_SelectAllRead, Btn_SelectAllWrite}) {
        connect(button, &QToolButton::clicked, this, [this, button] { Btn_SelectAllReadClick(button); });
    }
    for (ui::Picture_Button* button : {Btn_ClearAllRead, Btn_ClearAllWrite}) {
        connect(button, &QToolButton::clicked, this, [this, button] { Btn_ClearAllReadClick(button); });
    }

    // Calling Set_Lang again after a language change refreshes every text, the headers included.
    Set_Lang();
}

TFOPC_UA_Scan_Server::~TFOPC_UA_Scan_Server()
{
    // A worker still running finds the dialog gone and delivers nothing to freed memory.
    Abandon_Browse();
}

void TFOPC_UA_Scan_Server::Set_Lang()
{
    setWindowTitle(ui::Text(strings_, str::Window_Caption));
    P_Title->L_SW_Desc->setText(ui::Text(strings_, str::L_SW_Desc));
    P_Title->L_SW_Desc->adjustSize();
    LWaiting->setText(ui::Text(strings_, str::LWaiting));
    LWaiting->setAccessibleName(LWaiting->text());
    const struct {
        ui::Picture_Button* button;
        int caption;
        int hint;
    } buttons[] = {
        {Btn_OK, str::Btn_OK_Caption, str::Btn_OK_Hint},
        {Btn_Cancel, str::Btn_Cancel_Caption, str::Btn_Cancel_Hint},
        {Btn_SelectAllRead, str::Btn_SelectAllRead_Caption, str::Btn_SelectAllRead_Hint},
        {Btn_ClearAllRead, str::Btn_ClearAllRead_Caption, str::Btn_ClearAllRead_Hint},
        {Btn_SelectAllWrite, str::Btn_SelectAllWrite_Caption, str::Btn_SelectAllWrite_Hint},
        {Btn_ClearAllWrite, str::Btn_ClearAllWrite_Caption, str::Btn_ClearAllWrite_Hint},
    };
    for (const auto& b : buttons) b.button->Set_Texts(ui::Text(strings_, b.caption), ui::Text(strings_, b.hint));
    L_Filter->setText(ui::Text(strings_, str::L_Filter));
    Edit_Filter->setAccessibleName(L_Filter->text());
    Edit_Filter->setToolTip(ui::Text(strings_, str::Filter_Hint));
    Edit_Filter->setAccessibleDescription(Edit_Filter->toolTip());
    ACG_OPC_UA_Scan_Var->setAccessibleName(P_Title->L_SW_Desc->text());
    model_->Set_Lang();
    // The progress line is rebuilt in the new language only while a browse is running.
    if (browse_) Show_Progress();
}

void TFOPC_UA_Scan_Server::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored. Only
    // a show the program asks for starts a new browse.
    if (!event->spontaneous()) FormShow();
}

void TFOPC_UA_Scan_Server::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LWaiting->setGeometry(0, 0, P_Title->width(), P_Title->height());
}

void TFOPC_UA_Scan_Server::FormShow()
{
    // Abandoning first ensures that a previous browse's result can never land in this showing.
    Abandon_Browse();
    Erase_Table();
    {
        // Blocking textChanged keeps the clear from refiltering the table that was just erased.
        const QSignalBlocker quiet(Edit_Filter);
        Edit_Filter->clear();
    }
    // With a null or empty address, the kept List_Var is shown again, ticks included, with no
    // browse.
    if (Server.server_address != nullptr && Server.server_address[0] != '\0') {
        // Emptied so that Cancel or an empty browse leaves nothing behind from the previous
        // server.
        List_Var.clear();
        Set_Browsing(true);
        // The seconds count from the showing, so they include Scan_Delay_Ms.
        elapsed_.start();
        Show_Progress();
        Timer_Scan->start();
    } else {
        Show_Variables_List();
    }
}

void TFOPC_UA_Scan_Server::Timer_ScanTimer()
{
    Timer_Scan->stop();
    auto browse = std::make_shared<TBrowse>();
    // Scan_Target copies Server's texts, so the worker does not depend on the caller's buffers
    // staying put.
    browse->target = Scan_Target(Server);
    browse->library = &library_;
    // Created on the user-interface thread, which is the thread the queued report then runs on.
    browse->relay.reset(new QObject);
    browse->dialog = this;
    browse->report = [](TBrowse& done) {
        // Acts only while the dialog still exists and this TBrowse is still its current browse.
        if (done.dialog && done.dialog->browse_.get() == &done) done.dialog->Browse_Finished();
    };
    browse_ = browse;
    Timer_Progress->start();
    // Raised before the thread starts, so Browse_Running cannot miss this browse.
    ++Running_Browses;
    // Nothing joins the thread; it ends on its own and lets go of its share of the TBrowse.
    std::thread(Run_Browse, std::move(browse)).detach();
}

void TFOPC_UA_Scan_Server::Browse_Finished()
{
    // The worker filled found before it posted the report, and the queued call runs only after
    // that.
    List_Var = std::move(browse_->found);
    // The worker's posted functor may still hold this TBrowse, so its dialog pointer is cleared
    // before browse_ lets go of it.
    browse_->dialog = nullptr;
    browse_.reset();
    Timer_Progress->stop();
    Show_Variables_List();
    Set_Browsing(false);
}

void TFOPC_UA_Scan_Server::Abandon_Browse()
{
    Timer_Scan->stop();
    if (browse_) {
        {
            const std::lock_guard lock(browse_->mutex);
            browse_->abandoned = true;
        }
        // Written atomically because the library reads the flag on the worker thread while Begin
        // runs.
        std::atomic_ref(browse_->watch.cancel).store(1);
        browse_->dialog = nullptr;
        browse_.reset();
        Timer_Progress->stop();
    }
    // Runs even with no browse, so the controls are always enabled again.
    Set_Browsing(false);
}

void TFOPC_UA_Scan_Server::done(int result)
{
    // OK, Cancel and closing the window all come through here, so no browse delivers anything
    // after the dialog closes.
    Abandon_Browse();
    QDialog::done(result);
}

void TFOPC_UA_Scan_Server::Set_Browsing(bool browsing)
{
    LWaiting->setVisible(browsing);
    L_Progress->setVisible(browsing);
    // Cancel is left out of this list so that a browse can still be stopped.
    for (QWidget* control : std::initializer_list<QWidget*>{Btn_OK, Btn_SelectAllRead, Btn_ClearAllRead,
                                                           Btn_SelectAllWrite, Btn_ClearAllWrite, Edit_Filter}) {
        control->setEnabled(!browsing);
    }
}

void TFOPC_UA_Scan_Server::Show_Progress()
{
    // The library writes watch.found on the worker thread, so it is read atomically here. With no
    // browse, or with an unwatched Begin, it reads 0.
    const int found = browse_ ? std::atomic_ref(browse_->watch.found).load() : 0;
    // Whole seconds, for example 2350 ms gives 2.
    const auto seconds = static_cast<int>(elapsed_.elapsed() / 1000);
    L_Progress->setText(QString::fromStdString(lang::Fill_Numbers(strings_[str::Progress], {found, seconds})));
    L_Progress->setAccessibleName(L_Progress->text());
}

void TFOPC_UA_Scan_Server::Erase_Table()
{
    model_->Show({});
}

void TFOPC_UA_Scan_Server::Show_Variables_List()
{
    // Qt gives the filter text as UTF-8, which Matches_Filter compares without regard to the case
    // of ASCII letters.
    model_->Show(Filter_Indexes(List_Var, Edit_Filter->text().toStdString()));
}

void TFOPC_UA_Scan_Server::Btn_SelectAllReadClick(QWidget* sender)
{
    // Acts only on the shown rows. For example, with filter "temp", only matching variables are
    // ticked, and untickable ones stay clear.
    Tick_All(List_Var, model_->Shown(), sender == Btn_SelectAllWrite ? Scan_Column::Write : Scan_Column::Read, true);
    model_->Ticks_Changed();
}

void TFOPC_UA_Scan_Server::Btn_ClearAllReadClick(QWidget* sender)
{
    Tick_All(List_Var, model_->Shown(), sender == Btn_ClearAllWrite ? Scan_Column::Write : Scan_Column::Read, false);
    model_->Ticks_Changed();
}

}  // namespace lantrov::opcua
