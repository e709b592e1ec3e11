#pragma once

#include <stdexcept>
#include <string>

namespace lantrov {

// The one exception type of the project: an operation that cannot go on.
// Its message is fit to show the user: what failed, where, and why.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lantrov
