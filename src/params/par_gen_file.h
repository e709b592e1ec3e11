#pragma once

#include "params/par_gen.h"

#include <pugixml.hpp>

#include <optional>
#include <string>

namespace lantrov::params {

inline constexpr const char* Par_Gen_Root_Name = "Par_Gen";
inline constexpr const char* Par_Gen_Comment = "SW_VERSION = 1.001";

// Reads ParGen.xml. A missing file gives the defaults of TPar_Gen; each key
// that is missing or not plain text gives its Key_Missing_Par_Gen value.
// A file that is not well-formed XML throws an Error with the parser's message.
TPar_Gen Load_Par_Gen(const std::string& path);

// Writes the whole document anew, atomically; throws an Error when it cannot.
void Save_Par_Gen(const TPar_Gen& par_gen, const std::string& path);

// The key a field of TPar_Gen is stored under, from the one table of the file's keys.
const char* Key_Name(const Par_Gen_Member& member);

// The text of a key below the parameter root: the first child element called
// `name`, when its content is empty or one text node; otherwise nothing.
// Shared by every reader of ParGen.xml, so all find keys the same way.
std::optional<std::string> Par_Gen_Key_Text(pugi::xml_node root, const char* name);

}  // namespace lantrov::params
