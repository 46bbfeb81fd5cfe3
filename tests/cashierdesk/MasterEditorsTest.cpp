// The master-data editors: categories and rooms edited in their grid, dishes and members in a form, the room
// generator in the local and the cloud run modes, and the doors that open them.
#include "CloudPrefix.h"
#include "CloudsimRun.h"
#include "DeskTestSupport.h"
#include "DeskWiring.h"
#include "DishPicture.h"
#include "OnScreenKeypad.h"
#include "frm_DlgBatchRoom.h"
#include "frm_DlgFoodSet.h"
#include "frm_DlgFoodType.h"
#include "frm_DlgNameCard.h"
#include "frm_DlgRoomSet.h"
#include "frm_SysInfomation.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

using C = TEditCommand;
using TState = TMasterDataSet::TState;

// The fixture for the editor tests. It opens editors without blocking, presses tool buttons, types
// text the way an input method does, and reads columns from the database. pictures is a temporary
// folder holding source images for the picture chooser.
class MasterEditorsTest : public TDeskStationTest {
protected:
    // Shows an editor as its door does (the data set opens), without waiting in its own loop.
    template <typename T> std::unique_ptr<T> Open() {
        // open() returns at once, unlike exec(). Processing events afterwards lets the work queued
        // by showing the editor run before the test asserts anything.
        auto editor = std::make_unique<T>();
        editor->open();
        QApplication::processEvents();
        return editor;
    }
    void Press(TMasterDataEditor &editor, C command) {
        QPushButton *button = editor.button(command);
        // The button is asserted to exist and be enabled before the click. Qt ignores clicks on a
        // disabled button, so a click alone would hide a wrong button state.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The texts of the enabled tool buttons, in tool bar order.
    QStringList Enabled(const TMasterDataEditor &editor) {
        QStringList texts;
        // Only direct children of the editor are listed, and the picture button and the
        // room-generator button are left out, so the list holds tool bar buttons only.
        for (QPushButton *button : editor.findChildren<QPushButton *>())
            if (button->isEnabled() && button->parent() == &editor && button->objectName() != "imgFood" &&
                button->objectName() != "btnBatch")
                texts << button->text();
        return texts;
    }

public:
    // Types as an input method does (Chinese comes in that way).
    static void Type(QLineEdit *line, const QString &text) {
        // A commit string replaces the current selection of a QLineEdit, so callers select all
        // first to replace the whole text.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(line, &commit);
    }
    // Types into a cell of the edited row through the cell's own editor.
    void TypeInCell(TMasterDataEditor &editor, int column, const QString &text) {
        // The cell is the current row of the data set at the given column. Making it current and
        // opening its editor only when none is open avoids opening a second editor.
        const QModelIndex cell = editor.dataSet()->index(editor.dataSet()->current(), column);
        editor.grid()->setCurrentIndex(cell);
        if (!editor.grid()->editingCell())
            editor.grid()->edit(cell);
        QWidget *open = nullptr;
        // The last visible line edit or combo box in the viewport wins. A line edit whose parent
        // is a combo box is skipped, because it is the combo's own inner edit.
        for (QWidget *child : editor.grid()->viewport()->findChildren<QWidget *>())
            if ((qobject_cast<QLineEdit *>(child) || qobject_cast<QComboBox *>(child)) && child->isVisible() &&
                !qobject_cast<QComboBox *>(child->parentWidget()))
                open = child;
        ASSERT_NE(open, nullptr);
        if (auto *box = qobject_cast<QComboBox *>(open)) {
            box->setCurrentText(text);
        } else {
            auto *line = qobject_cast<QLineEdit *>(open);
            line->selectAll();
            Type(line, text);
        }
        // Committing writes the typed value back into the data set, so a following Save sees it.
        editor.grid()->commitEditing();
    }
    void TypeInField(TMasterDataEditor &editor, const QString &field, const QString &text) {
        auto *line = qobject_cast<QLineEdit *>(editor.field(field));
        ASSERT_NE(line, nullptr) << field.toStdString();
        // Fields are read-only while browsing, so typing into one would silently do nothing. This
        // assertion catches that case.
        ASSERT_FALSE(line->isReadOnly());
        line->selectAll();
        Type(line, text);
    }

protected:
    QStringList Column(const QString &sql) {
        QStringList values;
        for (QSqlQuery query = dm->Exec(sql); query.next();)
            values << query.value(0).toString();
        return values;
    }
    // A picture file in its own format (PNG), whatever its name says.
    QString PictureFile(const QString &name) {
        // The image is always saved as PNG, whatever suffix the name has, so a test can check that
        // the stored bytes do not depend on the file name.
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(250, 240, 220));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 255, 255));
        painter.drawEllipse(QPoint(160, 120), 110, 90);
        painter.setBrush(QColor(200, 60, 30));
        painter.drawEllipse(QPoint(160, 120), 70, 50);
        painter.end();
        const QString path = pictures.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    QByteArray Bytes(const QString &path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // If the file cannot be opened, readAll gives empty bytes.
        return file.readAll();
    }

    QTemporaryDir pictures;
};

