/*
 * Desk tests of booking a table and cancelling the booking, locally and against a cloud simulator.
 * BookingTest builds on OrderingTest's database, scripted prompts and helpers. Its Book and Cancel
 * press a dialog's button and wait until the dialog is no longer busy, and Heads counts order
 * heads. CloudBookingTest starts a cloudsim, points the login at it, answers every question Yes
 * and reads the cloud's orders back as text. The last test follows the whole path from a board
 * tile through the chooser to the booking and cancellation dialogs.
 */
#include "DeskTestSupport.h"
#include "OrderingFixture.h"

#include "DeskWiring.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "TouchDateTime.h"
#include "dmBookings.h"
#include "frm_DlgBookTable.h"
#include "frm_DlgCancelOrder.h"
#include "frm_DlgSelectBook.h"
#include "uMain.h"
#include "uCloudActions.h"
#include "uHTTPS.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

// The message boxes shown so far as "caption: text".
QStringList Boxes(TScriptedPrompts &prompts) {
    // Only messageBox calls are kept; other prompt kinds such as showDoing are left out of the
    // comparison.
    QStringList boxes;
    for (const auto &call : prompts.calls())
        if (call.kind == QLatin1String("messageBox"))
            boxes << call.caption + QStringLiteral(": ") + call.text;
    return boxes;
}

QStringList FieldTexts(const TfrmDlgCancelOrder &dialog) {
    QStringList texts;
    // In dialog order: the tests read index 0 as the table, 1 the phone, 2 the name, 3 the booking
    // date and 4 the seating time.
    for (const QLineEdit *field : dialog.fields())
        texts << field->text();
    return texts;
}

// What all five fields of the cancellation dialog show while the booking has not yet reached the
// local database.
const QStringList kUpdating(5, QStringLiteral("正在更新数据.."));

// The name assistive technology reads for the widget.
QString AccessibleName(QWidget *widget) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    // Empty when Qt has no accessible interface for the widget.
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

class BookingTest : public OrderingTest {
protected:
    // Types the number, presses "确定预约" and waits for the dialog to be done with it.
    void Book(TfrmDlgBookTable &dialog, const QString &phone) {
        dialog.phoneEdit()->setText(phone);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        // Up to 30 seconds, long enough for the cloud tests whose requests run into failures or
        // timeouts.
        ASSERT_TRUE(WaitUntil([&] { return !dialog.busy(); }, std::chrono::seconds(30)));
    }
    void Cancel(TfrmDlgCancelOrder &dialog) {
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.busy(); }, std::chrono::seconds(30)));
    }
    // Counts every order head, bookings included, in the test database.
    int Heads() { return Scalar(QStringLiteral("select count(*) from t_orderHead")).toInt(); }
};

TEST_F(BookingTest, OnlyElevenDigitNumbersBeginningWith13Or15AreTaken) {
    const struct {
        const char *phone;
        bool taken;
    } cases[] = {
        {"13812345678", true},   {"15912345678", true},  {" 13812345678 ", true}, {"17712345678", false},
        {"18612345678", false},  {"1381234567", false},  {"138123456789", false}, {"", false},
        {"13a12345678", false},  {"1381234567x", false}, {"13+12345678", false},  {"13 12345678", false},
        {"１３８１２３４５６７８", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phone);
        // Surrounding spaces are trimmed. Inner spaces, signs, letters, full-width digits, the 17
        // and 18 prefixes and any length other than eleven are refused.
        EXPECT_EQ(TfrmDlgBookTable::PhoneAccepted(QString::fromUtf8(c.phone)), c.taken);
    }

    // A refused number keeps the dialog open and books nothing.
    for (const char *phone : {"17712345678", "1381234", "abcdefghijk"}) {
        SCOPED_TRACE(phone);
        prompts->clear();
        // Each refused number gets a fresh dialog, and the prompt record is cleared so that only
        // this try's box is compared.
        TfrmDlgBookTable dialog(QStringLiteral("A01"));
        dialog.show();
        Book(dialog, QString::fromUtf8(phone));
        EXPECT_EQ(Boxes(*prompts), QStringList{QStringLiteral("提示: 输入了错误的手机号码！")});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Heads(), 0);
    }
}

