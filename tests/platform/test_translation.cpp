// Texts of the Qt-free libraries: English unless a translator is installed, placeholders filled in one pass.
#include "platform/translation.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

TEST(Translation, PlaceholdersAreFilledInOnePass) {
    const struct {
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* expected;
    } cases[] = {
        {"Send %1 to %2.", {"GetTplList", "print.example"}, "Send GetTplList to print.example."},
        {"向 %2 发送 %1", {"GetTplList", "print.example"}, "向 print.example 发送 GetTplList"},
        {"'%1' twice: %1", {"x"}, "'x' twice: x"},
        {"%1 and %2", {"%2", "b"}, "%2 and b"}, // an argument's own marker stays
        {"%1 and %2", {"a"}, "a and %2"},       // no argument: the marker stays
        {"50% off, %", {"unused"}, "50% off, %"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withArgs(c.text, c.args), c.expected) << c.text;
}

std::string markingTranslator(const char* context, const char* sourceText) {
    return std::string(context) + ":" + sourceText + "!";
}

TEST(Translation, TheInstalledTranslatorLooksTextsUp) {
    EXPECT_EQ(translate("vx::Test", "Allow once"), "Allow once");
    setTranslator(markingTranslator);
    EXPECT_EQ(translate("vx::Test", "Allow once"), "vx::Test:Allow once!");
    setTranslator(nullptr);
    EXPECT_EQ(translate("vx::Test", "Allow once"), "Allow once");
}

} // namespace
} // namespace vx::platform