// ---- the editors edited in their grid -------------------------------------------------------------------------

struct TGridCase {
    const char *name;
    std::function<std::unique_ptr<TMasterDataEditor>()> make;
    QString table;
    QString nameColumn;
    // caption is the expected window title, and header is the text of the editor's header label.
    QString caption;
    QString header;
    QStringList titles;
};

// Both grid editors go through the same add, edit and delete path, and one case list drives it.
TEST_F(MasterEditorsTest, CategoriesAndRoomsAreAddedChangedAndDeletedInTheGrid) {
    const TGridCase cases[] = {
        {"categories",
         [] { return std::unique_ptr<TMasterDataEditor>(new TfrmDlgFoodType); },
         "t_type",
         "typename",
         "菜品分类设置",
         "菜品的分类设置",
         {"分类名称", "排序号", "说明"}},
        {"rooms",
         [] { return std::unique_ptr<TMasterDataEditor>(new TfrmDlgRoomSet); },
         "t_room",
         "roomname",
         "菜品分类设置",
         "房间台桌设置",
         {"名称", "类型", "打印机", "区域", "排序号", "说明"}},
    };
    for (const TGridCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts are cleared for each case, so the call counts below cover this editor only.
        prompts->clear();
        auto editor = c.make();
        editor->open();
        EXPECT_EQ(editor->windowTitle(), c.caption);
        EXPECT_EQ(editor->header()->text(), c.header);
        QStringList titles;
        for (int i = 0; i < editor->dataSet()->columnCount(); ++i)
            titles << editor->dataSet()->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(titles, c.titles);
        QStringList menu;
        for (QAction *entry : editor->grid()->actions())
            menu << entry->text();
        EXPECT_EQ(menu, QStringList({"添加分类", "修改分类", "保存数据", "刷新数据", "删除分类"}));

        // Empty: only new and reload; the grid cannot be typed into.
        EXPECT_EQ(Enabled(*editor), QStringList({"新增", "刷新数据"}));
        EXPECT_FALSE(editor->menuEntry(C::Save)->isEnabled());

        Press(*editor, C::New);
        EXPECT_EQ(Enabled(*editor), QStringList({"保存数据", "取消"}));
        EXPECT_TRUE(editor->menuEntry(C::Save)->isEnabled());
        EXPECT_TRUE(editor->keypad()->isVisible());
        TypeInCell(*editor, 0, "大厅");
        // The column is found by its title, so the same line works for both layouts: sortno is
        // column 1 for categories and column 4 for rooms.
        TypeInCell(*editor, c.titles.indexOf("排序号"), "3");
        TypeInCell(*editor, c.titles.indexOf("说明"), "靠窗");
        KeepScreen(*editor, QString(c.name) + "_editing");
        editor->menuEntry(C::Save)->trigger();
        EXPECT_EQ(editor->dataSet()->state(), TState::Browse);
        EXPECT_FALSE(editor->keypad()->isVisible());
        EXPECT_EQ(Column("select " + c.nameColumn + "||'/'||sortno||'/'||remark from " + c.table),
                  QStringList{"大厅/3/靠窗"});
        // Made here: no shop account, cloud id or cloud key.
        EXPECT_EQ(Count("select count(*) from " + c.table + " where userno is null and SID is null and billno is null"),
                  1);
        // Back in browse mode, cells are no longer editable.
        EXPECT_FALSE(editor->dataSet()->flags(editor->dataSet()->index(0, 0)) & Qt::ItemIsEditable);

        Press(*editor, C::Edit);
        TypeInCell(*editor, 0, "雅间");
        Press(*editor, C::Save);
        EXPECT_EQ(Column("select " + c.nameColumn + " from " + c.table), QStringList{"雅间"});
        EXPECT_EQ(editor->grid()->model()->index(0, 0).data().toString(), "雅间");

        // The first answer, No, keeps the row and lets the prompt's text, caption and flags be
        // checked. The second answer, Yes, given through the menu entry, deletes the row.
        prompts->setNextAnswer(MsgBox::IdNo);
        Press(*editor, C::Delete);
        EXPECT_EQ(Count("select count(*) from " + c.table), 1);
        ASSERT_EQ(prompts->calls().size(), 1);
        EXPECT_EQ(prompts->calls().first().text, "你是否真的要删除选择的分类？");
        EXPECT_EQ(prompts->calls().first().caption, QApplication::applicationDisplayName());
        EXPECT_EQ(prompts->calls().first().flags, MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
        prompts->setNextAnswer(MsgBox::IdYes);
        editor->menuEntry(C::Delete)->trigger();
        EXPECT_EQ(Count("select count(*) from " + c.table), 0);
        EXPECT_EQ(editor->dataSet()->size(), 0);
        editor->close();
    }
}

TEST_F(MasterEditorsTest, ARoomsPickListsStoreTheirValues) {
    auto editor = Open<TfrmDlgRoomSet>();
    Press(*editor, C::New);
    TypeInCell(*editor, 0, "A01");
    // The kind is picked as its text "房间" and stored as roomtype 1. The printer and area texts are
    // stored as they are.
    TypeInCell(*editor, 1, "房间");
    TypeInCell(*editor, 2, "订单打印机03");
    TypeInCell(*editor, 3, "七楼");
    Press(*editor, C::Save);
    EXPECT_EQ(Column("select roomname||'/'||roomtype||'/'||print||'/'||area from t_room"),
              QStringList{"A01/1/订单打印机03/七楼"});
    EXPECT_EQ(editor->grid()->model()->index(0, 1).data().toString(), "房间");
    // A room saved without a kind shows the kind it was stored with.
    Press(*editor, C::New);
    TypeInCell(*editor, 0, "A02");
    Press(*editor, C::Save);
    // Row 1 is room A02, saved without a kind. It displays "台桌".
    EXPECT_EQ(editor->grid()->model()->index(1, 1).data().toString(), "台桌");

    const TGridColumn &areas = editor->dataSet()->gridColumn(3);
    ASSERT_EQ(areas.picks.size(), 21);
    EXPECT_EQ(areas.picks.at(1).text, "A区");
    EXPECT_EQ(areas.picks.at(12).text, "L区");
    EXPECT_EQ(areas.picks.at(13).text, "一楼");
    EXPECT_EQ(areas.picks.at(20).text, "八楼");
    QStringList printers;
    for (const TPick &pick : editor->dataSet()->gridColumn(2).picks)
        printers << pick.text;
    EXPECT_EQ(printers,
              QStringList({"", "订单打印机", "订单打印机02", "订单打印机03", "订单打印机04", "订单打印机05"}));
}

// ---- what every editor shares: refusals and the button states ----------------------------------------------

struct TRefusalCase {
    const char *name;
    std::function<std::unique_ptr<TMasterDataEditor>()> make;
    QString table;
    // fill types the one value the case needs before saving, such as a category name or a member
    // number.
    std::function<void(MasterEditorsTest &, TMasterDataEditor &)> fill;
};

TEST_F(MasterEditorsTest, ARefusedSaveOrDeleteShowsTheDatabasesMessageAndKeepsTheRow) {
    const TRefusalCase cases[] = {
        {"categories (grid)", [] { return std::unique_ptr<TMasterDataEditor>(new TfrmDlgFoodType); }, "t_type",
         [](MasterEditorsTest &t, TMasterDataEditor &e) { t.TypeInCell(e, 0, "热菜"); }},
        {"members (form)", [] { return std::unique_ptr<TMasterDataEditor>(new TfrmDlgNameCard); }, "t_customer",
         [](MasterEditorsTest &t, TMasterDataEditor &e) { t.TypeInField(e, "custno", "13912345678"); }},
    };
    for (const TRefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        // Logging is switched on, so the save error must also show up in the log.
        SysInfo.wlog = 1;
        // The trigger makes the database abort every insert into this table with its own message,
        // so the editor's refusal handling can be checked.
        dm->Exec("create trigger refuse_insert before insert on " + c.table +
                 " begin select raise(abort, '这一行不能保存'); end");
        auto editor = c.make();
        editor->open();
        Press(*editor, C::New);
        c.fill(*this, *editor);
        Press(*editor, C::Save);
        ASSERT_EQ(prompts->texts("messageBox").size(), 1);
        EXPECT_TRUE(prompts->texts("messageBox").first().contains("这一行不能保存"));
        // After a refused save the editor stays in Insert mode with Save enabled, so the row is
        // not lost.
        EXPECT_EQ(editor->dataSet()->state(), TState::Insert);
        EXPECT_TRUE(editor->button(C::Save)->isEnabled());
        EXPECT_EQ(Count("select count(*) from " + c.table), 0);
        EXPECT_TRUE(Log().contains("保存数据出错："));

        // Once the database takes it, the same row is saved as it was typed.
        dm->Exec("drop trigger refuse_insert");
        // The row is saved unchanged, so the editor kept the typed values through the refusal.
        Press(*editor, C::Save);
        EXPECT_EQ(editor->dataSet()->state(), TState::Browse);
        EXPECT_EQ(Count("select count(*) from " + c.table), 1);

        prompts->clear();
        dm->Exec("create trigger refuse_delete before delete on " + c.table +
                 " begin select raise(abort, '这一行不能删除'); end");
        prompts->setNextAnswer(MsgBox::IdYes);
        Press(*editor, C::Delete);
        // There are two message boxes: the delete confirmation first, then the database's error.
        EXPECT_EQ(prompts->texts("messageBox").size(), 2);
        EXPECT_TRUE(prompts->texts("messageBox").last().contains("这一行不能删除"));
        EXPECT_EQ(Count("select count(*) from " + c.table), 1);
        EXPECT_EQ(editor->dataSet()->size(), 1);
        EXPECT_EQ(editor->dataSet()->current(), 0);
        dm->Exec("drop trigger refuse_delete");
        editor->close();
    }
}

TEST_F(MasterEditorsTest, TheToolBarFollowsTheDataSetAndCancelAsksFirst) {
    dm->Exec("insert into t_customer(custname, custno) values('张三', '13900000001'), ('李四', '13900000002')");
    auto editor = Open<TfrmDlgNameCard>();
    // The first row is current, so the first and previous buttons are off. After Next, on the last
    // row, the next and last buttons are off instead.
    EXPECT_EQ(Enabled(*editor), QStringList({"退出", "下一条", "末条", "刷新", "新增", "删除", "修改"}));
    EXPECT_TRUE(qobject_cast<QLineEdit *>(editor->field("custname"))->isReadOnly());
    EXPECT_FALSE(editor->field("level")->isEnabled());
    Press(*editor, C::Next);
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor->field("custname"))->text(), "李四");
    EXPECT_EQ(Enabled(*editor), QStringList({"退出", "首条", "上一条", "刷新", "新增", "删除", "修改"}));

    Press(*editor, C::Edit);
    EXPECT_EQ(Enabled(*editor), QStringList({"退出", "取消", "保存"}));
    // In Edit mode the keypad replaces the grid.
    EXPECT_FALSE(editor->grid()->isVisible()); // the keypad takes its place
    EXPECT_TRUE(editor->keypad()->isVisible());
    TypeInField(*editor, "custname", "Li");
    prompts->setNextAnswer(MsgBox::IdNo);
    Press(*editor, C::Cancel);
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"是否确定取消当前操作？"});
    // Answering No to the cancel prompt keeps Edit mode and the typed text. Answering Yes restores
    // the stored name "李四".
    EXPECT_EQ(editor->dataSet()->state(), TState::Edit);
    prompts->setNextAnswer(MsgBox::IdYes);
    Press(*editor, C::Cancel);
    EXPECT_EQ(editor->dataSet()->state(), TState::Browse);
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor->field("custname"))->text(), "李四");

    prompts->clear();
    prompts->setNextAnswer(MsgBox::IdYes);
    Press(*editor, C::Delete);
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"是否删除当前记录？"});
    // After the second member is deleted, the first one becomes current.
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor->field("custname"))->text(), "张三");
    prompts->setNextAnswer(MsgBox::IdYes);
    Press(*editor, C::Delete);
    EXPECT_EQ(Count("select count(*) from t_customer"), 0);
    EXPECT_EQ(Enabled(*editor), QStringList({"退出", "刷新", "新增"}));
    editor->close();

    // A table that cannot be read: told, and nothing but the exit.
    dm->Exec("alter table t_customer rename to t_customerGone");
    prompts->clear();
    editor = Open<TfrmDlgNameCard>();
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"出错，打开数据集出错！"});
    EXPECT_EQ(prompts->calls().first().caption, "提示");
    EXPECT_EQ(Enabled(*editor), QStringList({"退出"}));
    dm->Exec("alter table t_customerGone rename to t_customer");
}

