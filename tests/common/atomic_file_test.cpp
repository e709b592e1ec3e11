#include "common/atomic_file.h"
#include "common/error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace lantrov {
namespace {

using test::Read_Bytes;
using test::Temp_Dir;
using test::Write_Bytes;

std::size_t Entries_In(const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(Write_File_Atomically, ReplacesTheFileAndLeavesNoTemporaryFile)
{
    Temp_Dir dir;
    const std::string path = dir / "settings.xml";
    Write_Bytes(path, "old");
    ::chmod(path.c_str(), 0640);

    const std::string content("new\0bytes", 9);
    Write_File_Atomically(path, content);

    EXPECT_EQ(Read_Bytes(path), content);
    EXPECT_EQ(Entries_In(dir.Path()), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's permissions are kept";
}

TEST(Write_File_Atomically, FailureNamesThePathAndKeepsTheOldFile)
{
    Temp_Dir dir;
    const std::string path = dir / "missing-folder/file.bin";
    try {
        Write_File_Atomically(path, "x");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos) << error.what();
    }

    // A target that is a folder cannot be replaced: the folder and its content stay.
    const std::string folder = dir / "taken";
    std::filesystem::create_directory(folder);
    Write_Bytes(folder + "/keep", "kept");
    EXPECT_THROW(Write_File_Atomically(folder, "x"), Error);
    EXPECT_EQ(Read_Bytes(folder + "/keep"), "kept");
    EXPECT_EQ(Entries_In(dir.Path()), 1u) << "the temporary file is removed";
}

TEST(Write_File_Atomically, FollowsSymbolicLinksAndKeepsThem)
{
    Temp_Dir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_directory(dir / "links");
    Write_Bytes(dir / "real/ParGen.xml", "old");
    // links/ParGen.xml -> chain -> ../real/ParGen.xml, both relative to the link's own folder.
    std::filesystem::create_symlink("../real/ParGen.xml", dir / "links/chain");
    std::filesystem::create_symlink("chain", dir / "links/ParGen.xml");

    Write_File_Atomically(dir / "links/ParGen.xml", "new");

    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/ParGen.xml"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/chain"));
    EXPECT_EQ(Read_Bytes(dir / "real/ParGen.xml"), "new");
    EXPECT_EQ(Entries_In(dir / "real"), 1u);
    EXPECT_EQ(Entries_In(dir / "links"), 2u);

    // A link to a file not there yet creates that file.
    std::filesystem::create_symlink("../real/bank1.bin", dir / "links/bank1.bin");
    Write_File_Atomically(dir / "links/bank1.bin", "b1");
    EXPECT_EQ(Read_Bytes(dir / "real/bank1.bin"), "b1");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "links/bank1.bin"));
}

TEST(Write_File_Atomically, RefusesAFileWithoutWritePermission)
{
    // No write permission bit at all: refused for every user, root included.
    Temp_Dir dir;
    const std::string path = dir / "bank1.bin";
    Write_Bytes(path, "old");
    ::chmod(path.c_str(), 0444);
    try {
        Write_File_Atomically(path, "new");
        FAIL() << "a read-only file was replaced";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Permission denied"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Read_Bytes(path), "old");
    EXPECT_EQ(Entries_In(dir.Path()), 1u);
}

TEST(Write_Files_Atomically, ReplacesNothingWhenOneFileFails)
{
    Temp_Dir dir;
    Write_Bytes(dir / "bank1.bin", "old 1");
    std::filesystem::create_directory(dir / "bank2.bin");
    const std::string new_1 = "new 1";
    const std::string new_2 = "new 2";
    EXPECT_THROW(Write_Files_Atomically({{dir / "bank1.bin", new_1}, {dir / "bank2.bin", new_2}}), Error);
    EXPECT_EQ(Read_Bytes(dir / "bank1.bin"), "old 1");
    EXPECT_EQ(Entries_In(dir.Path()), 2u) << "the temporary files are removed";

    std::filesystem::remove(dir / "bank2.bin");
    Write_Files_Atomically({{dir / "bank1.bin", new_1}, {dir / "bank2.bin", new_2}});
    EXPECT_EQ(Read_Bytes(dir / "bank1.bin"), "new 1");
    EXPECT_EQ(Read_Bytes(dir / "bank2.bin"), "new 2");
}

TEST(Read_File, ReadsBytesAndReportsMissingFiles)
{
    Temp_Dir dir;
    Write_Bytes(dir / "a", std::string("\xFF\0z", 3));
    EXPECT_EQ(Read_File(dir / "a", 3), std::string("\xFF\0z", 3));
    EXPECT_THROW(Read_File(dir / "none", 100), Error);
    EXPECT_THROW(Read_File(dir.Path(), 100), Error);
}

TEST(Read_File, RefusesWhatIsTooLargeOrNoFile)
{
    Temp_Dir dir;
    // A 30 GiB file without data blocks: refused before anything is allocated for it.
    const std::string huge = dir / "Lantrov.xml";
    Write_Bytes(huge, "");
    std::filesystem::resize_file(huge, 30ull << 30);
    Write_Bytes(dir / "four", "1234");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {huge, "larger than 1024 bytes"},
        {dir / "four", "larger than 3 bytes"},
        {dir / "pipe", "not a regular file"},   // would block an ordinary read for ever
        {"/dev/zero", "not a regular file"},   // would never end
    };
    for (const auto& c : cases) {
        try {
            Read_File(c.path, c.path == huge ? 1024 : 3);
            ADD_FAILURE() << c.path << " was read";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.path), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace lantrov
