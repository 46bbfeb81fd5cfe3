/*
 * Tests the cashier-desk ordering screens through their widgets: the portion-and-preference dialog
 * for a single dish, and the order dialog with type tabs, search, a paged dish grid, a basket and
 * background picture loading. Modal dialogs are driven by a zero-delay timer that acts once
 * `exec()` starts its event loop. `OrderDialogTest` seeds the fixture's database with types and
 * dishes before each test. Its questions callbacks replace the confirmation and cook-way prompts,
 * so picks are checked without any dialog opening.
 */
#include "OrderingFixture.h"

#include "DishGrid.h"
#include "DishPictures.h"
#include "frm_DlgOrder.h"
#include "frm_DlgSelectCookWay.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

namespace {

// Builds dish 1011 with `volume + 1` portions priced 48 + 10·k, so volume 2 gives 48, 58 and 68.
// `volume` must stay within 0..4, the indexes of `units`.
TDish Dish(int volume, bool cookway) {
    TDish dish;
    dish.sid = 1011;
    dish.foodname = QStringLiteral("水煮牛肉");
    const char *units[] = {"小份", "中份", "大份", "特大份", "全家份"};
    for (int k = 0; k <= volume; ++k)
        dish.portions.append({QString::fromUtf8(units[k]), TCurrency::FromInt(48 + 10 * k)});
    dish.cookway = cookway;
    dish.discount = 100;
    dish.cooker = QStringLiteral("王师傅");
    dish.print = QStringLiteral("厨房打印机01");
    dish.imageURL = QStringLiteral("http://img/d1011.jpg");
    return dish;
}

// Returns the first button whose text matches exactly, or nullptr when none does; callers
// dereference the result without a check.
QPushButton *ButtonNamed(QWidget *window, const QString &text) {
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Presses buttons of the modal dialog that the next exec() opens.
void WhenModalOpens(std::function<void(QWidget *)> act) {
    // A zero-delay single shot runs only once the event loop turns, which the modal `exec()` does,
    // so this must be queued before the call that opens the dialog. `ASSERT_NE` here leaves only
    // the lambda, not the test.
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

} // namespace

TEST(PortionDialog, ShowsThePortionsAndPreferencesOfTheDish) {
    // Covers every portion count the helper allows, each with and without cook-way preferences.
    for (int volume = 0; volume <= 4; ++volume) {
        for (bool cookway : {false, true}) {
            SCOPED_TRACE(QStringLiteral("volume %1 cookway %2").arg(volume).arg(cookway).toStdString());
            const TDish dish = Dish(volume, cookway);
            TfrmDlgSelectCookWay dialog(dish);
            dialog.show();
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择份量与制作方法"));
            // A single portion hides the portion group.
            EXPECT_EQ(dialog.portionGroup()->isVisible(), volume > 0);
            EXPECT_EQ(dialog.preferenceGroup()->isVisible(), cookway);
            ASSERT_EQ(dialog.portionButtons().size(), volume + 1);
            for (int k = 0; k <= volume; ++k)
                EXPECT_EQ(dialog.portionButtons().at(k)->text(),
                          dish.portions.at(k).unit + QStringLiteral(" : ¥") + QString::number(48 + 10 * k));
            EXPECT_TRUE(dialog.portionButtons().first()->isChecked());
            QStringList preferences;
            for (QRadioButton *radio : dialog.preferenceButtons()) {
                preferences << radio->text();
                // The preference list is always built, but is only enabled when the dish has cook
                // ways.
                EXPECT_EQ(radio->isEnabled(), cookway);
            }
            EXPECT_EQ(preferences.join(QLatin1Char(',')), QStringLiteral("一般制作,加辣,微辣,酸辣,加咸,加甜,其它"));
            EXPECT_TRUE(dialog.preferenceButtons().first()->isChecked());
            // The minimum height depends on which groups show: 400 with both, 280 with portions
            // only, and 320 otherwise.
            const int expectedHeight = volume > 0 && cookway ? 400 : volume > 0 ? 280 : 320;
            EXPECT_GE(dialog.height(), expectedHeight);
            // Before any click, the choice is portion 0 with an empty preference, even though the
            // first preference button is checked.
            const TCookWayChoice untouched = dialog.choice();
            EXPECT_EQ(untouched.portion, 0);
            EXPECT_EQ(untouched.hobby, QString());
        }
    }
}

TEST(PortionDialog, PickOfTheThirdPortionWithAPreference) {
    const TDish dish = Dish(2, true);
    WhenModalOpens([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmDlgSelectCookWay *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Index 2 is the third portion; with volume 2 that is "大份" at 48 + 20 = 68. Preference
        // index 1 is "加辣".
        QTest::mouseClick(dialog->portionButtons().at(2), Qt::LeftButton);
        QTest::mouseClick(dialog->preferenceButtons().at(1), Qt::LeftButton);
        ButtonNamed(dialog, QStringLiteral("确定"))->click();
    });
    const auto choice = TfrmDlgSelectCookWay::Choose(dish, nullptr);
    ASSERT_TRUE(choice.has_value());
    // The basket line names the dish as "name/unit" and takes the price of the chosen portion,
    // quantity 1 and the dish's number, image, printer and cook.
    const TBasketLine line = MakePick(dish, choice->portion, choice->hobby);
    EXPECT_EQ(line.foodname, QStringLiteral("水煮牛肉/大份"));
    EXPECT_EQ(line.price.toShortest(), QStringLiteral("68"));
    EXPECT_EQ(line.hobby, QStringLiteral("加辣"));
    EXPECT_EQ(line.qty, 1);
    EXPECT_EQ(line.foodno, 1011);
    EXPECT_EQ(line.image, QStringLiteral("http://img/d1011.jpg"));
    EXPECT_EQ(line.print, QStringLiteral("厨房打印机01"));
    EXPECT_EQ(line.cooker, QStringLiteral("王师傅"));
}

TEST(PortionDialog, OtherTakesTheTypedTextAndCancelAddsNothing) {
    const TDish dish = Dish(0, true);
    TfrmDlgSelectCookWay dialog(dish);
    // Typing into the "other" edit is enough to check the last preference, and the typed text
    // becomes the preference.
    QTest::keyClicks(dialog.otherEdit(), QStringLiteral("less oil"));
    EXPECT_TRUE(dialog.preferenceButtons().last()->isChecked());
    EXPECT_EQ(dialog.choice().hobby, QStringLiteral("less oil"));

    WhenModalOpens([](QWidget *modal) { ButtonNamed(modal, QStringLiteral("取消"))->click(); });
    // Cancelling the modal makes `Choose` return an empty optional.
    EXPECT_FALSE(TfrmDlgSelectCookWay::Choose(dish, nullptr).has_value());
}

class OrderDialogTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // Types are inserted out of sort order, and one belongs to a different userno, to check
        // tab ordering and filtering.
        dm->Exec(QStringLiteral("insert into t_type (SID,userno,typename,sortno) values "
                                "(2,'8001','热菜',2),(1,'8001','凉菜',1),(9,'9999','别家',0)"));
        AddDish(1001, QStringLiteral("拍黄瓜"), QStringLiteral("pjhg"), 1, {{QStringLiteral("例"), 12}});
        AddDish(1007, QStringLiteral("宫保鸡丁"), QStringLiteral("gbjd"), 2, {{QStringLiteral("份"), 32}}, true);
        // The middle portion is priced 58.5, which checks that amounts are not rounded to whole
        // numbers.
        AddDish(1011, QStringLiteral("水煮牛肉"), QStringLiteral("szny"), 2,
                {{QStringLiteral("小份"), 48}, {QStringLiteral("中份"), 58.5}, {QStringLiteral("大份"), 78}}, true);
        AddDish(1012, QStringLiteral("干煸四季豆"), QStringLiteral("gbsjd"), 2, {{QStringLiteral("份"), 26}});
    }

