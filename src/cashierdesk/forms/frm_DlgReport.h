#pragma once

#include "ReportTableModel.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QTimer>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// The result of one report query, handed from the worker to the window.
struct TReportQueryResult {
    TReportRows rows;
    QString error; // the database's message when the query failed
};

// frm_DlgReport: "业务统计与报表", the business reports. Five tabs, each a grid with a footer row (three with a
// chart beside it) over today's live orders or a range of days of the history; the query of the active tab runs
// on a worker while the window stays responsive; a click on a column title sorts the rows, alternating between
// the two orders; "打印" prints the active tab through a print preview.
class TfrmDlgReport final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgReport(QWidget *parent = nullptr);
    ~TfrmDlgReport() override;

    // Modal and maximised, as the main window opens it.
    int exec() override;

    // The grid and the chart of a tab (for the screen's tests and pictures).
    QTableView *grid(TReportKind kind) const;
    QTableView *footer(TReportKind kind) const;
    QChart *chart(TReportKind kind) const; // nullptr for tabs without one
    TReportTableModel *model(TReportKind kind) const;
    // True while a query runs.
    bool isQuerying() const;

signals:
    // A query of a tab ended (its grid is filled, or stays empty after an error).
    void queryFinished(TReportKind kind);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TTabPage {
        TReportTableModel *model = nullptr;
        QTableView *grid = nullptr;
        QTableView *footer = nullptr;
        QStandardItemModel *footerModel = nullptr;
        QChartView *chartView = nullptr;
        TReportRange shownRange;        // the range of the rows shown
        QHash<int, Qt::SortOrder> sort; // last order per column since the query
    };

    void FormShow();
    void cbbRangeChange(int index);
    void btnqueryClick();
    void btnprintClick();
    void GridTitleClick(int page, int column);
    void QueryDone();

    QWidget *BuildTab(TTabPage &page, const TReportTab &tab);
    TReportRange SelectedRange() const;
    void ShowFooter(TTabPage &page);
    void SetBusy(bool busy);

    QComboBox *cbbRange_ = nullptr;
    QLabel *labFrom_ = nullptr, *labTo_ = nullptr;
    QDateEdit *dtpFrom_ = nullptr, *dtpTo_ = nullptr;
    QPushButton *btnQuery_ = nullptr, *btnPrint_ = nullptr, *btnClose_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QList<TTabPage> pages_;
    bool shown_ = false;

    QFutureWatcher<TReportQueryResult> query_;
    int queryPage_ = -1;
    TReportRange queryRange_;
    QTimer doingDelay_; // the working window shows only for a query that takes a while
    bool doingShown_ = false;
};