TEST_F(BookingTest, ALocalBookingIsAnOrderHeadWithStatus3AndThePhoneAsRemark) {
    // The fixed clock sets both the default seating time and the time stamp inside the bill
    // number.
    TScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(17, 42, 31)));
    SysInfo.LoginModel = lmLocalData;
    TfrmDlgBookTable dialog(QStringLiteral("A03"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("预约订房/台"));
    // The seating time starts at the clock's minute, and the +1时 key moves it on by one hour.
    EXPECT_EQ(dialog.seatingTime()->edit()->text(), QStringLiteral("2026-12-13 17:42"));
    EXPECT_EQ(AccessibleName(dialog.phoneEdit()), QStringLiteral("预约人电话："));
    EXPECT_EQ(AccessibleName(dialog.seatingTime()->edit()), QStringLiteral("入 席 时 间："));
    EXPECT_EQ(AccessibleName(dialog.seatingTime()->stepKey(QStringLiteral("-5分"))), QStringLiteral("-5分"));
    QTest::mouseClick(dialog.seatingTime()->stepKey(QStringLiteral("+1时")), Qt::LeftButton);
    EXPECT_EQ(dialog.seatingTime()->edit()->text(), QStringLiteral("2026-12-13 18:42"));

    // The number typed on the on-screen keypad.
    QApplication::setActiveWindow(&dialog);
    // The window is made active and the field focused so that the keypad's keys reach the phone
    // field.
    dialog.phoneEdit()->setFocus();
    auto *keypad = dialog.findChild<TOnScreenKeypad *>();
    ASSERT_NE(keypad, nullptr);
    // Each digit is typed by clicking the keypad key labelled with it.
    for (const QChar digit : QStringLiteral("15912345678"))
        QTest::mouseClick(keypad->key(QString(digit)), Qt::LeftButton);
    EXPECT_EQ(dialog.phoneEdit()->text(), QStringLiteral("15912345678"));
    KeepScreen(dialog, QStringLiteral("booking"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !dialog.busy(); }));

    EXPECT_EQ(Boxes(*prompts), QStringList{QStringLiteral("提示: 预约成功")});
    EXPECT_EQ(prompts->texts(QStringLiteral("showDoing")).size(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QSqlQuery head = dm->Exec(QStringLiteral(
        "select billno,tablenum,userno,username,admin,qty,status,amount,remark,ordertime,billdate from t_orderHead"));
    ASSERT_TRUE(head.next());
    // MakeStampNo with prefix C gives "C", then 261213174231 from the clock, then four random
    // digits, 17 characters in all, so only the start is fixed.
    EXPECT_TRUE(head.value(0).toString().startsWith(QStringLiteral("C261213174231"))) << head.value(0).toString().toStdString();
    EXPECT_EQ(head.value(0).toString().size(), 17);
    QStringList row;
    for (int column = 1; column <= 9; ++column)
        row << (head.value(column).isNull() ? QStringLiteral("NULL") : head.value(column).toString());
    // Columns tablenum to ordertime: table A03, clerk number and name, admin, quantity 0, status
    // 3, amount 0, the phone as remark and no ordertime.
    EXPECT_EQ(row.join(QLatin1Char('|')), QStringLiteral("A03|8001|店长|8001|0|3|0|15912345678|NULL"))
        << "the seating time is not kept locally";
    // billdate is the clock's time to the second, not the seating time.
    EXPECT_EQ(head.value(10).toString(), QStringLiteral("2026-12-13 17:42:31"));
    EXPECT_FALSE(head.next());
}

TEST_F(BookingTest, CloseBooksNothing) {
    TfrmDlgBookTable dialog(QStringLiteral("A03"));
    dialog.show();
    dialog.phoneEdit()->setText(QStringLiteral("13812345678"));
    // The close button is found by its text among all the dialog's push buttons.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("关闭"))
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Heads(), 0);
    // Closing neither asks nor reports anything.
    EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(BookingTest, ALocalCancellationAsksThenRemovesTheBooking) {
    SysInfo.LoginModel = lmLocalView;
    // The booking is stored directly, so this test covers only the cancellation dialog.
    const QString billNo = StoreLocalBooking({QStringLiteral("B02"), QStringLiteral("13812345678"),
                                              QStringLiteral("8001"), QStringLiteral("店长"), QStringLiteral("8001")});
    {
        // The first attempt answers No to the question.
        prompts->setNextAnswer(MsgBox::IdNo);
        TfrmDlgCancelOrder dialog(billNo);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("取消预约"));
        EXPECT_EQ(AccessibleName(dialog.fields().at(4)), QStringLiteral("入席时间："));
        EXPECT_EQ(AccessibleName(dialog.cancelButton()), QStringLiteral("取消订单"));
        const QStringList shown = FieldTexts(dialog);
        EXPECT_EQ(shown.mid(0, 3), QStringList({QStringLiteral("B02"), QStringLiteral("13812345678"),
                                                QStringLiteral("店长")}));
        EXPECT_FALSE(shown.at(3).isEmpty()) << "the booking date";
        EXPECT_EQ(shown.at(4), QString()) << "no seating time is kept locally";
        // The dialog keeps rereading the booking while it is open and stops once it has closed.
        EXPECT_TRUE(dialog.rereading());
        Cancel(dialog);
        EXPECT_FALSE(dialog.isVisible()) << "No closes the dialog";
        EXPECT_FALSE(dialog.rereading());
        EXPECT_EQ(Heads(), 1);
    }
    // The first prompt is the Yes/No question, with No as the default button.
    const auto question = prompts->calls().value(0);
    EXPECT_EQ(question.text, QStringLiteral("确定要取消订房/台吗？"));
    EXPECT_EQ(question.flags, MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
    prompts->clear();
    prompts->setDefaultAnswer(MsgBox::IdYes);
    TfrmDlgCancelOrder dialog(billNo);
    dialog.show();
    Cancel(dialog);
    // mid(1) skips the question, which is always the first box.
    EXPECT_EQ(Boxes(*prompts).mid(1), QStringList{QStringLiteral("提示: 取消成功！")});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Heads(), 0);
}

