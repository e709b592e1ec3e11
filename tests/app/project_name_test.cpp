#include "app/project_name.h"

#include <gtest/gtest.h>

namespace lantrov::app {
namespace {

TEST(Project_Name_Is_Safe, RefusesNamesThatLeaveTheProjectsFolder)
{
    for (const char* name : {"Line1", "Linea 1", "a.b", "...", "Unit\u00E0", " x "}) {
        EXPECT_TRUE(Project_Name_Is_Safe(name)) << name;
    }
    for (const char* name : {"", ".", "..", "a/b", "../x", "a\\b", "tab\there", "new\nline", "del\x7F"}) {
        EXPECT_FALSE(Project_Name_Is_Safe(name)) << name;
    }
}

}  // namespace
}  // namespace lantrov::app
