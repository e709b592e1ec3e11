#include "common/xml.h"

#include "common/atomic_file.h"
#include "common/error.h"

#include <utility>

namespace lantrov::xml {

namespace {

constexpr unsigned Parse_Options = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                   pugi::parse_ws_pcdata_single;

// 1-based line and column of a byte offset.
std::string Position_Of(std::string_view text, std::ptrdiff_t offset)
{
    if (offset < 0) offset = 0;
    const auto end = static_cast<std::size_t>(offset) < text.size() ? static_cast<std::size_t>(offset)
                                                                    : text.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - line_start + 1);
}

// pugixml writes a carriage return in element text as it is, and a parser
// reads every line end as a line feed, so a value holding one would come back
// changed. Each one in text is made a character reference, as attribute
// values already have. Comments, instructions, CDATA sections and the
// doctype cannot carry one either way and are copied as they are.
std::string Carriage_Returns_As_References(std::string written)
{
    if (written.find('\r') == std::string::npos) return written;
    constexpr std::pair<std::string_view, std::string_view> Verbatim[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!DOCTYPE", ">"}};
    std::string out;
    out.reserve(written.size() + 64);
    std::size_t i = 0;
    while (i < written.size()) {
        std::size_t verbatim_end = std::string::npos;
        for (const auto& [open, close] : Verbatim) {
            if (written.compare(i, open.size(), open) == 0) {
                const std::size_t found = written.find(close, i + open.size());
                verbatim_end = found == std::string::npos ? written.size() : found + close.size();
                break;
            }
        }
        if (verbatim_end != std::string::npos) {
            out.append(written, i, verbatim_end - i);
            i = verbatim_end;
        } else {
            if (written[i] == '\r') {
                out += "&#13;";
            } else {
                out += written[i];
            }
            ++i;
        }
    }
    return out;
}

}  // namespace

void Parse(pugi::xml_document& doc, std::string_view text, const std::string& source_name)
{
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), Parse_Options);
    if (!result) {
        doc.reset();
        throw Error("\"" + source_name + "\" is not valid XML: " + result.description() + " at " +
                    Position_Of(text, result.offset));
    }
}

void Load_File(pugi::xml_document& doc, const std::string& path, std::size_t limit)
{
    Parse(doc, Read_File(path, limit), path);
}

pugi::xml_node First_Node(const pugi::xml_document& doc)
{
    return doc.first_child();
}

pugi::xml_node Child_Element(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && name == child.name()) return child;
    }
    return {};
}

std::string Element_Text(pugi::xml_node element)
{
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

pugi::xml_node Append_Text_Element(pugi::xml_node parent, const char* name, std::string_view text)
{
    pugi::xml_node element = parent.append_child(name);
    if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    return element;
}

std::string To_String(const pugi::xml_document& doc, Layout layout)
{
    struct String_Writer : pugi::xml_writer {
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
        std::string text;
    } writer;
    const unsigned format = layout == Layout::Indented ? pugi::format_indent : pugi::format_raw;
    doc.save(writer, "  ", format | pugi::format_no_declaration, pugi::encoding_utf8);
    return Carriage_Returns_As_References(std::move(writer.text));
}

void Save_File(const pugi::xml_document& doc, const std::string& path, Layout layout)
{
    Write_File_Atomically(path, To_String(doc, layout));
}

}  // namespace lantrov::xml
