/*
 * Shows the business reports, one tab per ReportTabs entry. Each tab holds a grid above a one-row
 * totals footer, plus a chart for the kinds that have one. "查询" runs the current tab's query on
 * QtConcurrent with either today's range or the picked history dates. QueryDone then fills that
 * tab's model, footer and chart and emits queryFinished. A working prompt appears only if the
 * query outlasts kDoingDelayMs. Clicking a column title toggles that column's sort, and "打印"
 * previews the current tab as laid out on screen.
 */
#include "frm_DlgReport.h"

#include "Clock.h"
#include "Prompts.h"
#include "ReportCharts.h"
#include "ReportPrinter.h"
#include "dmPub.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// Sizes for a finger at a busy counter.
constexpr int kTextPoints = 14;
constexpr int kTouchHeight = 52;
constexpr int kRowHeight = 44;
constexpr int kMinColumnWidth = 110;
// Delay before the working prompt, so quick queries finish without it flashing.
constexpr int kDoingDelayMs = 400;

QPushButton *Button(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setMinimumSize(120, kTouchHeight);
    return button;
}

// The buddy ties the label to its field for focus and for screen readers.
QLabel *Label(const QString &text, QWidget *buddy, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QDateEdit *DateField(QWidget *parent) {
    auto *field = new QDateEdit(parent);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setCalendarPopup(true); // picked with a finger on the calendar, no typing needed
    field->calendarWidget()->setMinimumSize(460, 380);
    field->setMinimumSize(190, kTouchHeight);
    return field;
}

// What a chart shows, for a screen reader: "名称 数值" pairs.
QString ChartDescription(const TReportChartData &data) {
    // A value missing for a category reads as 0. For example, categories {"A","B"} with values
    // {3.5} give "A 3.50；B 0.00".
    QStringList parts;
    for (int i = 0; i < data.categories.size(); ++i)
        parts << data.categories.at(i) + QLatin1Char(' ') + QString::number(data.values.value(i), 'f', 2);
    return parts.join(QStringLiteral("；"));
}

} // namespace

