/*
 * Runs the ordering screen for one table, built for touch: a search box with quick words and an
 * on-screen keypad on top, the basket grid with its totals on the left, and paged dish pictures
 * under type tabs on the right. The first show loads the type tabs from the database and opens tab
 * 0. After that, tab clicks and searches refill the dish grid. A picked dish passes the confirm or
 * cook-way question before it goes into the basket model, whose totalsChanged signal refreshes the
 * footer labels. "保存退出" either posts the basket to the cloud on a worker or writes it to the local
 * till tables, and busy_ blocks picks, saves and closing while the cloud request is in flight.
 */
#include "frm_DlgOrder.h"

#include "DishGrid.h"
#include "DishPictures.h"
#include "OffScreen.h"
#include "OnScreenKeypad.h"
#include "TouchStyle.h"
#include "dmSql.h"
#include "dmTillOrders.h"
#include "frm_DlgConfirmSelect.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Offered in the search box's drop-down as ready-made search words; choosing one searches it at
// once.
const char *const kQuickWords[] = {"鸡", "牛", "羊", "鸭", "鹅", "猪", "狗", "肉", "豆", "酒", "汤"};
const QString kSubmitError = QStringLiteral("提交出错!可能网络原因，请重试！");

// What became of one setorder request.
struct TSubmitOutcome {
    QString answer; // the answer text; "提交失败" when the exchange did not complete
    QString error;  // why the sending itself failed
};

} // namespace

// Every widget is parented to the dialog, so Qt deletes it with the dialog. The dish grid shares
// pictures_, which gets the images folder and a fallback dish picture, both under SysInfo.Path.
TfrmDlgOrder::TfrmDlgOrder(const QString &tableNum, const QString &billNo, const QString &hPrint, QWidget *parent)
    : QDialog(parent), FTableNum(tableNum), FBillNo(billNo), FHPrint(hPrint), basket_(new TBasketModel(this)),
      pictures_(new TDishPictures(SysInfo.Path.get() + QStringLiteral("images/"),
                                  SysInfo.Path.get() + QStringLiteral("img/dish.png"), this)),
      labCaption_(new QLabel(this)), cbxSearch_(new QComboBox(this)), tabs_(new QTabBar(this)),
      grid_(new TDishGrid(pictures_, this)), gridBasket_(new QTableView(this)), labQty_(new QLabel(this)),
      labAmount_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("点菜管理"));
    setWindowState(Qt::WindowMaximized);
    setFont(TouchFont(font()));
    // These defaults open the real dialogs. setQuestions can replace them, and pickDish and
    // btnSaveClick ask only through questions_.
    questions_.confirm = [this](const QString &question) { return TfrmDlgConfirmSelect::Ask(question, this); };
    questions_.chooseCookWay = [this](const TDish &dish) { return TfrmDlgSelectCookWay::Choose(dish, this); };

    // Caption and search.
    labCaption_->setFont(TouchFont(font(), 18));
    cbxSearch_->setEditable(true);
    // NoInsert stops typed searches from being added to the quick-word list.
    cbxSearch_->setInsertPolicy(QComboBox::NoInsert);
    cbxSearch_->setMinimumSize(260, kTouchTarget);
    cbxSearch_->lineEdit()->setPlaceholderText(QStringLiteral("查找"));
    cbxSearch_->setAccessibleName(QStringLiteral("查找"));
    for (const char *word : kQuickWords)
        cbxSearch_->addItem(QString::fromUtf8(word));
    // Index -1 makes the box start empty instead of showing the first quick word.
    cbxSearch_->setCurrentIndex(-1);
    auto *btnSearch = TouchButton(QStringLiteral("搜索"), this);
    // Enter searches even blank text, which lists every dish; the "搜索" button below ignores blank
    // text instead.
    connect(cbxSearch_->lineEdit(), &QLineEdit::returnPressed, this, [this] { search(cbxSearch_->currentText()); });
    connect(cbxSearch_, &QComboBox::textActivated, this, [this](const QString &word) { search(word); });
    connect(btnSearch, &QPushButton::clicked, this, [this] {
        if (!cbxSearch_->currentText().trimmed().isEmpty())
            search(cbxSearch_->currentText());
    });
    // The keypad starts hidden. It opens when the search field takes focus, and "键盘" toggles it by
    // hand.
    auto *keypad = new TOnScreenKeypad(this);
    keypad->hide();
    ShowKeypadOnFocus(cbxSearch_->lineEdit(), keypad);
    auto *btnKeypad = TouchButton(QStringLiteral("键盘"), this);
    connect(btnKeypad, &QPushButton::clicked, keypad, [keypad] { keypad->setVisible(!keypad->isVisible()); });
    auto *top = new QHBoxLayout;
    top->addWidget(labCaption_);
    top->addStretch();
    top->addWidget(cbxSearch_);
    top->addWidget(btnSearch);
    top->addWidget(btnKeypad);

    // Basket on the left.
    gridBasket_->setModel(basket_);
    gridBasket_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridBasket_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridBasket_->setSelectionMode(QAbstractItemView::SingleSelection);
    gridBasket_->setAccessibleName(QStringLiteral("点菜单"));
    gridBasket_->verticalHeader()->setDefaultSectionSize(44);
    gridBasket_->verticalHeader()->hide();
    gridBasket_->horizontalHeader()->setSectionResizeMode(TBasketModel::ColName, QHeaderView::Stretch);
    // A double click removes the line at once, with no question asked.
    connect(gridBasket_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { basket_->removeLine(index.row()); });
    connect(basket_, &TBasketModel::totalsChanged, this, &TfrmDlgOrder::updateFooters);
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("合计："), this));
    footer->addStretch();
    footer->addWidget(labQty_);
    footer->addSpacing(24);
    footer->addWidget(labAmount_);
    auto *btnDelete = TouchButton(QStringLiteral("删除"), this);
    auto *btnSave = TouchButton(QStringLiteral("保存退出"), this);
    auto *btnClose = TouchButton(QStringLiteral("关闭"), this);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmDlgOrder::removeSelectedLine);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDlgOrder::btnSaveClick);
    // Goes through the overridden reject, which does nothing while a cloud submit is running.
    connect(btnClose, &QPushButton::clicked, this, &TfrmDlgOrder::reject);
    auto *basketButtons = new QHBoxLayout;
    basketButtons->addWidget(btnDelete);
    basketButtons->addWidget(btnSave);
    basketButtons->addWidget(btnClose);
    auto *left = new QVBoxLayout;
    left->addWidget(gridBasket_, 1);
    left->addLayout(footer);
    left->addLayout(basketButtons);

    // Dishes on the right.
    tabs_->setExpanding(false);
    tabs_->setMinimumHeight(kTouchTarget);
    // tabBarClicked reports -1 for a click beside the tabs; selectTab ignores negative indexes.
    connect(tabs_, &QTabBar::tabBarClicked, this, &TfrmDlgOrder::selectTab);
    connect(grid_, &TDishGrid::dishPicked, this, &TfrmDlgOrder::pickDish);
    auto *btnPrevious = TouchButton(QStringLiteral("上一页"), this);
    auto *btnNext = TouchButton(QStringLiteral("下一页"), this);
    connect(btnPrevious, &QPushButton::clicked, grid_, &TDishGrid::previousPage);
    connect(btnNext, &QPushButton::clicked, grid_, &TDishGrid::nextPage);
    auto *paging = new QHBoxLayout;
    paging->addStretch();
    paging->addWidget(btnPrevious);
    paging->addWidget(btnNext);
    auto *right = new QVBoxLayout;
    right->addWidget(tabs_);
    right->addWidget(grid_, 1);
    right->addLayout(paging);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    // The basket gets one share of the width and the dishes get three.
    body->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(keypad);
    layout->addLayout(body, 1);
    // Fills the footer labels from the empty basket before any totalsChanged signal arrives.
    updateFooters();
}

