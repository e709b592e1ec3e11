#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace lantrov::xml {

// Parses `text` keeping comments, declarations and processing instructions as
// nodes, so that "the document's first node" means what the file holds.
// Whitespace between elements is dropped; an element holding only blanks keeps them.
// Throws an Error with the parser's message and its line and column.
void Parse(pugi::xml_document& doc, std::string_view text, const std::string& source_name);

// Reads and parses a file of at most `limit` bytes; a file that cannot be
// read or parsed throws an Error.
void Load_File(pugi::xml_document& doc, const std::string& path, std::size_t limit);

// The document's first child node, whatever its kind (element, comment,
// declaration, ...); an empty handle for an empty document.
pugi::xml_node First_Node(const pugi::xml_document& doc);

// The first child element of `parent` called `name`, or an empty handle.
pugi::xml_node Child_Element(pugi::xml_node parent, std::string_view name);

// The text content of an element exactly as written (no trimming).
std::string Element_Text(pugi::xml_node element);

// Appends <name>text</name> to `parent` and returns the new element.
pugi::xml_node Append_Text_Element(pugi::xml_node parent, const char* name, std::string_view text);

// Indented for files a person may read and edit, or all on one line.
enum class Layout { Indented, Raw };

// Serialises without an XML declaration, UTF-8; line breaks inside
// attribute values are written as character references.
std::string To_String(const pugi::xml_document& doc, Layout layout = Layout::Indented);

// Serialises and replaces the file atomically; throws an Error on failure.
void Save_File(const pugi::xml_document& doc, const std::string& path, Layout layout = Layout::Indented);

}  // namespace lantrov::xml