TfrmDlgReport::TfrmDlgReport(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmDlgReport"));
    setWindowTitle(QStringLiteral("业务统计与报表"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QFont big = font();
    big.setPointSize(kTextPoints);
    setFont(big);

    auto *bar = new QHBoxLayout;
    cbbRange_ = new QComboBox(this);
    cbbRange_->addItems({QStringLiteral("当天数据"), QStringLiteral("历史数据")});
    cbbRange_->setMinimumSize(170, kTouchHeight);
    dtpFrom_ = DateField(this);
    dtpTo_ = DateField(this);
    labFrom_ = Label(QStringLiteral("查询时间从："), dtpFrom_, this);
    labTo_ = Label(QStringLiteral("到："), dtpTo_, this);
    btnQuery_ = Button(QStringLiteral("查询"), this);
    btnPrint_ = Button(QStringLiteral("打印"), this);
    btnClose_ = Button(QStringLiteral("关闭"), this);
    bar->addWidget(Label(QStringLiteral("查询范围"), cbbRange_, this));
    bar->addWidget(cbbRange_);
    bar->addSpacing(16);
    bar->addWidget(labFrom_);
    bar->addWidget(dtpFrom_);
    bar->addWidget(labTo_);
    bar->addWidget(dtpTo_);
    bar->addStretch(1);
    bar->addWidget(btnQuery_);
    bar->addWidget(btnPrint_);
    bar->addWidget(btnClose_);

    tabs_ = new QTabWidget(this);
    tabs_->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 44px; min-width: 130px; }"));
    // The page is appended before BuildTab, so inside BuildTab the last index is this page's
    // index. The sort lambda captures that index rather than a reference.
    for (const TReportTab &tab : ReportTabs()) {
        pages_.append(TTabPage{});
        tabs_->addTab(BuildTab(pages_.last(), tab), tab.caption);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs_, 1);

    connect(cbbRange_, &QComboBox::currentIndexChanged, this, &TfrmDlgReport::cbbRangeChange);
    connect(btnQuery_, &QPushButton::clicked, this, &TfrmDlgReport::btnqueryClick);
    connect(btnPrint_, &QPushButton::clicked, this, &TfrmDlgReport::btnprintClick);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
    connect(&query_, &QFutureWatcher<TReportQueryResult>::finished, this, &TfrmDlgReport::QueryDone);
    doingDelay_.setSingleShot(true);
    doingDelay_.setInterval(kDoingDelayMs);
    // doingShown_ records that the prompt is up, so QueryDone and the destructor know to close it.
    connect(&doingDelay_, &QTimer::timeout, this, [this] {
        doingShown_ = true;
        Prompts().showDoing(QStringLiteral("正在查询，请稍候..."));
    });
    // The signal was connected after addItems had already made index 0 current, so this call
    // disables the date fields to match "当天数据".
    cbbRangeChange(0);
}

TfrmDlgReport::~TfrmDlgReport() {
    // A query still running ends on its own; its result goes nowhere.
    if (doingShown_)
        Prompts().closeDoing();
}

// Maximizes the window before entering the modal loop.
int TfrmDlgReport::exec() {
    setWindowState(windowState() | Qt::WindowMaximized);
    return QDialog::exec();
}

// The splitter has no parent until addTab reparents it into the tab widget. The model and the
// footer model are owned by the dialog.
QWidget *TfrmDlgReport::BuildTab(TTabPage &page, const TReportTab &tab) {
    auto *splitter = new QSplitter(Qt::Horizontal);
    auto *table = new QWidget(splitter);
    auto *tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);

    page.model = new TReportTableModel(tab, this);
    page.grid = new QTableView(table);
    page.grid->setObjectName(QStringLiteral("grid"));
    page.grid->setAccessibleName(tab.caption);
    page.grid->setModel(page.model);
    page.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    page.grid->setAlternatingRowColors(true);
    page.grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    page.grid->verticalHeader()->hide();
    page.grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    page.grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    page.grid->horizontalHeader()->setMinimumHeight(kRowHeight);
    page.grid->horizontalHeader()->setSectionsClickable(true);
    page.grid->horizontalHeader()->setDefaultSectionSize(150);
    page.grid->horizontalHeader()->setMinimumSectionSize(kMinColumnWidth);

    // One row, with one cell per report column, for the totals.
    page.footerModel = new QStandardItemModel(1, int(tab.columns.size()), this);
    page.footer = new QTableView(table);
    page.footer->setObjectName(QStringLiteral("footer"));
    page.footer->setAccessibleName(tab.caption + QStringLiteral("合计"));
    page.footer->setModel(page.footerModel);
    page.footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.footer->setSelectionMode(QAbstractItemView::NoSelection);
    page.footer->setFocusPolicy(Qt::NoFocus);
    page.footer->horizontalHeader()->hide();
    page.footer->verticalHeader()->hide();
    page.footer->verticalHeader()->setDefaultSectionSize(kRowHeight);
    page.footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly one row high plus the frame, so the footer never needs scroll bars of its own.
    page.footer->setFixedHeight(kRowHeight + 2 * page.footer->frameWidth());
    QFont bold = page.footer->font();
    bold.setBold(true);
    page.footer->setFont(bold);
    QPalette footerColours = page.footer->palette();
    footerColours.setColor(QPalette::Base, QColor(0xf4, 0xee, 0xd8));
    page.footer->setPalette(footerColours);
    QHeaderView *titles = page.grid->horizontalHeader();
    // The footer columns start at the grid's widths. Resizing a title or scrolling the grid
    // sideways moves the footer the same way, so each total stays under its column.
    for (int c = 0; c < tab.columns.size(); ++c)
        page.footer->setColumnWidth(c, titles->sectionSize(c));
    connect(titles, &QHeaderView::sectionResized, page.footer,
            [footer = page.footer](int column, int, int width) { footer->setColumnWidth(column, width); });
    connect(page.grid->horizontalScrollBar(), &QScrollBar::valueChanged, page.footer->horizontalScrollBar(),
            &QScrollBar::setValue);
    const int index = int(pages_.size()) - 1;
    connect(titles, &QHeaderView::sectionClicked, this, [this, index](int column) { GridTitleClick(index, column); });

    tableLayout->addWidget(page.grid, 1);
    tableLayout->addWidget(page.footer);
    ShowFooter(page);

    if (ReportHasChart(tab.kind)) {
        page.chartView = new QChartView(new QChart, splitter);
        page.chartView->setRenderHint(QPainter::Antialiasing);
        page.chartView->setMinimumWidth(420);
        page.chartView->chart()->setTitleFont(font());
        // Until the first query, the chart is drawn from the empty model with a default range.
        const TReportChartData empty = ReportChartData(*page.model, TReportRange{});
        ShowReportChart(page.chartView->chart(), empty);
        page.chartView->setAccessibleName(empty.title);
    }
    return splitter;
}

void TfrmDlgReport::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Only the splitters that hold a chart have two children; a grid-only tab is left alone.
void TfrmDlgReport::FormShow() {
    // Grid and chart share a tab in halves: a month of bars needs the room.
    for (QSplitter *splitter : tabs_->findChildren<QSplitter *>())
        if (splitter->count() == 2)
            splitter->setSizes({width(), width()});
    tabs_->setCurrentIndex(0);
    const QDate today = Now().date();
    // The history range defaults to the first of this month through today.
    dtpFrom_->setDate(QDate(today.year(), today.month(), 1));
    dtpTo_->setDate(today);
}

void TfrmDlgReport::cbbRangeChange(int index) {
    const bool history = index == 1;
    for (QWidget *widget : {static_cast<QWidget *>(labFrom_), static_cast<QWidget *>(dtpFrom_),
                            static_cast<QWidget *>(labTo_), static_cast<QWidget *>(dtpTo_)})
        widget->setEnabled(history);
}

// Index 1 is "历史数据", using the picked dates; anything else is today.
TReportRange TfrmDlgReport::SelectedRange() const {
    if (cbbRange_->currentIndex() == 1)
        return TReportRange::History(dtpFrom_->date(), dtpTo_->date());
    return TReportRange::Today(Now().date());
}

