#pragma once

#include "BasketModel.h"
#include "frm_DlgSelectCookWay.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTableView;
class TDishGrid;
class TDishPictures;

// The questions the ordering dialog asks; the real dialogs unless a test scripts them.
struct TOrderQuestions {
    // TfrmDlgConfirmSelect: true for "确定".
    std::function<bool(const QString &question)> confirm;
    // TfrmDlgSelectCookWay: nothing for "取消".
    std::function<std::optional<TCookWayChoice>(const TDish &dish)> chooseCookWay;
};

// "点菜管理": the order for one room or table. Dishes in pages of pictures, grouped by type on tabs, with a search by
// name or phonetic abbreviation; a touch puts a dish into the basket; "保存退出" sends the order to the cloud (run
// mode 0) or stores it in the local tables (other run modes).
class TfrmDlgOrder : public QDialog {
    Q_OBJECT
public:
    // tableNum: the room or table; billNo: the bill number of its board entry (may be empty or "0");
    // hPrint: the room's bill printer.
    TfrmDlgOrder(const QString &tableNum, const QString &billNo, const QString &hPrint, QWidget *parent = nullptr);
    void setQuestions(const TOrderQuestions &questions) { questions_ = questions; }

    // Puts the dish into the basket after the questions (portion and preference, or a plain confirmation).
    void pickDish(const TDish &dish);
    // "保存退出".
    void btnSaveClick();
    // Runs the search for the text (empty: every dish).
    void search(const QString &text);
    // Shows the dishes of the type tab.
    void selectTab(int index);

    TBasketModel *basket() const { return basket_; }
    TDishGrid *dishGrid() const { return grid_; }
    QTabBar *typeTabs() const { return tabs_; }
    QComboBox *searchBox() const { return cbxSearch_; }
    bool busy() const { return busy_; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void updateFooters();
    void removeSelectedLine();
    void sendToCloud();
    void saveLocally();

    QString FTableNum;
    QString FBillNo;
    QString FHPrint;
    TOrderQuestions questions_;
    bool shown_ = false;
    bool busy_ = false;

    TBasketModel *basket_;
    TDishPictures *pictures_;
    QLabel *labCaption_;
    QComboBox *cbxSearch_;
    QTabBar *tabs_;
    TDishGrid *grid_;
    QTableView *gridBasket_;
    QLabel *labQty_;
    QLabel *labAmount_;
};
