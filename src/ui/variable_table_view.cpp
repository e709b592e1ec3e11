#include "ui/variable_table_view.h"

#include "ui/message_boxes.h"
#include "ui/texts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace lantrov::ui {

namespace {

// The editors by column kind: the standard text field, a drop-down list of
// the column's entries, and none for check boxes (the box itself is toggled)
// and the row number.
class Variable_Cell_Delegate : public QStyledItemDelegate {
public:
    explicit Variable_Cell_Delegate(Variable_Table& table) : QStyledItemDelegate(&table), table_(table) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const opcua::Cell_Editor editor = table_.Model().Column(index.column()).editor;
        if (editor == opcua::Cell_Editor::List) {
            auto* list = new QComboBox(parent);
            list->addItems(table_.Model().List_Entries(index.column()));
            list->setAccessibleName(table_.Model().headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString());
            return list;
        }
        if (editor == opcua::Cell_Editor::Text) {
            QWidget* field = QStyledItemDelegate::createEditor(parent, option, index);
            field->setAccessibleName(table_.Model().headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString());
            return field;
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            if (list->currentIndex() >= 0) model->setData(index, list->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // Enter in an open editor follows the jump setting like Enter in the table.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && table_.Grid_KeyPress(static_cast<QKeyEvent*>(event)->key())) {
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    Variable_Table& table_;
};

bool Is_Enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

Variable_Table::Variable_Table(const lang::String_Table& strings, opcua::Var_Table table, QWidget* parent)
    : QTableView(parent), model_(strings, table, this)
{
    setObjectName(table == opcua::Var_Table::Read ? QStringLiteral("ACG_OPC_UA_Var_R")
                                                  : QStringLiteral("ACG_OPC_UA_Var_W"));
    setModel(&model_);
    setItemDelegate(new Variable_Cell_Delegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Column 0 numbers the rows, so the view's own row header stays hidden.
    verticalHeader()->hide();
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0) {
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Grid_DblClick(index.row() + 1, index.column()); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { Grid_DblClick(0, column); });
}

void Variable_Table::Set_Settings(bool enable_jump_field_tables, bool Double_Click_Auto_Size)
{
    jump_on_enter_ = enable_jump_field_tables;
    double_click_auto_size_ = Double_Click_Auto_Size;
}

int Variable_Table::Selected_Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void Variable_Table::End_Editing()
{
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void Variable_Table::Grid_Delete_Row(int row)
{
    End_Editing();
    model_.Change_Grid([row](opcua::TGrid& grid) { opcua::Grid_Delete_Row(row, grid); });
}

void Variable_Table::Grid_Insert_Row(int row, bool enable_mark)
{
    End_Editing();
    model_.Change_Grid([row, enable_mark](opcua::TGrid& grid) { opcua::Grid_Insert_Row(row, grid, enable_mark); });
}

void Variable_Table::Grid_Copy_Row(int row, opcua::TRow_Clipboard& clipboard)
{
    End_Editing();
    opcua::Grid_Copy_Row(model_.Grid(), row, clipboard);
}

void Variable_Table::Grid_Paste_Row(int row, bool copied, const opcua::TRow_Clipboard& clipboard)
{
    End_Editing();
    std::optional<int> refusal;
    model_.Change_Grid([&](opcua::TGrid& grid) {
        refusal = opcua::Grid_Paste_Row(grid, row, copied, clipboard, [this](int question) {
            return Boxes().Confirm(this, Text(model_.Strings(), question), false) == Answer::Yes;
        });
    });
    if (refusal) Boxes().Error(this, Text(model_.Strings(), *refusal));
}

void Variable_Table::Grid_DblClick(int row, int column)
{
    if (double_click_auto_size_ && row == 0) Fit_Column(column);
}

bool Variable_Table::Grid_KeyPress(int key)
{
    if (!jump_on_enter_ || !Is_Enter(key)) return false;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        const opcua::TGrid_Cell next = opcua::Grid_Enter_Jump({current.row() + 1, current.column()},
                                                              model_.rowCount(), model_.columnCount() - 1);
        setCurrentIndex(model_.index(next.row - 1, next.column));
    }
    return true;
}

void Variable_Table::Fit_Column(int column)
{
    // Every row counts, not only those on screen, so the longest text fits wherever it is.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = horizontalHeader()->sectionSizeHint(column);
    for (int row = 0; row < model_.rowCount(); ++row) {
        width = std::max(width, itemDelegate()->sizeHint(option, model_.index(row, column)).width());
    }
    setColumnWidth(column, width + (showGrid() ? 1 : 0));
}

void Variable_Table::keyPressEvent(QKeyEvent* event)
{
    if (Grid_KeyPress(event->key())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace lantrov::ui
