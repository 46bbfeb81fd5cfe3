/*
 * Builds a touch-sized widget for one bill: read-only head fields above a grid of lines, and a
 * one-row footer grid that follows the grid's column widths and horizontal scroll. load reads the
 * head and the lines from the database and hands the lines to the TOrderLinesModel shared by both
 * grids. showHead then copies the head into the fields. The text getters read back what the
 * widgets currently show, not head_.
 */
#include "OrderSheet.h"

#include "TouchStyle.h"
#include "dmSql.h"
#include "utFunctions.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QLineEdit *ShownField(QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    // The 40-pixel minimum height suits touch input; read-only fields can be selected but not
    // changed.
    edit->setMinimumHeight(40);
    return edit;
}

QString Money(const std::optional<TCurrency> &value) {
    // A missing amount shows as an empty field rather than 0.00.
    return value ? value->toFixed2() : QString();
}

void TouchRows(QTableView *view) {
    // Shared by the grid and the footer, so both get the same row height and default column width.
    // The footer's alignment under the grid depends on this.
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(44);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setDefaultSectionSize(110);
}

} // namespace

// lines_ is created first because both table views and the footer model are built over it; every
// child is parented to this widget.
TOrderSheet::TOrderSheet(QList<TOrderLinesModel::TColumn> columns, QWidget *parent)
    : QWidget(parent), lines_(new TOrderLinesModel(std::move(columns), this)), labTable(new QLabel(this)),
      edtBillNo(ShownField(this)), edtBillDate(ShownField(this)), edtAmount(ShownField(this)),
      edtPaid(ShownField(this)), grid_(new QTableView(this)), footer_(new QTableView(this)) {
    setFont(TouchFont(font()));
    labTable->setFont(TouchFont(font(), 22));
    labTable->setStyleSheet(QStringLiteral("color: #800000"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("台号："), labTable);
    fields->addRow(QStringLiteral("单号："), edtBillNo);
    fields->addRow(QStringLiteral("时间："), edtBillDate);
    fields->addRow(QStringLiteral("金额："), edtAmount);
    fields->addRow(QStringLiteral("己收款："), edtPaid);

    grid_->setAccessibleName(QStringLiteral("订单明细"));
    grid_->setModel(lines_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->horizontalHeader()->setMinimumHeight(40);
    grid_->horizontalHeader()->setStretchLastSection(true);
    TouchRows(grid_);
    grid_->setColumnWidth(lines_->column(TOrderLinesModel::BillDate), 240);
    grid_->setColumnWidth(lines_->column(TOrderLinesModel::FoodName), 200);

    // The footer: one row under the grid's columns, moving with them.
    footer_->setAccessibleName(QStringLiteral("合计"));
    // The footer model is built over the same lines model the grid shows.
    footer_->setModel(new TOrderLinesFooter(lines_));
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The footer takes neither focus nor edits, so the keyboard stays in the grid.
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->horizontalHeader()->hide();
    footer_->horizontalHeader()->setStretchLastSection(true);
    // The footer has no scroll bars of its own; it is scrolled only through the connection below.
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchRows(footer_);
    // The fixed height holds the single 44-pixel row.
    footer_->setFixedHeight(46);
    QFont bold = footer_->font();
    bold.setBold(true);
    footer_->setFont(bold);
    // Widths are copied after the grid's two columns were widened, so the footer starts out
    // aligned.
    for (int column = 0; column < lines_->columnCount(); ++column)
        footer_->setColumnWidth(column, grid_->columnWidth(column));
    // Every later resize of a grid column, by the user or by stretching, is copied to the same
    // footer column.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, footer_,
            [this](int column, int, int width) { footer_->setColumnWidth(column, width); });
    // The mirroring goes one way only; the footer's hidden scroll bar never drives the grid.
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_->horizontalScrollBar(),
            &QScrollBar::setValue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    // The grid takes the spare height, while the footer keeps its fixed height below it.
    layout->addWidget(grid_, 1);
    layout->addWidget(footer_);
}

void TOrderSheet::load(const QString &billNo, const QString &logPrefix) {
    try {
        // Both reads finish before anything is assigned, so a failure in either leaves both the
        // head and the lines as they were.
        std::optional<TOrderHeadView> head = OrderHeadOf(billNo);
        QList<TOrderLine> lines = OrderLinesOf(billNo);
        head_ = std::move(head);
        lines_->setLines(std::move(lines));
    } catch (const TDbError &error) {
        WriteLog(logPrefix + error.message(), true);
    }
    // This runs after an error too, showing the previous head again.
    showHead();
}

void TOrderSheet::showHead() {
    // With no head, every field is cleared.
    labTable->setText(head_ ? head_->tablenum : QString());
    edtBillNo->setText(head_ ? head_->billno : QString());
    edtBillDate->setText(head_ ? head_->billdate : QString());
    edtAmount->setText(head_ ? Money(head_->amount) : QString());
    edtPaid->setText(head_ ? Money(head_->paid) : QString());
}

QString TOrderSheet::tableText() const {
    return labTable->text();
}
QString TOrderSheet::billNoText() const {
    return edtBillNo->text();
}
QString TOrderSheet::billDateText() const {
    return edtBillDate->text();
}
QString TOrderSheet::amountText() const {
    return edtAmount->text();
}
QString TOrderSheet::paidText() const {
    return edtPaid->text();
}

int TOrderSheet::currentRow() const {
    const QModelIndex current = grid_->currentIndex();
    // -1 when the grid has no current index.
    return current.isValid() ? current.row() : -1;
}