// ---- members ---------------------------------------------------------------------------------------------------

TEST_F(MasterEditorsTest, ANewMemberHasItsDefaultsAndNeedsAMobileNumber) {
    // A new member gets its default name, level, points and join date. Saving requires a valid
    // mobile number.
    auto editor = Open<TfrmDlgNameCard>();
    EXPECT_EQ(editor->windowTitle(), "会员管理");
    // Every field is named by its label for assistive technology.
    QStringList names;
    for (const char *field : {"custname", "custno", "points", "joindate", "post", "level", "address", "company"})
        names << QAccessible::queryAccessibleInterface(editor->field(field))->text(QAccessible::Name);
    EXPECT_EQ(names, QStringList({"会员名称：", "会员号码：", "会员积分：", "入会日期：", "会员职务：", "会员级别：",
                                  "联系信息：", "公司名称："}));
    Press(*editor, C::New);
    EXPECT_TRUE(QRegularExpression("^会员\\d{4}$")
                    .match(qobject_cast<QLineEdit *>(editor->field("custname"))->text())
                    .hasMatch());
    EXPECT_EQ(qobject_cast<QComboBox *>(editor->field("level"))->currentText(), "新会员");
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor->field("points"))->text(), "100");
    EXPECT_EQ(qobject_cast<QDateEdit *>(editor->field("joindate"))->date(), QDate(2018, 3, 2));

    // The number typed with the on-screen keypad.
    editor->field("custno")->setFocus();
    // Twelve digits are typed, so the mobile check must refuse the number and return focus to the
    // number field.
    for (const QChar digit : QStringLiteral("139123456789"))
        QTest::mouseClick(editor->keypad()->key(digit), Qt::LeftButton);
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor->field("custno"))->text(), "139123456789");
    Press(*editor, C::Save);
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"会员号码必须为正确的手机号码！"});
    EXPECT_EQ(prompts->calls().last().caption, "提示");
    EXPECT_EQ(editor->dataSet()->state(), TState::Insert);
    EXPECT_EQ(editor->focusWidget(), editor->field("custno"));
    EXPECT_EQ(Count("select count(*) from t_customer"), 0);

    // One backspace leaves 11 digits, which the check accepts.
    QTest::mouseClick(editor->keypad()->key("退格"), Qt::LeftButton);
    qobject_cast<QDateEdit *>(editor->field("joindate"))->setDate(QDate(2018, 2, 14));
    KeepScreen(*editor, "member_editor");
    Press(*editor, C::Save);
    EXPECT_EQ(editor->dataSet()->state(), TState::Browse);
    EXPECT_EQ(Column("select custno||'/'||level||'/'||points||'/'||joindate from t_customer"),
              QStringList{"13912345678/新会员/100.0/2018-02-14 00:00:00"});
}

