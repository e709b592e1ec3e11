#include "update/update_job.h"

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/file_limits.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/xml.h"

#include <pugixml.hpp>

#include <limits>
#include <optional>

namespace lantrov::update {

namespace job {

std::vector<Operation_Kind> Operations_Of(int update_option)
{
    switch (update_option) {
    case Firmware_And_Configuration: return {Operation_Kind::Firmware, Operation_Kind::Bank_1, Operation_Kind::Bank_2};
    case Firmware_Only: return {Operation_Kind::Firmware};
    case Configuration_Only: return {Operation_Kind::Bank_1, Operation_Kind::Bank_2};
    default: return {};
    }
}

}  // namespace job

namespace {

// A job is a few kilobytes; anything far larger is not one.
constexpr std::size_t Job_File_Limit = 1u << 20;

std::string Operation_Text(const job::Operation_Element& element, job::Operation_Kind kind, bool last,
                           const TUpdate_Request& request)
{
    const auto k = static_cast<std::size_t>(kind);
    switch (element.source) {
    case job::Source::Fixed: return element.texts[k];
    case job::Source::File_Name:
        return (kind == job::Operation_Kind::Firmware ? request.Master_Dir : request.Project_Dir) + element.texts[k];
    case job::Source::Read_Back: return request.Read_Back ? "1" : "0";
    case job::Source::GoToApp_After: return last ? "1" : "0";
    }
    return {};
}

// ---- reading

// Where a value was found, for the messages.
struct Place {
    const std::string& source;
    int operation;  // from 1; 0 for the job's header
};

[[noreturn]] void Fail(const Place& place, std::string_view element, std::string_view reason)
{
    std::string message = "The update job " + place.source + " cannot be used: ";
    if (place.operation > 0) message += "operation " + std::to_string(place.operation) + ", ";
    message += "element " + std::string(element) + " " + std::string(reason) + ".";
    throw Error(message);
}

std::string Required_Text(pugi::xml_node parent, const char* name, const Place& place)
{
    const pugi::xml_node element = xml::Child_Element(parent, name);
    if (!element) Fail(place, name, "is missing");
    return xml::Element_Text(element);
}

// Decimal, or hexadecimal after "0x"/"0X", up to `max`; blanks around are allowed.
std::optional<std::uint64_t> Unsigned(std::string_view text, std::uint64_t max)
{
    text = Trim(text);
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * base + digit;
        if (value > max) return std::nullopt;
    }
    return value;
}

template <class Integer>
Integer Number(pugi::xml_node parent, const char* name, const Place& place)
{
    const std::string text = Required_Text(parent, name, place);
    const auto value = Unsigned(text, std::numeric_limits<Integer>::max());
    if (!value) {
        Fail(place, name, "holds \"" + text + "\", not a number from 0 to " +
                              std::to_string(std::numeric_limits<Integer>::max()));
    }
    return static_cast<Integer>(*value);
}

bool Flag(pugi::xml_node parent, const char* name, const Place& place)
{
    const std::string text = Required_Text(parent, name, place);
    const std::string_view trimmed = Trim(text);
    if (trimmed != "0" && trimmed != "1") Fail(place, name, "holds \"" + text + "\", not 0 or 1");
    return trimmed == "1";
}

// A flag whose empty element means `if_empty`.
bool Flag_Or(pugi::xml_node parent, const char* name, const Place& place, bool if_empty)
{
    if (Trim(Required_Text(parent, name, place)).empty()) return if_empty;
    return Flag(parent, name, place);
}

std::vector<std::uint8_t> Byte_List(pugi::xml_node parent, const char* name, const Place& place)
{
    const std::string text = Required_Text(parent, name, place);
    std::vector<std::uint8_t> bytes;
    if (Trim(text).empty()) return bytes;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const auto value = Unsigned(rest.substr(0, comma), 0xFF);
        if (!value) Fail(place, name, "holds \"" + text + "\", not a list of bytes separated by commas");
        bytes.push_back(static_cast<std::uint8_t>(*value));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return bytes;
}

TUpdate_Operation Read_Operation(pugi::xml_node node, const Place& place)
{
    using namespace job;
    const auto name = [](Operation_Index index) { return Operation_Elements[index].name; };
    TUpdate_Operation op;
    op.Protection_Enabled = Flag_Or(node, name(Ope_Protection_Enabled), place, true);
    op.GoToBoot_Before = Flag(node, name(Ope_GoToBoot_Before), place);
    op.GoToApp_Before = Flag(node, name(Ope_GoToApp_Before), place);
    op.IP_Address = std::string(Trim(Required_Text(node, name(Ope_IP_Address), place)));
    op.Port = Number<std::uint16_t>(node, name(Ope_Port), place);
    op.Port_Sec = Number<std::uint16_t>(node, name(Ope_Port_Sec), place);
    op.Erase_Memory = Flag(node, name(Ope_Erase_Memory), place);
    op.FileName = Required_Text(node, name(Ope_FileName), place);
    if (op.FileName.empty()) Fail(place, name(Ope_FileName), "is empty");
    op.Start_Address = Number<std::uint32_t>(node, name(Ope_Start_Address), place);
    op.Memory_Type = Number<std::uint32_t>(node, name(Ope_Memory_Type), place);
    op.Bank_Type = Number<std::uint32_t>(node, name(Ope_Bank_Type), place);
    op.Read_Back = Flag(node, name(Ope_Read_Back), place);
    op.Write_CSS = Flag(node, name(Ope_Write_CSS), place);
    op.Address_CSS = Number<std::uint32_t>(node, name(Ope_Address_CSS), place);
    op.Command_CSS = Number<std::uint32_t>(node, name(Ope_Command_CSS), place);
    op.Write_Internal_Data = Flag(node, name(Ope_Write_Internal_Data), place);
    op.WID_Address = Number<std::uint32_t>(node, name(Ope_WID_Address), place);
    op.WID_Command = Number<std::uint32_t>(node, name(Ope_WID_Command), place);
    op.WID_Data = Byte_List(node, name(Ope_WID_Data), place);
    op.GoToApp_After = Flag(node, name(Ope_GoToApp_After), place);
    return op;
}

}  // namespace