    // Lists the names of the grid's current dish set in grid order, not only the panels on the
    // current page.
    QStringList Shown(const TfrmDlgOrder &dialog) {
        QStringList names;
        for (const TDish &dish : dialog.dishGrid()->dishes())
            names << dish.foodname;
        return names;
    }
};

TEST_F(OrderDialogTest, OpensWithTheTypeTabsAndEveryDish) {
    TfrmDlgOrder dialog(QStringLiteral("A01"), QStringLiteral("0"), QStringLiteral("订单打印机"));
    dialog.show();
    EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
    QStringList tabs;
    for (int i = 0; i < dialog.typeTabs()->count(); ++i)
        tabs << dialog.typeTabs()->tabText(i);
    // After the leading "首页" tab, the tabs follow sortno (凉菜 1, then 热菜 2), and the userno 9999
    // type gets no tab.
    EXPECT_EQ(tabs, QStringList({QStringLiteral("首页"), QStringLiteral("凉菜"), QStringLiteral("热菜")}));
    EXPECT_EQ(Shown(dialog).size(), 4);
    EXPECT_EQ(dialog.searchBox()->lineEdit()->placeholderText(), QStringLiteral("查找"));
    EXPECT_EQ(dialog.searchBox()->currentText(), QString());
    EXPECT_EQ(dialog.searchBox()->count(), 11);

    TDishPanel *first = dialog.dishGrid()->panel(0);
    EXPECT_EQ(first->text(), QStringLiteral("拍黄瓜"));
    EXPECT_EQ(first->priceText(), QStringLiteral("单价：12.00"));
    // Four dishes fill panels 0–3, so panel 4 stays hidden.
    EXPECT_FALSE(dialog.dishGrid()->panel(4)->isVisible());

    // Tab 2 is 热菜, which filters the grid to the three dishes of type 2.
    dialog.selectTab(2);
    EXPECT_EQ(Shown(dialog),
              QStringList({QStringLiteral("宫保鸡丁"), QStringLiteral("水煮牛肉"), QStringLiteral("干煸四季豆")}));
}

