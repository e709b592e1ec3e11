#include "ui/variable_table_model.h"

#include "opcua/variable_rows.h"
#include "ui/texts.h"

namespace lantrov::ui {

using opcua::Cell_Editor;

Variable_Table_Model::Variable_Table_Model(const lang::String_Table& strings, opcua::Var_Table table,
                                           QObject* parent)
    : QAbstractTableModel(parent), strings_(strings), table_(table), grid_(opcua::Var_Grid(table))
{
    for (int column = 0; column < opcua::Var_Table_Columns; ++column) {
        QStringList& entries = entries_.emplace_back();
        for (const std::string& entry : opcua::Var_List_Entries(Column(column).list)) {
            entries.append(QString::fromStdString(entry));
        }
    }
    opcua::Erase_Var_Grid(grid_);
}

void Variable_Table_Model::Change_Grid(const std::function<void(opcua::TGrid&)>& change)
{
    change(grid_);
    emit dataChanged(index(0, 1), index(grid_.Rows() - 1, grid_.Columns()));
}

void Variable_Table_Model::Erase()
{
    Change_Grid([](opcua::TGrid& grid) { opcua::Erase_Var_Grid(grid); });
}

void Variable_Table_Model::Show_Var_List(const std::vector<opcua::TOPC_UA_Variable>& list)
{
    Change_Grid([&](opcua::TGrid& grid) { opcua::Show_Var_List(list, table_, grid); });
}

void Variable_Table_Model::Store_Var_List(std::vector<opcua::TOPC_UA_Variable>& list) const
{
    opcua::Store_Var_List(grid_, table_, list);
}

void Variable_Table_Model::Set_Lang()
{
    emit headerDataChanged(Qt::Horizontal, 0, opcua::Var_Table_Columns - 1);
}

int Variable_Table_Model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.Rows();
}

int Variable_Table_Model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : opcua::Var_Table_Columns;
}

QVariant Variable_Table_Model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row() + 1;
    const int column = index.column();
    if (column == 0) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return QString::number(row);
        return {};
    }
    const QString text = QString::fromStdString(grid_.Cell(row, column));
    if (Column(column).editor == Cell_Editor::Check) {
        // The box shows the state; the text stays for editing and for screen readers.
        if (role == Qt::CheckStateRole) return text == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole || role == Qt::AccessibleTextRole) return text;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) return text;
    return {};
}

bool Variable_Table_Model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() == 0) return false;
    const int column = index.column();
    QString text;
    switch (Column(column).editor) {
    case Cell_Editor::Check:
        if (role == Qt::CheckStateRole) {
            text = value.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
        } else if (role == Qt::EditRole) {
            text = value.toString();
            if (text != QLatin1String("Y") && text != QLatin1String("N")) return false;
        } else {
            return false;
        }
        break;
    case Cell_Editor::List:
        if (role != Qt::EditRole) return false;
        text = value.toString();
        if (!List_Entries(column).contains(text)) return false;
        break;
    case Cell_Editor::Text:
        if (role != Qt::EditRole) return false;
        text = value.toString();
        break;
    case Cell_Editor::None: return false;
    }
    grid_.Cell(index.row() + 1, column) = text.toStdString();
    emit dataChanged(index, index);
    return true;
}

QVariant Variable_Table_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        return role == Qt::DisplayRole ? QVariant(QString::number(section + 1)) : QVariant();
    }
    if (section < 0 || section >= opcua::Var_Table_Columns) return {};
    const opcua::TVar_Column_Use& column = Column(section);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return Text(strings_, column.header);
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && column.hint != opcua::No_Hint) {
        return Text(strings_, column.hint);
    }
    return {};
}

Qt::ItemFlags Variable_Table_Model::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (Column(index.column()).editor) {
    case Cell_Editor::None: return base;
    case Cell_Editor::Check: return base | Qt::ItemIsUserCheckable;
    case Cell_Editor::Text:
    case Cell_Editor::List: return base | Qt::ItemIsEditable;
    }
    return base;
}

}  // namespace lantrov::ui