class CloudBookingTest : public BookingTest {
protected:
    void SetUp() override {
        BookingTest::SetUp();
        // Without a running simulator none of the cloud tests can run, so setup stops here.
        ASSERT_TRUE(cloudsim.start());
        UseCloud(cloudsim.syncUrl(), 3000);
        SysInfo.LoginModel = lmCloudService;
        // Every question is answered Yes unless a test says otherwise.
        prompts->setDefaultAnswer(MsgBox::IdYes);
    }

    // The cloud's bookings as "table status remark ordertime".
    QStringList CloudBookings() {
        QStringList bookings;
        // Each cloud order becomes one line of table, status, remark and ordertime, in the
        // simulator's order.
        for (const QJsonValue row : cloudsim.state().value(QStringLiteral("orders")).toArray()) {
            const QJsonObject head = row.toObject();
            bookings << QStringLiteral("%1 %2 %3 %4")
                            .arg(head.value(QStringLiteral("tablenum")).toString())
                            .arg(head.value(QStringLiteral("status")).toInt())
                            .arg(head.value(QStringLiteral("remark")).toString(),
                                 head.value(QStringLiteral("ordertime")).toString());
        }
        return bookings;
    }
    QString CloudBillNo(int row = 0) {
        return cloudsim.state()
            .value(QStringLiteral("orders"))
            .toArray()
            .at(row)
            .toObject()
            .value(QStringLiteral("billno"))
            .toString();
    }
    // The booking as the order sync stores it.
    void StoreAsTheSyncWould(const QString &billNo) {
        // Writes the row the order sync would write for the cloud booking: status 3, the phone as
        // remark and the seating time as ordertime.
        dm->Exec(QStringLiteral("insert into t_orderHead (billno,tablenum,username,remark,ordertime,status,qty,amount)"
                                " values (:b,'A02','店长','13812345678','2026-12-13 19:30:00',3,0,0)"),
                 {{QStringLiteral("b"), billNo}});
    }

    TCloudsimRun cloudsim;
};

