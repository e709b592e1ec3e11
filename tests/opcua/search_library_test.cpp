#include "opcua/search_library.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lantrov::opcua {
namespace {

TEST(Search_Library_Test, BindsTheBuiltLibraryAndItsFunctions)
{
    const TSearch_Library library(LANTROV_SEARCH_LIBRARY);
    ASSERT_TRUE(library.Loaded()) << library.Problem();
    opcua_structure record{};
    EXPECT_EQ(library.Return_Variable(&record, 5), -1);  // nothing browsed yet
    const opcua_server_to_discover no_address{"", 0, "", "", "", "", 0, 0};
    EXPECT_LE(library.Begin(no_address), 0);
}

TEST(Search_Library_Test, AMissingOrBrokenLibraryBindsNothingAndSaysWhy)
{
    test::Temp_Dir dir;
    const std::string not_a_library = dir.Path() + "/libOPC_UA_Search.so";
    std::ofstream(not_a_library) << "not a shared object";
    for (const std::string& path : {dir.Path() + "/missing.so", not_a_library, std::string("libc.so.6")}) {
        const TSearch_Library library(path);
        EXPECT_FALSE(library.Loaded()) << path;
        EXPECT_FALSE(library.Problem().empty()) << path;
        const opcua_server_to_discover server{"opc.tcp://127.0.0.1:1", 0, "", "", "", "", 0, 0};
        EXPECT_EQ(library.Begin(server), 0);
        opcua_structure record{};
        EXPECT_EQ(library.Return_Variable(&record, 0), -1);
    }
}

}  // namespace
}  // namespace lantrov::opcua