// ---- dishes ----------------------------------------------------------------------------------------------------

TEST_F(MasterEditorsTest, ADishTakesItsCategorysNumberAndAPictureKeptAsItIs) {
    // 凉菜 has SID 7 and 热菜 has none. A dish's typeno must be the category's SID when there is one,
    // and its local id otherwise.
    dm->Exec("insert into t_type(typename, SID, sortno) values('凉菜', 7, 2), ('热菜', null, 1)");
    const int hotDishes = Count("select id from t_type where typename='热菜'");
    dm->Exec("insert into t_Printer(userno, PrintName, Printer, Model, pageSize) "
             "values('8001', '厨房打印机03', '127.0.0.1', '网络模式', '80MM')");
    auto editor = Open<TfrmDlgFoodSet>();
    EXPECT_EQ(editor->windowTitle(), "菜品信息设置");
    auto *category = qobject_cast<QComboBox *>(editor->field("typename"));
    // Categories are listed by sortno, so 热菜, with sortno 1, comes first.
    EXPECT_EQ(category->itemText(0), "热菜");
    EXPECT_EQ(category->itemText(1), "凉菜");
    auto *printer = qobject_cast<QComboBox *>(editor->field("print"));
    // Entries 2 to 10 are fixed printer names. The shop's printers from t_Printer follow them.
    EXPECT_EQ(printer->itemText(2), "厨务打印机01");
    EXPECT_EQ(printer->itemText(10), "厨务打印机09");
    EXPECT_EQ(printer->itemText(11), "厨房打印机03"); // the shop's own printer

    // Not being edited: no picture is chosen.
    QTest::mouseClick(editor->imgFood, Qt::LeftButton);
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"对不起，在编辑状态才能选择图片！"});

    struct TDish {
        QString name, category;
        int typeNo;
    };
    for (const TDish &dish : {TDish{"鱼香肉丝", "热菜", hotDishes}, TDish{"拍黄瓜", "凉菜", 7}}) {
        Press(*editor, C::New);
        // A new dish starts with onsale checked.
        EXPECT_TRUE(qobject_cast<QCheckBox *>(editor->field("onsale"))->isChecked());
        TypeInField(*editor, "foodname", dish.name);
        TypeInField(*editor, "price", "28.5");
        category->setCurrentText(dish.category);
        Press(*editor, C::Save);
        EXPECT_EQ(Count("select typeno from t_book where foodname='" + dish.name + "'"), dish.typeNo);
    }
    EXPECT_EQ(Column("select foodname||'/'||price||'/'||onsale||'/'||cookway from t_book order by id"),
              QStringList({"鱼香肉丝/28.5/1/0", "拍黄瓜/28.5/1/0"}));

    // A PNG chosen under any name is saved as it is, under a name of the station's own.
    const QString chosen = PictureFile("dish.photo");
    Press(*editor, C::First);
    Press(*editor, C::Edit);
    // The handler runs when the picture chooser opens. It selects the PNG and accepts, just as the
    // Open button would.
    WhenDialogOpens<QFileDialog>([&](QFileDialog *chooser) {
        chooser->selectFile(chosen);
        KeepScreen(*chooser, "picture_chooser");
        QMetaObject::invokeMethod(chooser, "accept"); // as its "Open" button does
    });
    QTest::mouseClick(editor->imgFood, Qt::LeftButton);
    const QString first = editor->dataSet()->value("image").toString();
    // The stored name follows the station's own pattern and ends in .jpg, while the bytes copied
    // into images/ are exactly the chosen PNG.
    EXPECT_TRUE(QRegularExpression("^Img180302090503\\d{4}\\.jpg$").match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(Bytes(station.file("images/" + first)), Bytes(chosen));
    EXPECT_FALSE(editor->imgFood->icon().isNull());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(editor->imgFood)->text(QAccessible::Name), "点击添加图片");
    KeepScreen(*editor, "dish_editor_editing");
    Press(*editor, C::Save);
    EXPECT_EQ(Column("select image from t_book where foodname='鱼香肉丝'"), QStringList{first});

    // A cancelled choice still stores a new name, of the picture shown.
    Press(*editor, C::Edit);
    // Rejecting the chooser while a picture is shown still copies that picture under a new name.
    WhenDialogOpens<QFileDialog>([](QFileDialog *chooser) { chooser->reject(); });
    QTest::mouseClick(editor->imgFood, Qt::LeftButton);
    const QString second = editor->dataSet()->value("image").toString();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.startsWith("Img180302090503"));
    EXPECT_EQ(Bytes(station.file("images/" + second)), Bytes(chosen));
    Press(*editor, C::Save);

    // Moving shows each dish's own picture; a dish without one shows none.
    Press(*editor, C::Next);
    // The second dish has no picture, so the button shows its placeholder text.
    EXPECT_TRUE(editor->imgFood->bytes().isEmpty());
    EXPECT_EQ(editor->imgFood->text(), "点击添加图片");
    Press(*editor, C::First);
    EXPECT_EQ(editor->imgFood->bytes(), Bytes(chosen));
    KeepScreen(*editor, "dish_editor");

    // With nothing shown and nothing chosen there is nothing to save.
    Press(*editor, C::Last);
    Press(*editor, C::Edit);
    WhenDialogOpens<QFileDialog>([](QFileDialog *chooser) { chooser->reject(); });
    QTest::mouseClick(editor->imgFood, Qt::LeftButton);
    EXPECT_TRUE(editor->dataSet()->value("image").isNull());
    EXPECT_EQ(QDir(station.file("images")).entryList(QDir::Files).size(), 2);
}

