#include "lang/load_language.h"

#include "common/error.h"
#include "common/paths.h"
#include "lang/lang_file.h"

namespace lantrov::lang {

std::string Load_Language(String_Table& table, const std::string& language_dir, std::string& language_name)
{
    table.Load_English_Table();
    std::string problem;
    // Overlays one file; a file that cannot be read leaves the table as it was.
    const auto overlay = [&](const std::string& path) {
        if (Nothing_At(path)) return false;
        try {
            Load_Lang_File(table, path);
            return true;
        } catch (const Error& error) {
            if (problem.empty()) problem = error.what();
            return false;
        }
    };
    // An empty name would point at a hidden ".lng" file; it means no language chosen.
    if (!language_name.empty() && overlay(Join_Path(language_dir, language_name + ".lng"))) return problem;
    language_name = "English";
    overlay(Join_Path(language_dir, "English.lng"));
    return problem;
}

}  // namespace lantrov::lang
