#pragma once

#include "lang/string_table.h"

#include <QString>

namespace lantrov::ui {

// Entry `number` of the string table, as a window shows it.
inline QString Text(const lang::String_Table& strings, int number)
{
    return QString::fromStdString(strings[number]);
}

}  // namespace lantrov::ui
