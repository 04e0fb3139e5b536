// Which folder the program writes to: its own only as a portable copy outside the system's folders.
#include "core/data_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace vx;
using namespace vx::test;

// SystemPrefixOf maps a program folder to the system top-level folder it lies under, or to empty.
// It first tidies ".." and doubled slashes, so "/home/../usr/bin" gives "/usr". It matches whole
// path components only, so "/usrx" gives empty. "/usr/local/bin" counts as "/usr". A system name
// deeper in the path, as in "/tmp/root/usr/bin/", does not count. "/", a relative path and "" all
// give empty.
TEST(DataFolder, SystemPrefixOf) {
    const struct {
        const char* path;
        const char* prefix;
    } cases[] = {
        {"/usr/bin/", "/usr"},
        {"/usr", "/usr"},
        {"/usr/local/bin/", "/usr"},
        {"/bin/", "/bin"},
        {"/sbin", "/sbin"},
        {"/lib64/vxprint/", "/lib64"},
        {"/etc/vxprint/", "/etc"},
        {"/home/../usr/bin", "/usr"},
        {"//usr//bin/", "/usr"},
        {"/usrx/bin/", ""},
        {"/library/", ""},
        {"/opt/vxprint/", ""},
        {"/home/u/vxprint/", ""},
        {"/var/lib/vxprint/", ""},
        {"/tmp/root/usr/bin/", ""},
        {"/", ""},
        {"usr/bin", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemPrefixOf(c.path), c.prefix) << c.path;
}

// A folder is portable only when it is outside the system folders and does not end in a bin or
// sbin component. So "/opt/vxprint/sbin/", "/home/u/.local/bin" and "/tmp/root/usr/bin/" are not
// portable, even though SystemPrefixOf gives empty for them. "/opt/binaries/" stays portable
// because only whole components count.
TEST(DataFolder, IsPortableFolder) {
    const struct {
        const char* folder;
        bool portable;
    } cases[] = {
        {"/home/u/vxprint/", true},    {"/opt/vxprint", true},        {"/work/build/src/app/", true},
        {"/opt/binaries/", true},      {"/usr/bin/", false},          {"/usr/local/bin", false},
        {"/usr/lib/vxprint/", false},  {"/tmp/root/usr/bin/", false}, {"/home/u/.local/bin", false},
        {"/opt/vxprint/sbin/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPortableFolder(c.folder), c.portable) << c.folder;
}

namespace {
// The per-user folders under a fresh HOME for one test; the environment is put back afterwards.
class DataFolderChoice : public ::testing::Test {
  protected:
    // Each variable in kNames is saved, with nullopt for one that was unset, and then removed, so
    // the resolver sees no XDG variables and falls back to paths under HOME. HOME is then
    // overwritten to point at the fresh temporary folder.
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("HOME", home.path().c_str(), 1);
    }
    // Each saved variable is put back: one that had a value is set again and one that had none is
    // unset, so later tests in the same process see the original environment.
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

    // HOME must be listed here so that its old value is saved before SetUp overwrites it.
    static constexpr const char* kNames[] = {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    // This member is built before SetUp runs, so its path is ready for setenv. Every per-user path
    // the tests expect is built from it.
    TempDir home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
} // namespace

// A writable copy outside the system folders is its own data folder, and its trailing slash is
// kept.
TEST_F(DataFolderChoice, OwnFolderOnlyWhenWritableAndOutsideTheSystemsFolders) {
    TempDir copy;
    EXPECT_EQ(ResolveDataPaths(copy.path() + "/", std::nullopt).base, copy.path() + "/");

    // /usr/bin is writable for root, yet never the data folder; nor through a link to it, nor the
    // usr/bin of a package unpacked into a folder of one's own.
    std::filesystem::create_directory_symlink("/usr/bin", copy.file("linked"));
    // Besides /usr/bin and a link to it, the cases include a usr/bin created inside a writable
    // temporary folder.
    std::filesystem::create_directories(copy.file("root/usr/bin"));
    for (const std::string& programDir :
         {std::string("/usr/bin/"), copy.file("linked") + "/", copy.file("root/usr/bin/")}) {
        // With the XDG variables unset, each case falls back to the fake HOME: state goes under
        // .local/state, settings under .config and the temp folder under .cache.
        const DataPaths paths = ResolveDataPaths(programDir, std::nullopt);
        EXPECT_EQ(paths.base, home.file(".local/state/vxprint/")) << programDir;
        EXPECT_EQ(paths.logFile, home.file(".local/state/vxprint/vxprint.log")) << programDir;
        EXPECT_EQ(paths.iniFile, home.file(".config/vxprint/system.ini")) << programDir;
        EXPECT_EQ(paths.tempDir, home.file(".cache/vxprint/temp/")) << programDir;
        // Resolving also creates the state folder; it does not only name it.
        EXPECT_TRUE(std::filesystem::is_directory(home.file(".local/state/vxprint"))) << programDir;
    }
}

// A chosen data dir overrides even a system program folder. It gets a trailing slash and is
// created, and the per-user defaults are never touched, so no .local appears under HOME.
TEST_F(DataFolderChoice, DataDirOptionWins) {
    const DataPaths paths = ResolveDataPaths("/usr/bin/", home.file("chosen"));
    EXPECT_EQ(paths.base, home.file("chosen/"));
    EXPECT_EQ(paths.logFile, home.file("chosen/vxprint.log"));
    EXPECT_TRUE(std::filesystem::is_directory(home.file("chosen")));
    EXPECT_FALSE(std::filesystem::exists(home.file(".local")));
}