// Ignored while a query runs. The tab and range are recorded now, so the result fills the tab
// where the query started even if the user switches tabs. That tab is emptied, unsorted and
// re-footed first. The worker captures only the report kind and range by value, and any exception
// becomes result.error.
void TfrmDlgReport::btnqueryClick() {
    if (isQuerying())
        return;
    queryPage_ = tabs_->currentIndex();
    queryRange_ = SelectedRange();
    TTabPage &page = pages_[queryPage_];
    page.model->close();
    page.sort.clear();
    page.grid->horizontalHeader()->setSortIndicatorShown(false);
    ShowFooter(page);
    SetBusy(true);
    doingDelay_.start();
    query_.setFuture(QtConcurrent::run([kind = page.model->tab().kind, range = queryRange_] {
        TReportQueryResult result;
        try {
            result.rows = QueryReport(DmConn().connection(), kind, range);
        } catch (const std::exception &e) {
            result.error = QString::fromUtf8(e.what());
        }
        return result;
    }));
}

void TfrmDlgReport::QueryDone() {
    doingDelay_.stop();
    if (doingShown_) {
        doingShown_ = false;
        Prompts().closeDoing();
    }
    SetBusy(false);
    TTabPage &page = pages_[queryPage_];
    const TReportQueryResult result = query_.result();
    if (result.error.isEmpty()) {
        page.model->setRows(result.rows);
        // shownRange changes only on success, so the chart and the printed header describe the
        // data actually shown.
        page.shownRange = queryRange_;
        page.grid->resizeColumnsToContents();
        page.grid->horizontalHeader()->setStretchLastSection(true);
    } else {
        // The grid stays empty; the message is the database's own.
        WriteLog(QStringLiteral("查询报表出错：") + result.error, true);
        Prompts().messageBox(result.error, QGuiApplication::applicationDisplayName(), MsgBox::OK);
    }
    ShowFooter(page);
    // The chart is redrawn after an error too, from whatever rows the model now holds.
    if (page.chartView) {
        const TReportChartData data = ReportChartData(*page.model, page.shownRange);
        ShowReportChart(page.chartView->chart(), data);
        page.chartView->setAccessibleDescription(ChartDescription(data));
    }
    emit queryFinished(page.model->tab().kind);
}

// Each total copies the horizontal alignment of the same column in the model's first row and is
// centred vertically.
void TfrmDlgReport::ShowFooter(TTabPage &page) {
    const QStringList texts = page.model->footerTexts();
    for (int c = 0; c < texts.size(); ++c) {
        auto *item = new QStandardItem(texts.at(c));
        item->setTextAlignment(Qt::Alignment(page.model->data(page.model->index(0, c), Qt::TextAlignmentRole).toInt()) |
                               Qt::AlignVCenter);
        page.footerModel->setItem(0, c, item);
    }
}

void TfrmDlgReport::SetBusy(bool busy) {
    btnQuery_->setEnabled(!busy);
    btnPrint_->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

bool TfrmDlgReport::isQuerying() const {
    return query_.isRunning();
}

// Before the first query there is nothing to sort. A column not yet clicked counts as descending,
// so its first click sorts ascending and the next click descending, and each column keeps its own
// order.
void TfrmDlgReport::GridTitleClick(int index, int column) {
    TTabPage &page = pages_[index];
    if (!page.model->isOpen())
        return; // nothing to sort before the first query
    const Qt::SortOrder order =
        page.sort.value(column, Qt::DescendingOrder) == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    page.sort[column] = order;
    page.grid->horizontalHeader()->setSortIndicatorShown(true);
    page.grid->horizontalHeader()->setSortIndicator(column, order);
    page.model->sort(column, order);
}

// The printout uses the on-screen column widths. The range printed is the one shown once a query
// has opened the model, and otherwise the current selection. The preview's lambda captures by
// reference, which holds only because preview.exec() runs modally within this call.
void TfrmDlgReport::btnprintClick() {
    const TTabPage &page = pages_.at(tabs_->currentIndex());
    QList<int> widths;
    for (int c = 0; c < page.model->columnCount(); ++c)
        widths << page.grid->columnWidth(c);
    const TReportPageFrame frame =
        ReportPageFrame(SysInfo.CompanyName, page.model->tab().caption,
                        page.model->isOpen() ? page.shownRange : SelectedRange(), SysInfo.UserName);

    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&](QPrinter *target) { PrintReport(target, *page.model, widths, frame); });
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

// Looks pages up by the kind's integer value, which requires ReportTabs to list the tabs in
// TReportKind order.
QTableView *TfrmDlgReport::grid(TReportKind kind) const {
    return pages_.at(int(kind)).grid;
}

QTableView *TfrmDlgReport::footer(TReportKind kind) const {
    return pages_.at(int(kind)).footer;
}

QChart *TfrmDlgReport::chart(TReportKind kind) const {
    const QChartView *view = pages_.at(int(kind)).chartView;
    // Null for a report kind without a chart.
    return view ? view->chart() : nullptr;
}

TReportTableModel *TfrmDlgReport::model(TReportKind kind) const {
    return pages_.at(int(kind)).model;
}
