#include "opcua/variable_columns.h"

#include "opcua/enumerations.h"

namespace lantrov::opcua {

std::vector<std::string> Var_List_Entries(Var_List list)
{
    switch (list) {
    case Var_List::Node_Types:
        return {Node_Type_Name(Node_Numeric), Node_Type_Name(Node_String), Node_Type_Name(Node_Guid),
                Node_Type_Name(Node_ByteString)};
    case Var_List::Var_Types: {
        std::vector<std::string> names;
        for (std::int32_t code = 0; code < Var_Type_Count; ++code) names.push_back(Var_Type_Name(code));
        return names;
    }
    case Var_List::Var_Array: return {"Variable", "Array"};
    case Var_List::Start_Bits: return {"0", "1", "2", "3", "4", "5", "6", "7"};
    case Var_List::None: break;
    }
    return {};
}

TGrid Var_Grid(Var_Table table)
{
    std::vector<Cell_Editor> editors;
    for (int column = 1; column < Var_Table_Columns; ++column) editors.push_back(Var_Column(table, column).editor);
    return TGrid(Var_Table_Rows, std::move(editors));
}

}  // namespace lantrov::opcua