TEST(DishPictureFile, AnAddressNamesItsLastPartAndNoNameLeadsOut) {
    // Only the last part of a path or address is kept, so "../../Data/kdb.db" gives "kdb.db". ".."
    // gives an empty name.
    EXPECT_EQ(DishPictureFile("http://127.0.0.1:8086/img/a1.jpg"), "a1.jpg");
    EXPECT_EQ(DishPictureFile("Img1803020905031234.jpg"), "Img1803020905031234.jpg");
    EXPECT_EQ(DishPictureFile("../../Data/kdb.db"), "kdb.db");
    EXPECT_EQ(DishPictureFile(".."), "");
}

// ---- the room generator ------------------------------------------------------------------------------------

// Runs the generator with the values typed; returns how it ended.
int Generate(TfrmDlgBatchRoom &generator, const QString &first, const QString &last, const QString &suffix,
             const QString &kind) {
    // open() is used, not exec(). After the click, the helper waits until the dialog is no longer
    // busy and then returns its result. The caller sets SysInfo.LoginModel first, because that
    // decides where the rooms are made.
    generator.open();
    generator.Edit1->setText(first);
    generator.Edit2->setText(last);
    generator.ComboBox1->setCurrentText(suffix);
    generator.ComboBox2->setCurrentText(kind);
    QTest::mouseClick(generator.btnOk, Qt::LeftButton);
    WaitUntil([&] { return !generator.busy(); });
    return generator.result();
}