TEST_F(OrderDialogTest, SearchesByNameOrPhoneticAbbreviation) {
    TfrmDlgOrder dialog(QStringLiteral("A01"), QString(), QString());
    dialog.show();
    const struct {
        QString text;
        QStringList found;
    } cases[] = {
        {QStringLiteral("gb"), {QStringLiteral("宫保鸡丁"), QStringLiteral("干煸四季豆")}},
        {QStringLiteral("GBJD"), {QStringLiteral("宫保鸡丁")}},
        {QStringLiteral("牛"), {QStringLiteral("水煮牛肉")}},
        {QStringLiteral("' or 1=1 --"), {}},
        {QString(),
         {QStringLiteral("拍黄瓜"), QStringLiteral("宫保鸡丁"), QStringLiteral("水煮牛肉"),
          QStringLiteral("干煸四季豆")}},
    };
    for (const auto &c : cases) {
        dialog.searchBox()->setEditText(c.text);
        // Return in the edit line runs the search. An empty text restores all dishes.
        QTest::keyClick(dialog.searchBox()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Shown(dialog), c.found) << c.text.toStdString();
    }
    dialog.searchBox()->setEditText(QString());
    ButtonNamed(&dialog, QStringLiteral("搜索"))->click();
    EXPECT_EQ(Shown(dialog).size(), 4) << "the search button does nothing for an empty box";
}

TEST_F(OrderDialogTest, PicksGoIntoTheBasketAfterTheQuestions) {
    TfrmDlgOrder dialog(QStringLiteral("A01"), QString(), QString());
    QStringList asked;
    bool confirmAnswer = false;
    std::optional<TCookWayChoice> cookWay;
    // The first callback answers the add-confirmation and the second replaces the portion dialog;
    // both record what was asked, so the test can see which path a click took.
    dialog.setQuestions({[&](const QString &question) {
                             asked << question;
                             return confirmAnswer;
                         },
                         [&](const TDish &dish) {
                             asked << QStringLiteral("cookway ") + dish.foodname;
                             return cookWay;
                         }});
    dialog.show();
    TDishPanel *cucumber = dialog.dishGrid()->panel(0);
    TDishPanel *beef = dialog.dishGrid()->panel(2);

    // The cucumber has no cook way, so a click asks for confirmation, and `false` adds nothing.
    QTest::mouseClick(cucumber, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{QStringLiteral("拍黄瓜 被选中,是否确定加入点菜单？")});
    EXPECT_TRUE(dialog.basket()->isEmpty()) << "取消 adds nothing";
    confirmAnswer = true;
    QTest::mouseClick(cucumber, Qt::LeftButton);
    // The beef has cook ways, so it goes to the cook-way callback instead of the confirmation, and
    // an empty optional adds nothing.
    QTest::mouseClick(beef, Qt::LeftButton);
    EXPECT_EQ(asked.last(), QStringLiteral("cookway 水煮牛肉"));
    EXPECT_EQ(dialog.basket()->lines().size(), 1) << "a cancelled portion choice adds nothing";
    cookWay = TCookWayChoice{1, QStringLiteral("微辣")};
    QTest::mouseClick(beef, Qt::LeftButton);
    // Two picks of the same portion give two separate lines, not one line of quantity 2.
    QTest::mouseClick(beef, Qt::LeftButton);

    const auto &lines = dialog.basket()->lines();
    ASSERT_EQ(lines.size(), 3) << "every pick adds a line";
    EXPECT_EQ(lines.at(0).foodname, QStringLiteral("拍黄瓜/例"));
    EXPECT_EQ(lines.at(0).hobby, QString());
    EXPECT_EQ(lines.at(1).foodname, QStringLiteral("水煮牛肉/中份"));
    EXPECT_EQ(lines.at(1).price.toShortest(), QStringLiteral("58.5"));
    EXPECT_EQ(lines.at(1).hobby, QStringLiteral("微辣"));
    EXPECT_EQ(dialog.basket()->totalQty(), 3);
    // 12 + 58.5 + 58.5 = 129, and removing the cucumber line leaves 117.
    EXPECT_EQ(dialog.basket()->totalAmount().toShortest(), QStringLiteral("129"));

    dialog.basket()->removeLine(0);
    EXPECT_EQ(dialog.basket()->totalAmount().toShortest(), QStringLiteral("117"));
}

