/*
 * Checks the message-box helpers through scripted interactions: the answer each returns, the flags
 * each passes, and the "[title] message" lines a batch echo writes to standard error.
 */
#include "core/messages.h"
#include "support/scripted.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::platform;

TEST(Messages, FlagsAndAnswers) {
    test::ScopedScriptedInteraction ui;
    ui->queueAnswer(IdYes);
    ui->queueAnswer(IdNo);
    EXPECT_EQ(MsgYesNo("Delete?", "询问"), IdYes);
    EXPECT_EQ(MsgYesNo("Delete?", "询问"), IdNo);
    EXPECT_EQ(MsgYesNoCancel("Save?", "询问"), IdCancel); // Escape / batch default
    EXPECT_EQ(MsgError("", "错误"), IdOk);
    EXPECT_EQ(MsgInfo("Done", "提示"), IdOk);
    // Flags of the five boxes in call order; the two yes/no boxes pass the same value.
    const unsigned expectedFlags[] = {0x24, 0x24, 0x23, 0x10, 0x40};
    ASSERT_EQ(ui->shown().size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(ui->shown()[i].flags, expectedFlags[i]) << i;
    EXPECT_TRUE(ui->errorShown());
}

TEST(Messages, BatchEchoIsTitleThenMessage) {
    // Built with true, the interaction echoes each box to standard error; with nothing queued the
    // error box returns IdOk and the yes/no question IdNo.
    ScriptedInteraction echoing(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(echoing.messageBox("Failed to get print data！", "错误", MbIconError), IdOk);
    EXPECT_EQ(echoing.messageBox("Overwrite?", "询问", MbIconQuestion | MbYesNo), IdNo);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[错误] Failed to get print data！\n[询问] Overwrite?\n");
}
