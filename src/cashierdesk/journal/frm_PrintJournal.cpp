/*
 * The print journal page, with filter lists and a table of recorded print jobs on one side and the
 * paper picture of the current job on the other. refresh refills the printer and table choices and
 * then calls ReloadRows. ReloadRows reads the rows that match the three filters and makes the
 * previously selected job current again if it is still listed, otherwise the first row. That
 * change of current row triggers ShowSelectedJob, which reads the job by id, draws its picture and
 * decides whether "重印" is enabled. btnReprintClick runs PrintCopyOf on a worker through
 * RunOffScreen, and reprinting_ keeps the button off until the result callback has shown notices,
 * refreshed and emitted reprintFinished.
 */
#include "frm_PrintJournal.h"

#include "JobPicture.h"
#include "OffScreen.h"
#include "PrintJournalModel.h"
#include "TouchStyle.h"
#include "Unt_PrintBase.h"
#include "dmSql.h"
#include "utFunctions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// First entry of every filter list and one of the result choices; index 0 of a list always holds
// it, which Chosen relies on.
const QString kAll = QStringLiteral("全部");
// The picture of 80 mm paper with its margins, and a scroll bar.
constexpr int kPaperWidth = 576 + 32 + 24;
// ReloadRows compares the result list's text with these two: kPrinted asks for printed jobs,
// kFailed for the others.
const QString kPrinted = QStringLiteral("已打印");
const QString kFailed = QStringLiteral("失败");

// Adds a caption and a touch-sized combo box to the filter row; the caption is made the list's
// buddy so the label belongs to it.
QComboBox *PickList(const QString &label, QWidget *parent, QHBoxLayout *row) {
    auto *caption = new QLabel(label, parent);
    auto *list = new QComboBox(parent);
    list->setMinimumSize(180, kTouchTarget);
    list->setAccessibleName(label);
    caption->setBuddy(list);
    row->addWidget(caption);
    row->addWidget(list);
    return list;
}

// Puts the choices in the list, "全部" first, keeping the one chosen when it is still there.
void SetChoices(QComboBox *list, const QStringList &choices) {
    // Read before clear(), which would reset the current text.
    const QString chosen = list->currentText();
    // Keeps currentIndexChanged from calling ReloadRows on every step of the rebuild; refresh
    // calls ReloadRows once afterwards.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItem(kAll);
    list->addItems(choices);
    // findText gives -1 when the old choice is no longer offered, and max turns that into 0, "全部".
    // A choice still present at index 2 stays at 2.
    list->setCurrentIndex(std::max(0, list->findText(chosen)));
}

QString Chosen(const QComboBox *list) {
    // Index 0 ("全部") and -1 (empty list) both give an empty string; any other index gives the
    // chosen text.
    return list->currentIndex() <= 0 ? QString() : list->currentText();
}

// A recorded job, read again with its bytes, printed as a copy on the printer it went to. Runs on a worker.
TPrintOutcome PrintCopyOf(qint64 id) {
    try {
        // Read again by id because the row may have been removed since it was listed.
        const std::optional<TPrintJobRecord> job = PrintJournalRow(id);
        if (!job)
            return TPrintOutcome{false, false, {QStringLiteral("打印记录已不存在")}, {}};
        // A copy needs nothing of the shop: it prints the job's own bytes.
        TPrintBase copy(TReceiptShop{}, QString());
        // The copy goes to the printer name, address, model and page size stored with the job, not
        // to the printer setup as it is now.
        copy.Printer() = TPrinterRow{job->printName, job->address, job->model, {}, job->pageSize};
        return copy.PrintCopy(*job);
    } catch (const TDbError &e) {
        // A database error becomes a failed outcome with a notice, so the result callback still
        // runs and clears reprinting_.
        WriteLog(QStringLiteral("重印出错：") + e.message(), true);
        return TPrintOutcome{false, false, {QStringLiteral("读取打印记录出错：") + e.message()}, {}};
    }
}

} // namespace

