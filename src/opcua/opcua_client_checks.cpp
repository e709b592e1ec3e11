#include "opcua/opcua_client_checks.h"

#include "common/text.h"
#include "common/text_to_int.h"
#include "lang/fill_numbers.h"

#include <cstdint>
#include <limits>

namespace lantrov::opcua {

namespace {

using Text_Field = std::string TOPC_UA_Variable::*;

constexpr std::int32_t Last_Position = 1499;

// A value that must not be blank and whose integer value must lie in a range.
// With `bound_in_message` the message receives the upper bound as its third number.
struct Value_Rule {
    Text_Field value;
    std::int32_t minimum;
    std::int32_t maximum;
    int blank_string;
    int range_string;
    bool bound_in_message;
};

constexpr std::int32_t No_Maximum = std::numeric_limits<std::int32_t>::max();

const Value_Rule Read_Rules[] = {
    {&TOPC_UA_Variable::Time, 1, No_Maximum, 1297, 1298, false},
    {&TOPC_UA_Variable::Position, 0, Last_Position, 1299, 1300, true},
    {&TOPC_UA_Variable::StartBit, 0, 7, 1333, 1334, false},
};

// Time is checked only for variables written on the timer.
const Value_Rule Write_Timer_Rule{&TOPC_UA_Variable::Time, 1, No_Maximum, 1301, 1302, false};
const Value_Rule Write_Rules[] = {
    {&TOPC_UA_Variable::Position, 0, Last_Position, 1303, 1304, true},
    {&TOPC_UA_Variable::StartBit, 0, 7, 1335, 1336, false},
};

// Start and length of an array, or of a String or ByteString variable.
constexpr int Text_Start_Wrong = 1320;
constexpr int Text_Length_Wrong = 1321;
constexpr int Text_As_Array = 1322;
constexpr int Array_Start_Wrong = 1323;
constexpr int Array_Length_Wrong = 1324;
constexpr int Var_Array_Empty = 1319;

bool Blank(std::string_view text)
{
    return Trim(text).empty();
}

std::int32_t Integer_Value(std::string_view text)
{
    return Text_To_Int_Def(text, -1);
}

// The variable being checked, for its message.
struct Place {
    int server_number;
    int variable_number;
    const lang::String_Table& strings;

    Check_Failure Failure(int string_number, bool with_bound = false) const
    {
        const std::string& text = strings[string_number];
        return {string_number, with_bound ? lang::Fill_Numbers(text, {server_number, variable_number, Last_Position})
                                          : lang::Fill_Numbers(text, {server_number, variable_number})};
    }
};

Check_Result Check_Value(const TOPC_UA_Variable& variable, const Value_Rule& rule, const Place& place)
{
    const std::string& text = variable.*rule.value;
    if (Blank(text)) return place.Failure(rule.blank_string);
    const std::int32_t value = Integer_Value(text);
    if (value < rule.minimum || value > rule.maximum) return place.Failure(rule.range_string, rule.bound_in_message);
    return std::nullopt;
}

// Start and Len must not be negative; an empty or malformed text counts as -1.
Check_Result Check_Start_And_Length(const TOPC_UA_Variable& variable, int start_string, int length_string,
                                    const Place& place)
{
    if (Integer_Value(variable.Start) < 0) return place.Failure(start_string);
    if (Integer_Value(variable.Len) < 0) return place.Failure(length_string);
    return std::nullopt;
}

Check_Result Check_Read_Variable(const TOPC_UA_Variable& variable, const Place& place)
{
    if (Blank(variable.VarArray)) return place.Failure(Var_Array_Empty);

    const bool array = Equal_Upper_Ascii(Trim(variable.VarArray), "ARRAY");
    const std::string var_type = variable.VarType();
    const std::string_view type = Trim(var_type);
    const bool textual = Equal_Upper_Ascii(type, "STRING") || Equal_Upper_Ascii(type, "BYTESTRING");
    if (textual && array) return place.Failure(Text_As_Array);
    if (textual) {
        if (Check_Result failure = Check_Start_And_Length(variable, Text_Start_Wrong, Text_Length_Wrong, place)) {
            return failure;
        }
    } else if (array) {
        if (Check_Result failure = Check_Start_And_Length(variable, Array_Start_Wrong, Array_Length_Wrong, place)) {
            return failure;
        }
    }

    for (const Value_Rule& rule : Read_Rules) {
        if (Check_Result failure = Check_Value(variable, rule, place)) return failure;
    }
    return std::nullopt;
}

Check_Result Check_Write_Variable(const TOPC_UA_Variable& variable, const Place& place)
{
    if (variable.OnTimer == "Y") {
        if (Check_Result failure = Check_Value(variable, Write_Timer_Rule, place)) return failure;
    }
    for (const Value_Rule& rule : Write_Rules) {
        if (Check_Result failure = Check_Value(variable, rule, place)) return failure;
    }
    return std::nullopt;
}

template <typename Check>
Check_Result Check_List(const std::vector<TOPC_UA_Variable>& list, int server_number,
                        const lang::String_Table& strings, Check check)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].Enable) continue;
        if (Check_Result failure = check(list[i], Place{server_number, static_cast<int>(i + 1), strings})) {
            return failure;
        }
    }
    return std::nullopt;
}

}  // namespace

Check_Result Controllo_Dati(const std::vector<TOPC_UA_Server>& servers, const lang::String_Table& strings)
{
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const int server_number = static_cast<int>(i + 1);
        if (Check_Result failure = Check_List(servers[i].Var_List_R, server_number, strings, Check_Read_Variable)) {
            return failure;
        }
        if (Check_Result failure = Check_List(servers[i].Var_List_W, server_number, strings, Check_Write_Variable)) {
            return failure;
        }
    }
    return std::nullopt;
}

}  // namespace lantrov::opcua
