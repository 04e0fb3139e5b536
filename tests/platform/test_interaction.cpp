// Whether an error was shown is read from the box's kind (its error icon), whatever its title.
#include "platform/interaction.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

TEST(Interaction, AnErrorIsAnErrorBoxNotATitle) {
    struct Case {
        const char* title;
        unsigned flags;
        bool error;
    };
    const Case cases[] = {
        {kErrorTitle, MbOk | MbIconError, true},
        {"打印", MbOk | MbIconError, true},             // an error under another title
        {kErrorTitle, MbOk | MbIconInformation, false}, // the title alone is no error
        {kErrorTitle, MbYesNo | MbIconQuestion, false},
        {"提示", MbOk | MbIconWarning, false},
    };
    for (const auto& c : cases) {
        ScriptedInteraction ui(false);
        ui.messageBox("text", c.title, c.flags);
        EXPECT_EQ(ui.errorShown(), c.error) << c.title << " " << c.flags;
    }
}

} // namespace
} // namespace vx::platform
