#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lantrov::app {

// The language tab shows six languages a page.
inline constexpr int Langs_Per_Page = 6;

// Orders two language file names: true when `a` comes before `b`.
using Lang_Order = std::function<bool(const std::string& a, const std::string& b)>;

// ASCII letter case ignored, then byte order.
bool Less_Ignoring_Ascii_Case(const std::string& a, const std::string& b);

// The language files of `language_dir` the user may choose: regular files
// named "<name>.lng" (letter case as the loader opens them) that are not
// read-only, that is that carry a write permission bit for someone, sorted
// by `less`. A missing folder gives none.
std::vector<std::string> Create_Lang_List(const std::string& language_dir,
                                          const Lang_Order& less = Less_Ignoring_Ascii_Case);

// The language name of a listed file: the file name without ".lng".
std::string Lang_Name_Of(const std::string& file_name);

// What page `page` (from 1) of a list of `count` languages shows.
struct TLang_Page {
    int pages = 0;          // (count + 5) / 6; 0 when there are no languages
    int slot_count = 0;     // visible slots, 0 to 6, filled from slot 1
    bool prev_visible = false;
    bool next_visible = false;
};
TLang_Page Lang_Page(int count, int page);

// Index in the list of the language shown in `slot` (1 to 6) of `page`.
int Lang_Entry(int page, int slot);

// The page after `page` (or before it), staying within 1 to `pages`.
int Step_Lang_Page(int page, int pages, bool forward);

// The flag of language `name`: "<name>.bmp", else "DefaultFlag.bmp", in
// `language_dir`; empty when neither file exists.
std::string Flag_Picture(const std::string& language_dir, const std::string& name);

}  // namespace lantrov::app
