#pragma once

#include <optional>
#include <string>

namespace lantrov {

// The first rule a check found broken: its message number in the string table
// and the message as the user reads it.
struct Check_Failure {
    int string_number;
    std::string message;
};

// Empty when every rule passed.
using Check_Result = std::optional<Check_Failure>;

}  // namespace lantrov