// The model is parented to the page, so the page owns it.
TfrmPrintJournal::TfrmPrintJournal(QWidget *parent) : TDeskPage(parent), model_(new TPrintJournalModel(this)) {
    setObjectName(QStringLiteral("frmPrintJournal"));
    setFont(TouchFont(font(), 13));
    auto *filters = new QHBoxLayout;
    cbxPrinter = PickList(QStringLiteral("打印机"), this, filters);
    cbxTable = PickList(QStringLiteral("台号"), this, filters);
    cbxResult = PickList(QStringLiteral("结果"), this, filters);
    // Fixed choices go in once here; the printer and table lists get theirs in refresh.
    cbxResult->addItems({kAll, kPrinted, kFailed});
    filters->addStretch();
    btnRefresh = TouchButton(QStringLiteral("刷新"), this);
    btnReprint = TouchButton(QStringLiteral("重印"), this);
    // Stays off until ShowSelectedJob finds a job with a picture.
    btnReprint->setEnabled(false);
    filters->addWidget(btnRefresh);
    filters->addWidget(btnReprint);

    grid = new QTableView(this);
    grid->setAccessibleName(QStringLiteral("打印记录"));
    grid->setModel(model_);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(kTouchTarget - 8);
    grid->horizontalHeader()->setMinimumHeight(kTouchTarget - 8);
    grid->horizontalHeader()->setStretchLastSection(true);

    auto *paperCaption = new QLabel(QStringLiteral("小票图样"), this);
    picture = new QLabel(this);
    picture->setAccessibleName(paperCaption->text());
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    paper_ = new QScrollArea(this);
    paper_->setWidget(picture);
    paper_->setWidgetResizable(true);
    // Wide enough for 80 mm paper without scrolling sideways.
    paper_->setMinimumWidth(kPaperWidth);
    auto *paperColumn = new QVBoxLayout;
    paperColumn->addWidget(paperCaption);
    paperColumn->addWidget(paper_, 1);

    auto *body = new QHBoxLayout;
    // The grid takes all spare width; the paper column keeps at least its minimum width.
    body->addWidget(grid, 1);
    body->addLayout(paperColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(body, 1);

    for (QComboBox *list : {cbxPrinter, cbxTable, cbxResult})
        connect(list, &QComboBox::currentIndexChanged, this, &TfrmPrintJournal::ReloadRows);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmPrintJournal::refresh);
    connect(btnReprint, &QPushButton::clicked, this, &TfrmPrintJournal::btnReprintClick);
    // Also fired by setCurrentIndex in ReloadRows, which is how a reload updates the picture.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmPrintJournal::ShowSelectedJob);
}

// A failure reading the choices is only logged; the rows are reloaded anyway with whatever the
// lists hold.
void TfrmPrintJournal::refresh() {
    try {
        SetChoices(cbxPrinter, PrintJournalPrinters());
        SetChoices(cbxTable, PrintJournalTables());
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("读取打印日志出错：") + e.message(), true);
    }
    ReloadRows();
}

// 0 stands for no current row, and callers treat it as nothing selected.
qint64 TfrmPrintJournal::SelectedId() const {
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? model_->row(current.row()).id : 0;
}

void TfrmPrintJournal::ReloadRows() {
    // Taken before setRows resets the model, which drops the current index.
    const qint64 selected = SelectedId();
    TPrintJournalFilter filter;
    filter.printName = Chosen(cbxPrinter);
    filter.tableNum = Chosen(cbxTable);
    if (cbxResult->currentText() != kAll)
        filter.printed = cbxResult->currentText() == kPrinted;
    QList<TPrintJobRecord> rows;
    try {
        // On an error rows stays empty, so the table is cleared.
        rows = PrintJournalRows(filter);
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("读取打印日志出错：") + e.message(), true);
    }
    model_->setRows(rows);
    grid->resizeColumnsToContents();
    // If the job with the remembered id (say 42) is now at index 3, row 3 becomes current; if it
    // is gone, row 0 does.
    int current = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).id == selected)
            current = i;
    // With no rows nothing becomes current and no signal comes, so the picture and button are
    // cleared by a direct call.
    if (!rows.isEmpty())
        grid->setCurrentIndex(model_->index(current, 0));
    else
        ShowSelectedJob();
}

void TfrmPrintJournal::ShowSelectedJob() {
    const qint64 id = SelectedId();
    std::optional<TPrintJobRecord> job;
    try {
        // With no current row the database is not read.
        job = id ? PrintJournalRow(id) : std::nullopt;
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("读取打印日志出错：") + e.message(), true);
    }
    // No job, or a job that sent no data, gives a null image.
    const QImage paper = job ? JobPicture(*job) : QImage();
    picture->setPixmap(QPixmap::fromImage(paper));
    // Text is only shown when there is no picture: a message for a job without data, blank when
    // nothing is selected.
    if (paper.isNull())
        picture->setText(job ? QStringLiteral("这次打印没有送出数据") : QString());
    // Reprint needs a picture (the job sent bytes) and no reprint already running.
    btnReprint->setEnabled(!reprinting_ && !paper.isNull());
}

void TfrmPrintJournal::btnReprintClick() {
    const qint64 id = SelectedId();
    // Guards against a second press while the worker is still printing.
    if (!id || reprinting_)
        return;
    reprinting_ = true;
    btnReprint->setEnabled(false);
    ShowDoing(QStringLiteral("正在重印..."));
    // The worker lambda captures only the id, so it touches no widget; the result lambda runs back
    // on the page.
    RunOffScreen<TPrintOutcome>(
        this, [id] { return PrintCopyOf(id); },
        [this](TPrintOutcome outcome) {
            CloseDoing();
            // Cleared before refresh so ShowSelectedJob can enable the button again.
            reprinting_ = false;
            for (const QString &notice : std::as_const(outcome.notices))
                ShowWarning(notice);
            // Rereads choices and rows, then the current job's picture and button state.
            refresh();
            emit reprintFinished(outcome.printed);
        });
}
