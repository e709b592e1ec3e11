#include "lang/load_language.h"

#include "common/paths.h"
#include "lang/lang_file.h"

namespace lantrov::lang {

void Load_Language(String_Table& table, const std::string& language_dir, std::string& language_name)
{
    table.Load_English_Table();
    // An empty name would point at a hidden ".lng" file; it means no language chosen.
    if (!language_name.empty()) {
        const std::string path = Join_Path(language_dir, language_name + ".lng");
        if (File_Exists(path)) {
            Load_Lang_File(table, path);
            return;
        }
    }
    language_name = "English";
    const std::string english = Join_Path(language_dir, "English.lng");
    if (File_Exists(english)) Load_Lang_File(table, english);
}

}  // namespace lantrov::lang
