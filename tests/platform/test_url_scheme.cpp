/*
 * Tests the Linux desktop URL-scheme support. registerUrlScheme writes a desktop entry into an
 * applications folder and sets the scheme's default in a mimeapps list, returning an empty string
 * on success or the path it could not write. desktopExecArgument and splitDesktopExec are checked
 * as a round trip of Exec-line quoting. desktopEntryExec is checked as a lookup of an entry's Exec
 * value across folders searched in the given order.
 */
#include "platform/ini_file.h"
#include "platform/url_scheme.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace vx::platform;

TEST(UrlScheme, RegistersHandlerAndKeepsOtherDefaults) {
    vx::test::TempDir dir;
    // Only the config folder is created here. The applications folder under share does not exist
    // yet, so the empty result below requires registerUrlScheme to create it.
    UrlSchemeFolders folders{dir.path() + "/share/applications", dir.path() + "/config/mimeapps.list"};
    std::filesystem::create_directories(dir.path() + "/config");
    // Entries already present in two groups, so the test can show the registration adds its key
    // without dropping other defaults or associations.
    vx::test::writeFile(folders.mimeappsList,
                        "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\n"
                        "x=y.desktop\n");
    vx::test::writeFile(dir.path() + "/old", "");
    UrlSchemeRegistration r{"zevidadudodadudadazu", "vxprint-url-handler.desktop", "VXPrint",
                            "/opt/VX Print/vxprint", "vxprint"};
    // An empty result means every file was written. The second call must rewrite the same key
    // rather than append one; the find/rfind check at the end proves this.
    EXPECT_EQ(registerUrlScheme(r, folders), "");
    EXPECT_EQ(registerUrlScheme(r, folders), ""); // again: rewritten, not duplicated

    std::string entry = vx::test::readFile(folders.applicationsDir + "/vxprint-url-handler.desktop");
    // The install path contains a blank, so the program argument is quoted, while the %u field
    // code stays bare.
    EXPECT_NE(entry.find("Exec=\"/opt/VX Print/vxprint\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/zevidadudodadudadazu;\n"), std::string::npos);
    EXPECT_NE(entry.find("Icon=vxprint\n"), std::string::npos);

    // The list is parsed back as an INI file so values are checked per group, not by text
    // position.
    auto list = IniFile::load(folders.mimeappsList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value("Default Applications", "x-scheme-handler/zevidadudodadudadazu"),
              "vxprint-url-handler.desktop");
    EXPECT_EQ(list->value("Default Applications", "text/html"), "firefox.desktop");
    EXPECT_EQ(list->value("Added Associations", "x"), "y.desktop");
    std::string text = vx::test::readFile(folders.mimeappsList);
    // find and rfind agree only when the key occurs at most once, and the value check above shows
    // it occurs.
    EXPECT_EQ(text.find("x-scheme-handler/zevidadudodadudadazu"),
              text.rfind("x-scheme-handler/zevidadudodadudadazu"));
}

TEST(UrlScheme, ReportsWhatCannotBeWritten) {
    // Nothing can be created under /proc, so registration fails.
    UrlSchemeFolders folders{"/proc/no-such/applications", "/proc/no-such/mimeapps.list"};
    UrlSchemeRegistration r{"s", "a.desktop", "A", "/bin/a", ""};
    // The path reported is the desktop entry's, the file inside the applications folder.
    EXPECT_EQ(registerUrlScheme(r, folders), "/proc/no-such/applications/a.desktop");
}

TEST(UrlScheme, ExecArgumentsQuotedOnlyWhereNeededAndReadBack) {
    // xdg-open's generic mode word-splits the line without undoing quotes: a plain path must stay bare.
    const struct {
        const char* label;
        std::string argument;
        std::string written;
    } cases[] = {
        {"plain path", "/usr/bin/vxprint", "/usr/bin/vxprint"},
        {"dots, dashes, plus", "/opt/vx-print_1.0+b/vxprint", "/opt/vx-print_1.0+b/vxprint"},
        {"percent", "/opt/100%/vxprint", "/opt/100%%/vxprint"},
        {"blank", "/opt/VX Print/vxprint", "\"/opt/VX Print/vxprint\""},
        {"dollar, quote, percent", "/a$b\"c%d", "\"/a\\\\$b\\\\\"c%%d\""},
        {"backslash and backtick", "/a\\b`c", "\"/a\\\\\\b\\\\`c\""},
        {"semicolon", "/a;b", "\"/a;b\""},
        {"newline", "/a\nb", "\"/a\\nb\""},
        {"empty", "", "\"\""},
    };
    for (const auto& c : cases) {
        const std::string written = desktopExecArgument(c.argument);
        EXPECT_EQ(written, c.written) << c.label;
        // Appending " %u" and splitting again must give back the original argument and the field
        // code. This checks writing and splitting as inverses, including undoing the doubled
        // percent sign.
        auto back = splitDesktopExec(written + " %u");
        ASSERT_TRUE(back) << c.label;
        EXPECT_EQ(*back, (std::vector<std::string>{c.argument, "%u"})) << c.label;
    }
}

TEST(UrlScheme, SplitsExecLinesOfOtherPrograms) {
    EXPECT_EQ(*splitDesktopExec("firefox-esr %u"), (std::vector<std::string>{"firefox-esr", "%u"}));
    // The value escapes come first: an unquoted \s separates like a blank.
    EXPECT_EQ(*splitDesktopExec("  env  A=1\\sB \"/x\\sy/p\"  %U "),
              (std::vector<std::string>{"env", "A=1", "B", "/x y/p", "%U"}));
    // An unterminated quote makes splitting fail with an empty optional, instead of taking the
    // rest as one argument.
    EXPECT_FALSE(splitDesktopExec("\"/open quote %u"));
}

TEST(UrlScheme, FindsTheFirstDesktopEntryOfAnId) {
    vx::test::TempDir dir;
    const std::string user = dir.path() + "/user", system = dir.path() + "/system";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(system);
    vx::test::writeFile(system + "/a.desktop", "[Desktop Entry]\nExec=/usr/bin/a %u\n");
    vx::test::writeFile(system + "/b.desktop", "[Desktop Entry]\nExec=/usr/bin/b %u\n");
    vx::test::writeFile(user + "/a.desktop", "[Desktop Entry]\nName=A\nExec=/home/u/a %u\n");
    vx::test::writeFile(user + "/noexec.desktop", "[Desktop Entry]\nName=N\n");
    // The user folder is listed first, so its a.desktop wins over the system one.
    EXPECT_EQ(desktopEntryExec("a.desktop", {user, system}), "/home/u/a %u");
    // b.desktop exists only in the system folder and is found there.
    EXPECT_EQ(desktopEntryExec("b.desktop", {user, system}), "/usr/bin/b %u");
    // An entry without an Exec key yields no value.
    EXPECT_EQ(desktopEntryExec("noexec.desktop", {user, system}), std::nullopt);
    EXPECT_EQ(desktopEntryExec("c.desktop", {user, system}), std::nullopt);
}