TEST_F(CloudBookingTest, ABookingGoesToTheCloudOnly) {
    TfrmDlgBookTable dialog(QStringLiteral("A02"));
    dialog.seatingTime()->setDateTime(QDateTime(QDate(2026, 12, 13), QTime(19, 30)));
    dialog.show();
    Book(dialog, QStringLiteral("13812345678"));
    EXPECT_EQ(Boxes(*prompts), QStringList{QStringLiteral("提示: 预约成功")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CloudBookings(), QStringList{QStringLiteral("A02 3 13812345678 2026-12-13 19:30:00")});
    EXPECT_EQ(Heads(), 0) << "the booking comes back with the order sync";
}

TEST_F(CloudBookingTest, ARefusedOrFailedBookingSaysSo) {
    const struct {
        const char *name;
        QString table;
        std::function<void()> arrange;
    } cases[] = {
        {"no such table", QStringLiteral("Z99"), [] {}},
        {"cloud answers 500", QStringLiteral("A02"),
         [&] { ASSERT_TRUE(cloudsim.setFault({{"kind", "http500"}, {"next", 1}})); }},
        {"cloud unreachable", QStringLiteral("A02"),
         [&] { UseCloud(QStringLiteral("http://127.0.0.1:%1/syn.php").arg(FreeTcpPort()), 2000); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        // Each case arranges its failure before the dialog opens: an unknown table, one HTTP 500
        // from the simulator, or a free port that nothing listens on. The last case keeps the
        // login pointed away from the simulator, so it has to come last.
        c.arrange();
        TfrmDlgBookTable dialog(c.table);
        dialog.show();
        Book(dialog, QStringLiteral("13812345678"));
        // All three failures end in the same box, and the dialog closes rejected instead of
        // staying open.
        EXPECT_EQ(Boxes(*prompts), QStringList{QStringLiteral("提示: 预约台房失败！")});
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(CloudBookings(), QStringList());
    EXPECT_EQ(Heads(), 0);
}

TEST_F(CloudBookingTest, TheCancellationWaitsForTheSyncThenCancelsInTheCloud) {
    // The booking is made with a direct request, so the dialog under test only cancels it.
    ASSERT_TRUE(HttpGet(SetBookOrderRequest(CurrentLogin(), QStringLiteral("A02"), QStringLiteral("13812345678"),
                                            QStringLiteral("2026-12-13 19:30:00")))
                    .contains(QLatin1String("success")));
    const QString billNo = CloudBillNo();
    ASSERT_FALSE(billNo.isEmpty());

    TfrmDlgCancelOrder dialog(billNo);
    dialog.show();
    // Until the order head is stored locally, every field shows the updating text.
    EXPECT_EQ(FieldTexts(dialog), kUpdating) << "not here before the order sync brings it";
    StoreAsTheSyncWould(billNo);
    // The dialog's rereading picks up the stored row within five seconds.
    ASSERT_TRUE(WaitUntil([&] { return FieldTexts(dialog).first() == QStringLiteral("A02"); }, std::chrono::seconds(5)));
    // Index 3, the booking date, is compared with itself because it is not fixed in this test.
    EXPECT_EQ(FieldTexts(dialog).mid(1), QStringList({QStringLiteral("13812345678"), QStringLiteral("店长"),
                                                      FieldTexts(dialog).at(3), QStringLiteral("2026-12-13 19:30:00")}));
    KeepScreen(dialog, QStringLiteral("booking_cancellation"));

    Cancel(dialog);
    EXPECT_EQ(Boxes(*prompts).mid(1), QStringList{QStringLiteral("提示: 取消成功！")});
    EXPECT_FALSE(dialog.isVisible());
    // Cancelling in the cloud sets the order's status to -1 and keeps the row, while the local
    // table stays empty.
    EXPECT_EQ(CloudBookings(), QStringList{QStringLiteral("A02 -1 13812345678 2026-12-13 19:30:00")});
    EXPECT_EQ(Heads(), 0);
}

TEST_F(CloudBookingTest, ARefusedCancellationKeepsTheBookingAndAFailedRequestKeepsTheDialog) {
    const QString billNo = QStringLiteral("C2612131742314711"); // a booking the cloud does not know
    StoreAsTheSyncWould(billNo);
    {
        TfrmDlgCancelOrder dialog(billNo);
        dialog.show();
        Cancel(dialog);
        EXPECT_EQ(Boxes(*prompts).mid(1), QStringList{QStringLiteral("提示: 取消失败！")});
        EXPECT_FALSE(dialog.isVisible());
        // A refusal from the cloud closes the dialog and leaves the local order head in place.
        EXPECT_EQ(Heads(), 1);
    }
    prompts->clear();
    // A free port makes the request fail instead of being refused, which is the second half of
    // this test.
    UseCloud(QStringLiteral("http://127.0.0.1:%1/syn.php").arg(FreeTcpPort()), 2000);
    TfrmDlgCancelOrder dialog(billNo);
    dialog.show();
    Cancel(dialog);
    // A failed request shows no result box and keeps the dialog open and rereading, ready for
    // another try.
    EXPECT_EQ(Boxes(*prompts).size(), 1) << "only the question";
    EXPECT_TRUE(dialog.isVisible()) << "open for another try";
    EXPECT_TRUE(dialog.rereading());
    EXPECT_EQ(Heads(), 1);
}

TEST_F(BookingTest, TheBoardBooksAFreeTableAndCancelsTheBookingOfABookedOne) {
    // A07 is expected to be the board's first tile: both tileA07 and the touch use entry 0.
    dm->Exec(QStringLiteral("insert into t_room(userno,roomname,roomtype,area,sortno) values ('8001','A07',0,'大厅',1)"));
    prompts->setDefaultAnswer(MsgBox::IdYes);
    TDeskServices services = CashierDeskServices();
    // The services that would start other programs or threads are replaced or switched off, so the
    // window runs on its own.
    services.serviceDeskRunning = [] { return true; };
    services.startServiceDesk = [] {};
    services.startPrinterMonitor = nullptr;
    services.startUpgradeCheck = nullptr;
    TfrmMain window(services, HttpGet);
    const auto tileA07 = [&] {
        // Each read first runs a refresh tick, so the tile reflects the database as it is now.
        window.TimerRefreshTimer();
        return window.board().tiles().value(0);
    };
    ASSERT_EQ(tileA07().status, bsFree);
    const auto touchA07 = [&](std::function<void(QDialog *)> act) {
        // The handlers are set before the touch: the chooser's booking button is clicked, then act
        // runs on the next dialog that opens. That dialog is the booking one for a free tile and
        // the cancellation one for a booked tile, as the casts check.
        WhenDialogOpens<TfrmDlgSelectBook>([act](TfrmDlgSelectBook *chooser) {
            chooser->btnBook->click();
            WhenDialogOpens<QDialog>(act);
        });
        window.DBCtrlGrid1Click(window.boardFilterModel().index(0, 0));
    };

    touchA07([](QDialog *dialog) {
        auto *booking = qobject_cast<TfrmDlgBookTable *>(dialog);
        ASSERT_NE(booking, nullptr);
        booking->phoneEdit()->setText(QStringLiteral("13812345678"));
        booking->okButton()->click();
    });
    const TRoomTile booked = tileA07();
    EXPECT_EQ(booked.status, bsBooked);
    EXPECT_EQ(Scalar(QStringLiteral("select tablenum||' '||remark from t_orderHead where billno=:b"),
                     {{QStringLiteral("b"), booked.billno}})
                  .toString(),
              QStringLiteral("A07 13812345678"));

    QStringList shown;
    touchA07([&](QDialog *dialog) {
        auto *cancellation = qobject_cast<TfrmDlgCancelOrder *>(dialog);
        ASSERT_NE(cancellation, nullptr);
        shown = FieldTexts(*cancellation).mid(0, 2);
        cancellation->cancelButton()->click();
    });
    EXPECT_EQ(shown, QStringList({QStringLiteral("A07"), QStringLiteral("13812345678")}));
    EXPECT_EQ(tileA07().status, bsFree);
    // The question's caption is the application's display name, unlike the 提示 boxes before and
    // after it.
    EXPECT_EQ(Boxes(*prompts), QStringList({QStringLiteral("提示: 预约成功"),
                                            QApplication::applicationDisplayName() + QStringLiteral(": 确定要取消订房/台吗？"),
                                            QStringLiteral("提示: 取消成功！")}));
}
