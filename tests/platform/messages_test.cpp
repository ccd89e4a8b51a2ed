/*
 * Checks that texts are found by number and that message boxes and status texts reach the capture
 * with the right caption, text and flags. Box replies are scripted through the capture's answers.
 */
#include "platform/messages.h"
#include "platform/resources.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

TEST(StringTable, TextsLoadByIdWithLineBreaks)
{
    EXPECT_EQ(LoadResString(166), "Готово.");
    EXPECT_EQ(LoadResString(296), "Нет Активного Документа!");
    EXPECT_EQ(LoadResString(323), "Проблемма с памятью!");
    EXPECT_EQ(LoadResString(367), "CVexoDoc==NULL");
    EXPECT_EQ(LoadResString(291), "Вначале нужно создать параметры.\nПотом их можно менять.");
    EXPECT_FALSE(HasResString(1));
    // An unknown number gives an empty string rather than an error; HasResString tells it from a
    // known one.
    EXPECT_EQ(LoadResString(1), "");
}

TEST(Messages, BoxesCarryTheirCaptionsAndIcons)
{
    MessageCapture capture;
    EXPECT_EQ(ErrorBoxId(367), 0);
    capture.answers = {IDYES};
    EXPECT_EQ(InfoBoxId(304, MB_YESNO | MB_ICONQUESTION), IDYES);
    // The single scripted IDYES went to the box before, so the queue is empty here.
    EXPECT_EQ(InfoBox("x", MB_YESNOCANCEL), IDCANCEL);  // no scripted answer: the safe default
    ASSERT_EQ(capture.messages.size(), 3u);
    EXPECT_EQ(capture.messages[0].caption, "The Error!");
    EXPECT_EQ(capture.messages[0].text, "CVexoDoc==NULL");
    EXPECT_EQ(capture.messages[0].flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(capture.messages[1].caption, " The information");
    EXPECT_EQ(capture.messages[1].text, "Рабочий слой невидимый!");
    EXPECT_EQ(capture.messages[1].flags, MB_YESNO | MB_ICONQUESTION);
    InfoBoxId(293);
    EXPECT_EQ(capture.messages.back().flags, MB_OK | MB_ICONINFORMATION);
}

TEST(Messages, StatusTextBeforeTheFrameIsReadyIsIgnored)
{
    MessageCapture capture;
    // Readiness is shared by the whole program, so the test sets it at the start and clears it at
    // the end. A text sent too early is dropped, not kept for later: only one arrives.
    SetStatusReady(false);
    SetStatusTextId(166);
    EXPECT_TRUE(capture.statuses.empty());
    SetStatusReady(true);
    SetStatusTextId(166);
    SetStatusReady(false);
    EXPECT_EQ(capture.statuses, std::vector<std::string>{"Готово."});
}
