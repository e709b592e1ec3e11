#include "app/language_list.h"

#include "common/paths.h"

#include <algorithm>
#include <compare>
#include <filesystem>
#include <sys/stat.h>

namespace lantrov::app {

namespace {

constexpr std::string_view Lang_Extension = ".lng";

// ASCII letter case folded; bytes compare unsigned, as std::string does.
unsigned char Fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// A regular file that is not read-only: someone may write it. Whether this
// user may is not asked; the loader only reads it.
bool Not_Read_Only_File(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return (info.st_mode & 0222) != 0;
}

}  // namespace

bool Less_Ignoring_Ascii_Case(const std::string& a, const std::string& b)
{
    const auto order = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Fold(x) <=> Fold(y); });
    if (order != 0) return order < 0;
    return a < b;  // names that differ only in case keep a fixed order
}

std::vector<std::string> Create_Lang_List(const std::string& language_dir, const Lang_Order& less)
{
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(language_dir, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // A file named just ".lng" would give a language without a name.
        if (name.size() <= Lang_Extension.size() || !name.ends_with(Lang_Extension)) continue;
        if (Not_Read_Only_File(it->path().string())) files.push_back(std::move(name));
    }
    std::sort(files.begin(), files.end(), less);
    return files;
}

std::string Lang_Name_Of(const std::string& file_name)
{
    return file_name.substr(0, file_name.size() - std::min(file_name.size(), Lang_Extension.size()));
}

TLang_Page Lang_Page(int count, int page)
{
    TLang_Page shown;
    shown.pages = (count + Langs_Per_Page - 1) / Langs_Per_Page;
    shown.slot_count = std::clamp(count - Langs_Per_Page * (page - 1), 0, Langs_Per_Page);
    shown.prev_visible = page > 1;
    // With no languages there is no page to go to.
    shown.next_visible = page < shown.pages;
    return shown;
}

int Lang_Entry(int page, int slot)
{
    return Langs_Per_Page * (page - 1) + slot - 1;
}

int Step_Lang_Page(int page, int pages, bool forward)
{
    if (forward) return pages >= page + 1 ? page + 1 : page;
    return page - 1 > 0 ? page - 1 : page;
}

std::string Flag_Picture(const std::string& language_dir, const std::string& name)
{
    for (const std::string& file : {name + ".bmp", std::string("DefaultFlag.bmp")}) {
        std::string path = Join_Path(language_dir, file);
        if (File_Exists(path)) return path;
    }
    return {};
}

}  // namespace lantrov::app
