/*
 * Exercises the prompt functions and the dialog forms behind them. A TScopedPrompts recorder
 * answers with whatever setNextAnswer gave it. It runs the setWhileShowing callback while a prompt
 * is up and records each text under its kind, so a test can ask a second question during the
 * first. With SetPrompts(nullptr), no recorder answers, and each function must return a refusing
 * answer of its own. The form tests run real modal loops, ended by a timer that clicks a button or
 * by the dialog's own countdown.
 */
#include "CountdownDialog.h"
#include "TestSupport.h"
#include "frm_DlgDoing.h"
#include "frm_DlgWarnMsg.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Notices, ASecondQuestionWhileOneShowsReturnsZeroAtOnce) {
    TScopedPrompts prompts;
    int inner = -1;
    // The nested call runs while the outer prompt is showing; it gets 0 at once and is not
    // recorded, which is why texts holds only the outer question.
    prompts->setWhileShowing([&] { inner = ShowWarnMsg("第二个问题"); });
    prompts->setNextAnswer(6);
    EXPECT_EQ(ShowWarnMsg("是否打印？"), 6);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(prompts->texts("warnMessage"), QStringList{"是否打印？"});
    prompts->setNextAnswer(2);
    EXPECT_EQ(ShowWarnMsg("再问一次"), 2); // the flag is free again afterwards
}

TEST(Notices, WarningsFollowTheSwitch) {
    TScopedPrompts prompts;
    // With the switch off, ShowWarning returns 0 without reaching any prompt, so nothing is
    // recorded.
    SysInfo.SHOWWARING = false;
    EXPECT_EQ(ShowWarning("打印机缺纸"), 0);
    EXPECT_TRUE(prompts->calls().isEmpty());

    SysInfo.SHOWWARING = true;
    int inner = -1;
    prompts->setWhileShowing([&] { inner = ShowWarning("另一个"); });
    // With no answer set, the outer warning returns 1, while the warning nested inside it gets 0.
    EXPECT_EQ(ShowWarning("打印机缺纸"), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(prompts->texts("warning"), QStringList{"打印机缺纸"});

    EXPECT_EQ(ShowMsgBox("是否退出系统？", "青禾收银打印控制台", 4 | 0x100), 6);
    ShowDoing("正在同步");
    SetDoingText("同步菜品");
    // The text shown is the last one given to SetDoingText, replacing the one ShowDoing opened
    // with.
    EXPECT_TRUE(prompts->doingShown());
    EXPECT_EQ(prompts->doingText(), "同步菜品");
    CloseDoing();
    EXPECT_FALSE(prompts->doingShown());
}

// Nobody installed prompts (a tool, a program before its screens exist): nobody can answer, so nothing is agreed to.
TEST(Notices, WithNothingInstalledEveryQuestionIsRefused) {
    SetPrompts(nullptr);
    SysInfo.SHOWWARING = true;
    struct Case {
        int flags;
        int answer;
    };
    // Each case expects the refusing button of its set: OK alone gives OK, OK/Cancel gives Cancel,
    // and Yes/No gives No. Adding an icon or a second default button does not change the answer.
    const Case cases[] = {
        {MsgBox::OK, MsgBox::IdOK},
        {MsgBox::OKCancel, MsgBox::IdCancel},
        {MsgBox::YesNo, MsgBox::IdNo},
        {MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2, MsgBox::IdNo},
        {MsgBox::OKCancel | MsgBox::IconQuestion, MsgBox::IdCancel},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShowMsgBox("连接数据库出库，是修复数据库？", "提示", c.flags), c.answer) << c.flags;
    // ShowWarnMsg refuses with Cancel and ShowWarning with OK; ShowDoing and CloseDoing only have
    // to return.
    EXPECT_EQ(ShowWarnMsg("是否补打？"), MsgBox::IdCancel);
    EXPECT_EQ(ShowWarning("打印机缺纸"), MsgBox::IdOK);
    ShowDoing("正在同步");
    CloseDoing();
}

TEST(NoticeForms, CountdownInTheCaptionThenTheTimeoutAnswer) {
    // The dialog counts down in its caption to 0 and then closes itself with answer 2, so ask
    // returns without a click. The caption signal records each second's title.
    TCountdownDialog dialog(2, 2);
    QStringList captions;
    QObject::connect(&dialog, &QWidget::windowTitleChanged, [&](const QString &t) { captions.append(t); });
    EXPECT_EQ(dialog.ask("十秒后关闭"), 2);
    EXPECT_EQ(dialog.labNotice->text(), "十秒后关闭");
    EXPECT_TRUE(captions.contains("提示 --1秒关闭"));
    EXPECT_TRUE(captions.contains("提示 --0秒关闭"));
}

TEST(NoticeForms, TheQuestionAnswersYesForOk) {
    TfrmDlgWarnMsg form;
    EXPECT_EQ(form.windowTitle(), "提示");
    // The timer fires once ask has entered its modal loop; it finds the button by its caption and
    // clicks it, and OK maps to 6.
    QTimer::singleShot(100, [&] {
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b->text() == "确定")
                b->click();
    });
    EXPECT_EQ(form.ask("是否补打？"), 6);
    QTimer::singleShot(100, [&] {
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b->text() == "取消")
                b->click();
    });
    // Cancel maps to 2 on the same form, asked a second time.
    EXPECT_EQ(form.ask("是否补打？"), 2);

    TfrmDlgDoing doing;
    doing.setMessage("同步菜品");
    EXPECT_EQ(doing.message(), "同步菜品");
    EXPECT_TRUE(doing.windowFlags() & Qt::FramelessWindowHint);
}
