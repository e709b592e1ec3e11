#include "app/settings_file.h"

#include "common/error.h"
#include "common/file_limits.h"
#include "common/paths.h"
#include "common/xml.h"

#include <variant>

namespace lantrov::app {

namespace {

using Text_Field = std::string TWorkspace::*;
using Flag_Field = bool TWorkspace::*;

// One saved value: where it sits in the file, which field holds it and its
// default. The table's order is the order of the file.
struct Setting {
    const char* group;
    const char* element;
    std::variant<Text_Field, Flag_Field> field;
    const char* default_text;  // texts only; flags default to false
};

const Setting Settings[] = {
    {"lastproj", "projectname", &TWorkspace::Project_Name, ""},
    {"lastipadd", "ipaddress", &TWorkspace::Device_IP, "192.168.2.205"},
    {"lastlang", "language", &TWorkspace::Language_Name, "English"},
    {"lastinternet", "enable_internet", &TWorkspace::enable_internet, nullptr},
    {"lastinternet", "enable_update", &TWorkspace::enable_update, nullptr},
    {"lastinternet", "enable_jump_field_tables", &TWorkspace::enable_jump_field_tables, nullptr},
    {"lastinternet", "Double_Click_Auto_Size", &TWorkspace::Double_Click_Auto_Size, nullptr},
};

// Sets a value from its element's text, or to its default when the element is missing.
void Apply(TWorkspace& workspace, const Setting& setting, pugi::xml_node element)
{
    if (const auto* text_field = std::get_if<Text_Field>(&setting.field)) {
        workspace.*(*text_field) = element ? xml::Element_Text(element) : setting.default_text;
    } else {
        workspace.*std::get<Flag_Field>(setting.field) = element && xml::Element_Text(element) == "1";
    }
}

}  // namespace

std::string Settings_File(const TWorkspace& workspace)
{
    return Join_Path(workspace.Exe_Dir, Settings_File_Name);
}

std::string Load_Setting(TWorkspace& workspace)
{
    pugi::xml_document doc;
    const std::string path = Settings_File(workspace);
    std::string problem;
    if (!Nothing_At(path)) {
        try {
            xml::Load_File(doc, path, Settings_File_Limit);
        } catch (const Error& error) {
            // A settings file that cannot be read or parsed is treated as absent.
            doc.reset();
            problem = error.what();
        }
    }
    const pugi::xml_node root = xml::First_Node(doc);
    for (const Setting& setting : Settings) {
        const pugi::xml_node group = xml::Child_Element(root, setting.group);
        Apply(workspace, setting, xml::Child_Element(group, setting.element));
    }
    return problem;
}

void Save_Setting(const TWorkspace& workspace)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    pugi::xml_node group;
    for (const Setting& setting : Settings) {
        if (!group || std::string_view(group.name()) != setting.group) group = root.append_child(setting.group);
        if (const auto* text_field = std::get_if<Text_Field>(&setting.field)) {
            xml::Append_Text_Element(group, setting.element, workspace.*(*text_field));
        } else {
            xml::Append_Text_Element(group, setting.element,
                                     workspace.*std::get<Flag_Field>(setting.field) ? "1" : "0");
        }
    }
    xml::Save_File(doc, Settings_File(workspace));
}

}  // namespace lantrov::app