TEST_F(MasterEditorsTest, TheLocalGeneratorAddsTheNumberedRooms) {
    // SysInfo is global, so the mode is set back to lmCloudService at the end of the test.
    SysInfo.LoginModel = lmLocalData;
    struct TCase {
        QString first, last, suffix, kind;
        QStringList added;
    };
    const TCase cases[] = {
        {"1", "20", "号台", "台桌",
         [] {
             QStringList names;
             for (int n = 1; n <= 20; ++n)
                 names << QString::number(n) + "号台/0/100/8001";
             return names;
         }()},
        {"5", "3", "号台", "台桌", {}},
        {"1", "2", "号房", "房间", {"1号房/1/100/8001", "2号房/1/100/8001"}},
        {"1", "1", "号台", "台桌", {"1号台/0/100/8001"}}, // names already there are not looked at
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE((c.first + "-" + c.last + c.suffix).toStdString());
        prompts->clear();
        // A negative baseline is clamped to 0, so the id filter below still starts above every
        // existing room.
        const int before = Count("select max(id) from t_room");
        TfrmDlgBatchRoom generator;
        EXPECT_EQ(Generate(generator, c.first, c.last, c.suffix, c.kind), MsgBox::IdYes);
        EXPECT_EQ(prompts->texts("messageBox"), QStringList{"处理完成!"});
        // Each run shows exactly one progress text.
        EXPECT_EQ(prompts->texts("showDoing").size(), 1);
        EXPECT_EQ(Column(QString("select roomname||'/'||roomtype||'/'||sortno||'/'||userno from t_room where id>%1 "
                                 "order by id")
                             .arg(before < 0 ? 0 : before)),
                  c.added);
    }

    // Without a start or an end nothing happens; the fields take digits only.
    prompts->clear();
    TfrmDlgBatchRoom generator;
    generator.open();
    generator.Edit1->clear();
    // The field accepts digits only, so "a7-" becomes "7".
    QTest::keyClicks(generator.Edit1, "a7-");
    EXPECT_EQ(generator.Edit1->text(), "7");
    generator.Edit2->clear();
    // With no end value, OK does nothing: the dialog stays open and no prompt appears.
    QTest::mouseClick(generator.btnOk, Qt::LeftButton);
    EXPECT_TRUE(generator.isVisible());
    EXPECT_TRUE(prompts->calls().isEmpty());
    KeepScreen(generator, "batch_rooms");
    QTest::mouseClick(generator.btnCancel, Qt::LeftButton);
    EXPECT_EQ(generator.result(), MsgBox::IdCancel);
    SysInfo.LoginModel = lmCloudService;
}

