#pragma once

#include "image/opcua_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace lantrov::image {

// The enabled servers of an OPC_UA_Client.xml, each with its enabled read
// variables followed by its enabled write variables, converted to the
// compiler's records (addresses not yet computed). `file` names the file in
// messages. A text that is not well-formed XML, lacks a structure element or
// a required attribute, or holds a NameSpaceIndex, Position or read Time that
// is not an integer throws an Error naming the file, the server, the variable
// and the attribute.
//
// Files in the form the editor writes (UTF-8 elements and attributes, no
// comments, text or declarations) are read in one pass over the text; any
// other file, and every file with a fault, goes through the full XML parser,
// so both give the same records and the same messages.
std::vector<TOPC_UA_Server> Read_Client_Servers(const std::string& text, const std::string& file);

}  // namespace lantrov::image
