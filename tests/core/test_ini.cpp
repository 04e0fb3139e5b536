/*
 * Tests platform::IniFile, which parses ini text and writes it back out, and the ReadIniString and
 * WriteIniString helpers that keep system.ini in the folder given to SetDataPaths.
 */
#include "core/data_folder.h"
#include "core/ini_values.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace vx;

// Section and key lookups ignore case, and a key that is absent from a section reads as empty.
// After setting values, the leading comment stays first and a new key lands inside its existing
// section, before [Other]. A new section is added too, and text() parses back to the same values.
TEST(IniFile, SectionsAndKeysIgnoreCaseAndKeepOtherLines) {
    auto ini = platform::IniFile::parse("; comment\r\n[vxprint]\r\nShowPrintView = TRUE\r\n\r\n[Other]\r\nk=v\r\n");
    EXPECT_EQ(ini.value("VXPRINT", "showprintview"), "TRUE");
    EXPECT_EQ(ini.value("other", "K"), "v");
    EXPECT_FALSE(ini.value("VXPRINT", "k"));
    ini.setValue("VXPRINT", "secret_char", "abc");
    ini.setValue("New", "x", "1");
    ini.setValue("OTHER", "k", "w");
    auto again = platform::IniFile::parse(ini.text());
    EXPECT_EQ(again.value("vxprint", "secret_char"), "abc");
    EXPECT_EQ(again.value("new", "x"), "1");
    EXPECT_EQ(again.value("other", "k"), "w");
    EXPECT_EQ(ini.text().rfind("; comment\r\n", 0), 0u);
    EXPECT_LT(ini.text().find("secret_char"), ini.text().find("[Other]"));
}

// Writing the same key twice leaves a single key line, and the file uses CRLF line ends. A read in
// a different case still finds the key.
TEST(IniValues, DefaultsWriteAndReadBack) {
    test::TempDir dir;
    SetDataPaths(DataPathsIn(dir.path()));
    EXPECT_EQ(ReadIniString("VXPRINT", "showprintview", "false"), "false"); // no file yet
    WriteIniString("VXPRINT", "showprintview", "true");
    EXPECT_EQ(ReadIniString("VXPRINT", "showprintview", "false"), "true");
    WriteIniString("VXPRINT", "showprintview", "false");
    EXPECT_EQ(ReadIniString("vxprint", "SHOWPRINTVIEW", "x"), "false");
    EXPECT_EQ(test::readFile(dir.file("system.ini")), "[VXPRINT]\r\nshowprintview=false\r\n");
}

// With a data folder that cannot be created, writing throws nothing and stores nothing, so reading
// gives the default.
TEST(IniValues, ErrorsAreNeverReported) {
    SetDataPaths(DataPathsIn("/nonexistent-folder/for/vxprint"));
    EXPECT_NO_THROW(WriteIniString("VXPRINT", "showprintview", "true"));
    EXPECT_EQ(ReadIniString("VXPRINT", "showprintview", "false"), "false");
}