TEST_F(MasterEditorsTest, TheRoomEditorReadsItsListAgainAfterTheGenerator) {
    // The generator is opened through the editor's own button. Only its end value is set to 3, so
    // the dialog's own defaults supply the start, suffix and kind, and the editor must reload and
    // show three rooms.
    SysInfo.LoginModel = lmLocalView;
    auto editor = Open<TfrmDlgRoomSet>();
    WhenDialogOpens<TfrmDlgBatchRoom>([](TfrmDlgBatchRoom *generator) {
        generator->Edit2->setText("3");
        QTest::mouseClick(generator->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(editor->btnBatch, Qt::LeftButton);
    EXPECT_EQ(editor->dataSet()->size(), 3);
    EXPECT_EQ(editor->grid()->model()->index(2, 0).data().toString(), "3号台");
    KeepScreen(*editor, "room_editor");
    SysInfo.LoginModel = lmCloudService;
}

// The cloud run modes against the cloud simulator: the cloud makes the rooms; the request goes URI-encoded and the
// answer comes percent-encoded.
TEST_F(MasterEditorsTest, TheCloudGeneratorAsksTheCloud) {
    // A simulator of its own is started and wired up the same way as in MasterDataTest::SetUp.
    TCloudsimRun cloud;
    ASSERT_TRUE(cloud.start());
    station.setIni("cloud/login_url", cloud.loginUrl());
    station.setIni("cloud/sync_url", cloud.syncUrl());
    station.setIni("cloud/timeout_ms", 3000);
    MakeCloudUrls();
    // Only rooms named "…号包" are listed, as "name/roomtype", read from the cloud's room list.
    auto cloudRooms = [&] {
        TRestJsonBean answer(HttpGet(GetRoomRequest(CurrentLogin())));
        QStringList names;
        for (int i = 0; i < answer.count(); ++i)
            if (answer.dataValue(i, "roomname").endsWith("号包"))
                names << answer.dataValue(i, "roomname") + "/" + answer.dataValue(i, "roomtype");
        return names;
    };
    struct TCase {
        int mode;
        QString first, last;
        int result;
        QString message;
        QStringList rooms;
    };
    // Each cloud mode adds its rooms in the cloud, so the list grows case by case. The 1 to 900
    // request is refused with IdNo and "处理失败!", and it adds nothing.
    for (const TCase &c :
         {TCase{lmCloudService, "1", "2", MsgBox::IdYes, "处理完成!", {"1号包/1", "2号包/1"}},
          TCase{lmCloudView, "3", "3", MsgBox::IdYes, "处理完成!", {"1号包/1", "2号包/1", "3号包/1"}},
          TCase{lmCloudService, "1", "900", MsgBox::IdNo, "处理失败!", {"1号包/1", "2号包/1", "3号包/1"}}}) {
        SCOPED_TRACE((c.first + "-" + c.last).toStdString());
        prompts->clear();
        SysInfo.LoginModel = c.mode;
        TfrmDlgBatchRoom generator;
        EXPECT_EQ(Generate(generator, c.first, c.last, "号包", "房间"), c.result);
        EXPECT_EQ(prompts->texts("messageBox"), QStringList{c.message});
        EXPECT_EQ(cloudRooms(), c.rooms);
        EXPECT_EQ(Count("select count(*) from t_room"), 0); // they arrive with the next sync
    }

    // A cloud that cannot be reached: the request's error, and the dialog ends.
    prompts->clear();
    SysInfo.LoginModel = lmCloudService;
    // A free port with no server behind it, so the request cannot connect.
    station.setIni("cloud/sync_url", QStringLiteral("http://127.0.0.1:%1/syn.php").arg(FreeTcpPort()));
    MakeCloudUrls();
    TfrmDlgBatchRoom generator;
    EXPECT_EQ(Generate(generator, "1", "2", "号包", "房间"), MsgBox::IdNo);
    ASSERT_EQ(prompts->texts("messageBox").size(), 1);
    EXPECT_FALSE(prompts->texts("messageBox").first().isEmpty());
    EXPECT_NE(prompts->texts("messageBox").first(), "处理完成!");
    // The message is the request's own error, not the success text, and the dialog closes with
    // IdNo.
    EXPECT_FALSE(generator.isVisible());
}

// ---- the doors -------------------------------------------------------------------------------------------------

// Notes the caption of the next editor of type T that opens and leaves it by its exit.
template <typename T> void CloseWhenOpen(QStringList &opened) {
    // The handler records the editor's title and leaves it by rejecting. opened is captured by
    // reference, so it must outlive the dialog.
    WhenDialogOpens<T>([&opened](T *editor) {
        opened << editor->windowTitle();
        editor->reject();
    });
}

TEST_F(MasterEditorsTest, TheSettingsAndTheToolbarOpenTheEditors) {
    const TDeskServices services = CashierDeskServices();
    QWidget desk;
    QStringList opened;
    // Inside the settings dialog each button opens its editor while the matching handler waits for
    // it. rbtnOk then closes the settings.
    WhenDialogOpens<TFrmSysInfomation>([&](TFrmSysInfomation *settings) {
        CloseWhenOpen<TfrmDlgFoodType>(opened);
        QTest::mouseClick(settings->SpeedButton4, Qt::LeftButton);
        CloseWhenOpen<TfrmDlgFoodSet>(opened);
        QTest::mouseClick(settings->SpeedButton5, Qt::LeftButton);
        CloseWhenOpen<TfrmDlgRoomSet>(opened);
        QTest::mouseClick(settings->SpeedButton6, Qt::LeftButton);
        QTest::mouseClick(settings->rbtnOk, Qt::LeftButton);
    });
    services.settings(&desk);
    CloseWhenOpen<TfrmDlgNameCard>(opened);
    services.members(&desk);
    // The room editor's title is "菜品分类设置", the same as the category editor's, which is why that
    // title appears twice.
    EXPECT_EQ(opened, QStringList({"菜品分类设置", "菜品信息设置", "菜品分类设置", "会员管理"}));
    EXPECT_TRUE(prompts->texts("warnMessage").isEmpty());
}

} // namespace
