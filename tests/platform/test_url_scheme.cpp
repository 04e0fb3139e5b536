#include "platform/ini_file.h"
#include "platform/url_scheme.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace vx::platform;

TEST(UrlScheme, RegistersHandlerAndKeepsOtherDefaults) {
    vx::test::TempDir dir;
    UrlSchemeFolders folders{dir.path() + "/share/applications", dir.path() + "/config/mimeapps.list"};
    std::filesystem::create_directories(dir.path() + "/config");
    vx::test::writeFile(folders.mimeappsList, "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\n"
                                              "x=y.desktop\n");
    vx::test::writeFile(dir.path() + "/old", "");
    UrlSchemeRegistration r{"zevidadudodadudadazu", "vxprint-url-handler.desktop", "VXPrint",
                            "/opt/VX Print/vxprint", ""};
    EXPECT_EQ(registerUrlScheme(r, folders), "");
    EXPECT_EQ(registerUrlScheme(r, folders), ""); // again: rewritten, not duplicated

    std::string entry = vx::test::readFile(folders.applicationsDir + "/vxprint-url-handler.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/VX Print/vxprint\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/zevidadudodadudadazu;\n"), std::string::npos);

    auto list = IniFile::load(folders.mimeappsList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value("Default Applications", "x-scheme-handler/zevidadudodadudadazu"),
              "vxprint-url-handler.desktop");
    EXPECT_EQ(list->value("Default Applications", "text/html"), "firefox.desktop");
    EXPECT_EQ(list->value("Added Associations", "x"), "y.desktop");
    std::string text = vx::test::readFile(folders.mimeappsList);
    EXPECT_EQ(text.find("x-scheme-handler/zevidadudodadudadazu"), text.rfind("x-scheme-handler/zevidadudodadudadazu"));
}

TEST(UrlScheme, ReportsWhatCannotBeWritten) {
    UrlSchemeFolders folders{"/proc/no-such/applications", "/proc/no-such/mimeapps.list"};
    UrlSchemeRegistration r{"s", "a.desktop", "A", "/bin/a", ""};
    EXPECT_EQ(registerUrlScheme(r, folders), "/proc/no-such/applications/a.desktop");
}

TEST(UrlScheme, ExecQuoting) {
    EXPECT_EQ(quoteDesktopExecArgument("/usr/bin/vxprint"), "\"/usr/bin/vxprint\"");
    EXPECT_EQ(quoteDesktopExecArgument("/a$b\"c%d"), "\"/a\\\\$b\\\\\"c%%d\"");
}