TEST_F(OrderDialogTest, PagesBy18AndTheWheelBy6StoppingAtTheEnds) {
    // Forty more dishes of type 3 make 44 in all, enough for three pages of 18.
    for (int i = 0; i < 40; ++i)
        AddDish(2000 + i, QStringLiteral("菜%1").arg(i), QStringLiteral("c%1").arg(i), 3, {{QStringLiteral("份"), 10}});
    TfrmDlgOrder dialog(QStringLiteral("A01"), QString(), QString());
    dialog.show();
    TDishGrid *grid = dialog.dishGrid();
    ASSERT_EQ(grid->dishes().size(), 44);
    const struct {
        std::function<void()> act;
        int first;
    } steps[] = {
        {[&] { ButtonNamed(&dialog, QStringLiteral("下一页"))->click(); }, 18},
        {[&] { grid->nextPage(); }, 36},
        {[&] { grid->nextPage(); }, 36},
        {[&] { ButtonNamed(&dialog, QStringLiteral("上一页"))->click(); }, 18},
        {[&] {
             // A delta of −120 is one notch down and moves 6 dishes, 18 → 24. The +240 below is
             // two notches up, 24 − 12 = 12.
             QWheelEvent down(QPointF(5, 5), grid->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(grid, &down);
         },
         24},
        {[&] {
             QWheelEvent up(QPointF(5, 5), grid->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 240), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(grid, &up);
         },
         12},
        {[&] { grid->previousPage(); }, 0},
        {[&] { grid->previousPage(); }, 0},
    };
    for (const auto &step : steps) {
        step.act();
        EXPECT_EQ(grid->firstShown(), step.first);
    }
    // On the last page, starting at 36, panel 7 shows index 43, the last dish "菜39". Panels 8
    // onward have no dish.
    grid->nextPage();
    grid->nextPage();
    EXPECT_EQ(grid->panel(7)->text(), QStringLiteral("菜39"));
    EXPECT_FALSE(grid->panel(8)->isVisible()) << "places past the last dish stay empty";
}

TEST_F(OrderDialogTest, PicturesAreDecodedOnceAndTheDefaultStandsInForMissingOrBadFiles) {
    // Writes one valid JPEG and one file of garbage bytes. "gone.jpg" is never created, to cover a
    // missing file.
    QDir().mkpath(station.file(QStringLiteral("images")));
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(station.file(QStringLiteral("images/red.jpg")), "JPG"));
    QFile bad(station.file(QStringLiteral("images/bad.jpg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    // The default picture path points to a file that is never created.
    TDishPictures pictures(station.file(QStringLiteral("images/")), station.file(QStringLiteral("img/none.png")));
    const qint64 defaultKey = pictures.defaultPicture().cacheKey();
    for (const QString &name : {QStringLiteral("red.jpg"), QStringLiteral("bad.jpg"), QStringLiteral("gone.jpg")})
        EXPECT_EQ(pictures.picture(name).cacheKey(), defaultKey) << "the default shows until decoded";
    // All three names count as decoded, including the bad and the missing file.
    ASSERT_TRUE(WaitUntil([&] { return pictures.decodedCount() == 3; }));
    const QPixmap decoded = pictures.picture(QStringLiteral("red.jpg"));
    EXPECT_NE(decoded.cacheKey(), defaultKey);
    EXPECT_LE(decoded.width(), 400);
    // A red threshold instead of exact equality allows for JPEG compression; the width may only
    // shrink.
    EXPECT_EQ(decoded.toImage().pixelColor(10, 10).red() > 200, true);
    EXPECT_EQ(pictures.picture(QStringLiteral("red.jpg")).cacheKey(), decoded.cacheKey()) << "decoded once, kept";
    EXPECT_EQ(pictures.picture(QStringLiteral("bad.jpg")).cacheKey(), defaultKey);
    EXPECT_EQ(pictures.picture(QStringLiteral("gone.jpg")).cacheKey(), defaultKey);
    // An empty name also gets the default and does not add to the decoded count.
    EXPECT_EQ(pictures.picture(QString()).cacheKey(), defaultKey);
    EXPECT_EQ(pictures.decodedCount(), 3);
}
