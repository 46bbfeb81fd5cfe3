/*
 * Shows one order, named by its bill number, in an order sheet limited to eight line columns. The
 * constructor loads it at once, and "刷新" calls the same FormShow. FormShow hands the sheet the
 * bill number again together with the caption "显示订单出错：".
 */
#include "frm_DlgShowOrder.h"

#include "OrderSheet.h"
#include "TouchStyle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDlgShowOrder::TfrmDlgShowOrder(const QString &billNo, QWidget *parent)
    : QDialog(parent), FBillNO(billNo),
      sheet_(new TOrderSheet({TOrderLinesModel::BillDate, TOrderLinesModel::FoodName, TOrderLinesModel::Price,
                              TOrderLinesModel::Qty, TOrderLinesModel::Amount, TOrderLinesModel::Hobby,
                              TOrderLinesModel::Operator, TOrderLinesModel::Remark},
                             this)),
      btnRefresh(TouchButton(QStringLiteral("刷新"), this)) {
    setWindowTitle(QStringLiteral("订单显示"));
    setFont(TouchFont(font()));
    auto *btnClose = TouchButton(QStringLiteral("关闭"), this);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmDlgShowOrder::FormShow);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sheet_, 1);
    layout->addLayout(buttons);
    resize(1100, 720);
    // Loading in the constructor fills the sheet before exec() shows it.
    FormShow();
}

void TfrmDlgShowOrder::FormShow() {
    sheet_->load(FBillNO, QStringLiteral("显示订单出错："));
}
