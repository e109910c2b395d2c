// Where the desktop game keeps progress and finds its assets: the XDG base-directory rules and
// the order in which the asset folders are tried.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataPaths.h"
#include "support/CaseText.h"
#include "support/GameFixture.h"

namespace {

// A null pointer stands for a variable that is not set, which is a different case from an empty
// string.
struct FolderCase {
    const char* xdg;
    const char* home;
    const char* expected;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    // Null must be told apart before quoting, so that a failing case shows unset and empty
    // differently.
    const auto variable = [out](const char* value) {
        if (value)
            *out << casetext::quoted(value, 64);
        else
            *out << "unset";
    };
    *out << "{XDG_DATA_HOME ";
    variable(c.xdg);
    *out << ", HOME ";
    variable(c.home);
    *out << " -> " << casetext::quoted(c.expected, 64) << "}";
}

class DataFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolder, FollowsTheBaseDirectoryRules) {
    const FolderCase& c = GetParam();
    EXPECT_EQ(desktop::dataFolderFor(c.xdg, c.home), c.expected);
}

// An absolute XDG_DATA_HOME wins over HOME and gets "/numbrel" appended. Without a usable value in
// either variable the result is empty.
INSTANTIATE_TEST_SUITE_P(Environment, DataFolder,
                         ::testing::Values(FolderCase{"/x/data", "/home/p", "/x/data/numbrel"},
                                           FolderCase{nullptr, "/home/p", "/home/p/.local/share/numbrel"},
                                           FolderCase{"", "/home/p", "/home/p/.local/share/numbrel"},
                                           // A relative XDG_DATA_HOME is invalid and must be ignored.
                                           FolderCase{"relative/data", "/home/p",
                                                      "/home/p/.local/share/numbrel"},
                                           FolderCase{nullptr, nullptr, ""}, FolderCase{nullptr, "", ""}));

TEST(AssetRoot, EnvironmentThenInstalledCopyThenBuildTree) {
    gametest::ScratchFolder scratch;
    const std::string installed = scratch.path() + "/share/numbrel/assets";
    const std::string build = scratch.path() + "/build/assets";
    std::filesystem::create_directories(build);
    bool found = false;

    // Only the build folder exists so far, so the missing installed copy is passed over.
    EXPECT_EQ(desktop::chooseAssetRoot(nullptr, installed, build, found), build);
    EXPECT_TRUE(found);

    std::filesystem::create_directories(installed);
    // With both folders present the installed one comes first, and an empty variable counts as not
    // set.
    EXPECT_EQ(desktop::chooseAssetRoot(nullptr, installed, build, found), installed);
    EXPECT_TRUE(found);
    EXPECT_EQ(desktop::chooseAssetRoot("", installed, build, found), installed);

    EXPECT_EQ(desktop::chooseAssetRoot(build.c_str(), installed, build, found), build);
    EXPECT_TRUE(found);
    // A path from the environment is returned even when it does not exist; found reports the
    // failure instead of another folder being taken silently.
    EXPECT_EQ(desktop::chooseAssetRoot("/no/such/assets", installed, build, found), "/no/such/assets");
    EXPECT_FALSE(found);

    std::filesystem::remove_all(scratch.path() + "/share");
    std::filesystem::remove_all(build);
    // With nothing on disk the build path is still returned, so the caller has a path to name, and
    // found is false.
    EXPECT_EQ(desktop::chooseAssetRoot(nullptr, installed, build, found), build);
    EXPECT_FALSE(found);
}

TEST(AssetRoot, TheInstalledCopyLiesInShareBesideTheBinariesFolder) {
    EXPECT_EQ(desktop::installedShareFolder("/usr/local/bin", "assets"), "/usr/local/share/numbrel/assets");
    EXPECT_EQ(desktop::installedShareFolder("/opt/n/bin", "strings"), "/opt/n/share/numbrel/strings");
    // An unknown binary folder gives an empty result rather than a path relative to the working
    // folder.
    EXPECT_EQ(desktop::installedShareFolder("", "assets"), "");
    EXPECT_FALSE(desktop::executableFolder().empty());
}

} // namespace
