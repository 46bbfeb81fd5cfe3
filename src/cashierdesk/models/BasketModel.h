#pragma once

#include "DishModel.h"
#include "utSystemConst.h"

#include <QAbstractTableModel>
#include <QList>

// One line of the order basket: one pick of one portion of a dish.
struct TBasketLine {
    QString foodname; // dish name + "/" + unit of the portion
    TCurrency price;
    qint64 foodno = 0;
    int discount = 0;
    QString cooker;
    QString print;
    QString image; // the dish's picture address in the cloud
    QString hobby; // the chosen preparation, empty for none
    int qty = 1;

    TCurrency amount() const { return price * qty; }
};

// The line for a pick of portion (0 = the first) with a preparation. A dish without further portions always sells
// its first one.
TBasketLine MakePick(const TDish &dish, int portion, const QString &hobby);

// The setorder form of the basket's lines for a table: quantities and amounts summed, numbers in their shortest form.
QString BasketOrderForm(const TLoginSnapshot &login, const QString &tableNum, const QString &billPrinter,
                        const QList<TBasketLine> &lines);

// The order basket: columns "名称", "数量", "金额", read-only.
class TBasketModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColQty, ColAmount, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void append(const TBasketLine &line);
    void removeLine(int row);
    void clear();
    const QList<TBasketLine> &lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }

    // The footers: sum of quantities and sum of amounts.
    int totalQty() const;
    TCurrency totalAmount() const;

signals:
    void totalsChanged();

private:
    QList<TBasketLine> lines_;
};