std::string Update_Job_Path(const std::string& exe_dir)
{
    return Join_Path(exe_dir, job::File_Name);
}

std::string Updater_Path(const std::string& exe_dir)
{
    return Join_Path(exe_dir, job::Updater_Name);
}

std::string Update_Job_Document(const TUpdate_Request& request)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(job::Root);
    for (const job::Header_Element& element : job::Header) {
        xml::Append_Text_Element(root, element.name, element.text ? element.text : request.IP_Address_Dev);
    }
    xml::Append_Text_Element(root.append_child(job::Protections), job::Protection, job::Protection_Value);
    pugi::xml_node operations = root.append_child(job::Operations);
    const std::vector<job::Operation_Kind> kinds = job::Operations_Of(request.Update_Option);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        pugi::xml_node operation = operations.append_child(job::Operation);
        for (const job::Operation_Element& element : job::Operation_Elements) {
            xml::Append_Text_Element(operation, element.name,
                                     Operation_Text(element, kinds[k], k + 1 == kinds.size(), request));
        }
    }
    return xml::To_String(doc);
}

void Compile_XML_Parameter_New_Boot(const TUpdate_Request& request, const std::string& exe_dir)
{
    Write_File_Atomically(Update_Job_Path(exe_dir), Update_Job_Document(request));
}

TUpdate_Job Read_Update_Job(std::string_view text, const std::string& source_name)
{
    pugi::xml_document doc;
    xml::Parse(doc, text, source_name);
    const pugi::xml_node root = doc.document_element();
    const Place header{source_name, 0};
    if (std::string_view(root.name()) != job::Root) Fail(header, job::Root, "is not the root of the document");

    using namespace job;
    TUpdate_Job result;
    result.Version = Required_Text(root, Header[Version].name, header);
    result.Title = Required_Text(root, Header[Title].name, header);
    result.IP_Address_Dev = std::string(Trim(Required_Text(root, Header[IP_Address_Dev].name, header)));
    if (result.IP_Address_Dev.empty()) Fail(header, Header[IP_Address_Dev].name, "is empty");
    result.Application_Port = Number<std::uint16_t>(root, Header[Application_Port].name, header);
    result.Boot_Port = Number<std::uint16_t>(root, Header[Boot_Port].name, header);
    result.Boot_Port_Sec = Number<std::uint16_t>(root, Header[Boot_Port_Sec].name, header);
    result.Address_Protection = Number<std::uint32_t>(root, Header[Address_Protection].name, header);

    const pugi::xml_node protections = xml::Child_Element(root, job::Protections);
    if (!protections) Fail(header, job::Protections, "is missing");
    for (pugi::xml_node p = protections.child(job::Protection); p; p = p.next_sibling(job::Protection)) {
        const std::string value = xml::Element_Text(p);
        const auto number = Unsigned(value, std::numeric_limits<std::uint32_t>::max());
        if (!number) Fail(header, job::Protection, "holds \"" + value + "\", not a number");
        result.Protections.push_back(static_cast<std::uint32_t>(*number));
    }

    const pugi::xml_node operations = xml::Child_Element(root, job::Operations);
    if (!operations) Fail(header, job::Operations, "is missing");
    int number = 0;
    for (pugi::xml_node op = operations.child(job::Operation); op; op = op.next_sibling(job::Operation)) {
        result.Operations.push_back(Read_Operation(op, Place{source_name, ++number}));
    }
    return result;
}

TUpdate_Job Load_Update_Job(const std::string& path)
{
    return Read_Update_Job(Read_File(path, Job_File_Limit), path);
}

}  // namespace lantrov::update