// FormShow runs only on the first show, so showing the dialog again does not clear the basket.
void TfrmDlgOrder::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Rebuilds the tabs from scratch. Tab 0 is "首页" with data 0, and each dish type follows with its
// sid as tab data; selectTab passes that data to LoadDishes. If the types cannot be read, the
// error is logged and only "首页" remains. The method then clears the search and the basket and
// shows tab 0.
void TfrmDlgOrder::FormShow() {
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    tabs_->addTab(QStringLiteral("首页"));
    tabs_->setTabData(0, qint64(0));
    try {
        for (const TDishType &type : LoadDishTypes(SysInfo.admin)) {
            const int index = tabs_->addTab(type.typeName);
            tabs_->setTabData(index, type.sid);
        }
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("读取菜品分类出错：") + error.message(), true);
    }
    cbxSearch_->setCurrentIndex(-1);
    cbxSearch_->clearEditText();
    labCaption_->setText(FTableNum + QStringLiteral(" 点餐"));
    basket_->clear();
    tabs_->setCurrentIndex(0);
    selectTab(0);
}

// Also called directly by FormShow and from outside the class, so it sets the current tab itself.
// If the database read fails, the grid keeps the dishes it already showed.
void TfrmDlgOrder::selectTab(int index) {
    if (index < 0)
        return;
    tabs_->setCurrentIndex(index);
    try {
        grid_->setDishes(LoadDishes(SysInfo.admin, tabs_->tabData(index).toLongLong()));
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("读取菜品出错：") + error.message(), true);
    }
}

// The text is trimmed before the query. If the query fails, the grid is left unchanged.
void TfrmDlgOrder::search(const QString &text) {
    try {
        grid_->setDishes(SearchDishes(SysInfo.admin, text.trimmed()));
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("查找菜品出错：") + error.message(), true);
    }
}

