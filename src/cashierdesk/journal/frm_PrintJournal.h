#pragma once

#include "DeskServices.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class TPrintJournalModel;

// The print journal page of the main window: the jobs both desks sent to the printers, newest first, filtered by
// printer, table and result; the paper of the selected job as a picture; "重印" prints a copy of it on the same
// printer (off the screen's thread, behind the working window), recorded as a reprint.
class TfrmPrintJournal : public TDeskPage {
    Q_OBJECT
public:
    explicit TfrmPrintJournal(QWidget *parent = nullptr);

    // Reads the filters' choices and the rows again, keeping the filters and the selected job where they still are.
    void refresh() override;
    void btnReprintClick();

    QComboBox *cbxPrinter = nullptr;
    QComboBox *cbxTable = nullptr;
    QComboBox *cbxResult = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnReprint = nullptr;
    QTableView *grid = nullptr;
    QLabel *picture = nullptr;
    TPrintJournalModel &rows() const { return *model_; }

signals:
    // A reprint has ended; printed tells whether the copy came out.
    void reprintFinished(bool printed);

private:
    void ReloadRows();
    void ShowSelectedJob();
    qint64 SelectedId() const;

    TPrintJournalModel *model_ = nullptr;
    QScrollArea *paper_ = nullptr;
    bool reprinting_ = false;
};
