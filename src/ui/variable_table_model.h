#pragma once

#include "lang/string_table.h"
#include "opcua/opcua_variable.h"
#include "opcua/row_operations.h"
#include "opcua/variable_columns.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

namespace lantrov::ui {

// One variable table, read or write, as a Qt table: 1024 rows of 17 columns
// over the core's grid of cell texts. Column 0 shows the row number; the
// header texts and their hints come from the string table by the column
// table. A check column holds "Y" or "N" and shows a check box; a list column
// takes only its fixed entries.
class Variable_Table_Model : public QAbstractTableModel {
public:
    Variable_Table_Model(const lang::String_Table& strings, opcua::Var_Table table, QObject* parent = nullptr);

    opcua::Var_Table Table() const { return table_; }
    const lang::String_Table& Strings() const { return strings_; }
    const opcua::TGrid& Grid() const { return grid_; }
    const opcua::TVar_Column_Use& Column(int column) const { return opcua::Var_Column(table_, column); }
    // The fixed entries of a list column, in the order the list offers them.
    const QStringList& List_Entries(int column) const { return entries_[static_cast<std::size_t>(column)]; }

    // Runs `change` on the cell texts and tells the views that every data cell may have changed.
    void Change_Grid(const std::function<void(opcua::TGrid&)>& change);
    // Every row empty with its enable mark set.
    void Erase();
    // Erases the table and shows `list` from row 1.
    void Show_Var_List(const std::vector<opcua::TOPC_UA_Variable>& list);
    // Rebuilds `list` from the rows up to the first empty Display Name.
    void Store_Var_List(std::vector<opcua::TOPC_UA_Variable>& list) const;
    // Tells the views to fetch the header texts and hints again, after a language change.
    void Set_Lang();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const lang::String_Table& strings_;
    opcua::Var_Table table_;
    opcua::TGrid grid_;
    std::vector<QStringList> entries_;
};

}  // namespace lantrov::ui