// Ignored while a submit runs and for a dish with an empty name. A dish that asksChoice goes
// through the cook-way dialog, where an empty optional means cancel; any other dish gets a yes/no
// confirmation. When no choice is asked, MakePick receives the default-constructed portion and
// hobby.
void TfrmDlgOrder::pickDish(const TDish &dish) {
    if (busy_ || dish.foodname.isEmpty())
        return;
    TCookWayChoice choice;
    if (dish.asksChoice()) {
        const auto chosen = questions_.chooseCookWay(dish);
        if (!chosen)
            return;
        choice = *chosen;
    } else if (!questions_.confirm(dish.foodname + QStringLiteral(" 被选中,是否确定加入点菜单？"))) {
        return;
    }
    basket_->append(MakePick(dish, choice.portion, choice.hobby));
    // Brings the new last line into view.
    gridBasket_->scrollToBottom();
}

// With no current row, nothing is removed.
void TfrmDlgOrder::removeSelectedLine() {
    const QModelIndex current = gridBasket_->currentIndex();
    if (current.isValid())
        basket_->removeLine(current.row());
}

void TfrmDlgOrder::updateFooters() {
    labQty_->setText(QString::number(basket_->totalQty()));
    labAmount_->setText(basket_->totalAmount().toFixed2());
}

// An empty basket closes the dialog as accepted without asking anything or saving. A non-empty
// basket is saved only after a yes, to the cloud when the login model is lmCloudService and to the
// local tables otherwise.
void TfrmDlgOrder::btnSaveClick() {
    if (busy_)
        return;
    if (basket_->isEmpty()) {
        accept();
        return;
    }
    if (!questions_.confirm(QStringLiteral("选餐不为空，是否需要保存？")))
        return;
    if (SysInfo.LoginModel == lmCloudService)
        sendToCloud();
    else
        saveLocally();
}

// The form body and URL are built on the GUI thread from a login snapshot. The worker lambda
// captures only these two strings. busy_ and the disabled dialog block all input until the result
// lambda runs on the GUI side.
void TfrmDlgOrder::sendToCloud() {
    const TLoginSnapshot login = CurrentLogin();
    const QString body = BasketOrderForm(login, FTableNum, FHPrint, basket_->lines());
    const QString url = SetOrderUrl(login);
    busy_ = true;
    setEnabled(false);
    ShowDoing(QStringLiteral("正在提交点菜单..."));
    RunOffScreen<TSubmitOutcome>(
        this,
        [url, body] {
            try {
                // Any std::exception becomes error text, so the worker always returns an outcome.
                return TSubmitOutcome{CloudPostForm(url, body), {}};
            } catch (const std::exception &error) {
                return TSubmitOutcome{{}, QString::fromLocal8Bit(error.what())};
            }
        },
        [this](const TSubmitOutcome &outcome) {
            CloseDoing();
            busy_ = false;
            setEnabled(true);
            // A request that did not get through keeps the basket, so the order is not lost on a bad network.
            const bool delivered = outcome.error.isEmpty() && outcome.answer != QLatin1String("提交失败") &&
                                   outcome.answer.contains(QLatin1String("success"));
            if (!delivered) {
                WriteLog(QStringLiteral("提交点菜单出错：") +
                             (outcome.error.isEmpty() ? outcome.answer : outcome.error),
                         true);
                ShowWarning(kSubmitError);
                return;
            }
            // The JSON's success field decides which message is shown. Text that does not parse as
            // JSON gets the failure message, and either way the dialog then closes as accepted.
            try {
                TRestJsonBean answer(outcome.answer);
                ShowWarning(answer.success() == QLatin1String("1") ? QStringLiteral("提交成功！")
                                                                   : QStringLiteral("提交失败!可能网络原因，请重试！"));
            } catch (const EJsonError &) {
                ShowWarning(QStringLiteral("提交失败!可能网络原因，请重试！"));
            }
            accept();
        });
}

// Each TCurrency amount is turned into a double by dividing its integer units by TCurrency::Scale,
// for the order total and for each line price.
void TfrmDlgOrder::saveLocally() {
    const TLoginSnapshot login = CurrentLogin();
    const TTillOrder order{FTableNum,
                           FBillNo,
                           login.UserCode,
                           login.UserName,
                           login.admin,
                           FHPrint,
                           double(basket_->totalAmount().units()) / TCurrency::Scale,
                           basket_->totalQty()};
    QList<TTillOrderLine> lines;
    for (const TBasketLine &line : basket_->lines())
        lines.append({line.foodno, line.foodname, double(line.price.units()) / TCurrency::Scale, line.qty,
                      line.discount, line.hobby, line.cooker, line.print});
    try {
        // SaveTillOrder hands back the bill number, which replaces FBillNo. If the save fails, the
        // error is logged and shown, and the dialog stays open with the basket kept.
        FBillNo = SaveTillOrder(order, lines);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("保存点菜单出错：") + error.message(), true);
        ShowWarnMsg(QStringLiteral("保存点菜单出错：") + error.message());
        return;
    }
    accept();
}

// While busy_ is set, Escape and "关闭" cannot close the dialog in the middle of a submit.
void TfrmDlgOrder::reject() {
    if (!busy_)
        QDialog::reject();
}
