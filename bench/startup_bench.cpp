// Start-up costs: the string table, a full language file and the whole workspace start.
#include "app/application.h"
#include "app/settings_file.h"
#include "common/text_to_int.h"
#include "lang/lang_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace lantrov;

// A language file that sets every entry, with comments and pilcrows, as a translator would write it.
std::string Full_Language_File()
{
    std::string text = "; Lantrov language file\r\n";
    for (int n = 0; n < lang::String_Table::String_Count; ++n) {
        text += "STR" + std::to_string(n) + " = ";
        text += n % 7 == 0 ? "\xC2\xB6 Voce di men\xC3\xB9 numero " + std::to_string(n) + " \xC2\xB6"
                           : "Testo tradotto numero " + std::to_string(n) + " /#/ nota";
        text += "\r\n";
    }
    return text;
}

void BM_Load_English_Table(benchmark::State& state)
{
    lang::String_Table table;
    for (auto _ : state) {
        table.Load_English_Table();
        benchmark::DoNotOptimize(table[0].data());
    }
}
BENCHMARK(BM_Load_English_Table);

void BM_Apply_Full_Language_File(benchmark::State& state)
{
    const std::string bytes = Full_Language_File();
    lang::String_Table table;
    table.Load_English_Table();
    for (auto _ : state) {
        lang::Apply_Lang_Text(table, lang::Decode_Lang_Text(bytes));
        benchmark::DoNotOptimize(table[3599].data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Apply_Full_Language_File);

void BM_Start_Workspace(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "lantrov-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    app::TWorkspace seed;
    seed.Exe_Dir = folder;
    seed.Language_Name = "Italiano";
    std::filesystem::create_directories(folder + "/LANGUAGE");
    std::ofstream(folder + "/LANGUAGE/Italiano.lng", std::ios::binary) << Full_Language_File();
    app::Save_Setting(seed);

    for (auto _ : state) {
        app::TApplication application(folder, [] { return false; });
        application.Start_Workspace();
        benchmark::DoNotOptimize(application.String_Table[0].data());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Start_Workspace)->Unit(benchmark::kMicrosecond);

void BM_Text_To_Int_Def(benchmark::State& state)
{
    const char* texts[] = {"192", "  -2147483648", "$FFFFFFFF", "0x1A2B", "abc", "10000000"};
    for (auto _ : state) {
        for (const char* text : texts) benchmark::DoNotOptimize(Text_To_Int_Def(text, -1));
    }
}
BENCHMARK(BM_Text_To_Int_Def);

}  // namespace

BENCHMARK_MAIN();
