#pragma once

#include "lang/string_table.h"
#include "opcua/row_operations.h"
#include "opcua/variable_columns.h"
#include "ui/variable_table_model.h"

#include <QTableView>

namespace lantrov::ui {

// A variable table as the client access editor shows it: its model, an
// editor per column kind (text field, check box, drop-down list of the fixed
// entries), the row number column that selects the whole row when clicked,
// and the row operations every table shares. Rows count as the table numbers
// them: row 1 is the first data row, 0 means none.
class Variable_Table : public QTableView {
public:
    // Named ACG_OPC_UA_Var_R or ACG_OPC_UA_Var_W by `table`.
    Variable_Table(const lang::String_Table& strings, opcua::Var_Table table, QWidget* parent = nullptr);

    Variable_Table_Model& Model() { return model_; }
    const Variable_Table_Model& Model() const { return model_; }

    // The two table settings of the workspace; the window passes them in
    // whenever it shows, so a change in the options applies at the next show.
    void Set_Settings(bool enable_jump_field_tables, bool Double_Click_Auto_Size);

    // The row of the current cell, 0 when there is none.
    int Selected_Row() const;

    // The shared row operations on this table. Each first ends an edit in
    // progress, so a typed text takes part. The paste shows its refusals and
    // asks before it replaces a row in use, through the message box adapter.
    void Grid_Delete_Row(int row);
    void Grid_Insert_Row(int row, bool enable_mark);
    void Grid_Copy_Row(int row, opcua::TRow_Clipboard& clipboard);
    void Grid_Paste_Row(int row, bool copied, const opcua::TRow_Clipboard& clipboard);

    // A double click on a cell; on the header row (0) with the setting on, the
    // column fits its longest text.
    void Grid_DblClick(int row, int column);
    // A key typed in the table or in a cell's editor; gives true when it was
    // swallowed (Enter with the jump setting on, which moves to the next cell).
    bool Grid_KeyPress(int key);

    // Sets the column as wide as its widest cell or header.
    void Fit_Column(int column);

    // Closes an open cell editor and keeps what it holds.
    void End_Editing();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Variable_Table_Model model_;
    bool jump_on_enter_ = false;
    bool double_click_auto_size_ = false;
};

}  // namespace lantrov::ui
