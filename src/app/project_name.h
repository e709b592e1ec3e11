#pragma once

#include <string_view>

namespace lantrov::app {

// True when `name` can only ever denote one folder directly below PROJECTS:
// not empty, not "." or "..", and without "/", "\" or control characters.
bool Project_Name_Is_Safe(std::string_view name);

}  // namespace lantrov::app
