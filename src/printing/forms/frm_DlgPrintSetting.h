#pragma once

#include "dmPrinterSetup.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QTableView;

// The shop's printers as the setup list shows them, read only.
class TPrinterListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<TPrinterSetting> &rows);
    const QList<TPrinterSetting> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TPrinterSetting> rows_;
};

// "打印机设置": the shop's printers with add, edit (also by a double click), delete, and "确定", which tells the
// cloud every printer (synprinter) on a worker while the working window shows, then closes.
class TfrmDlgPrintSetting : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgPrintSetting(QWidget *parent = nullptr);

    static const QString Banner;

    QLabel *labBanner = nullptr;
    QTableView *grdPrinter = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOK = nullptr;
    TPrinterListModel *model() const { return model_; }

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnOKClick();

    void setVisible(bool visible) override;
    void reject() override;

private:
    void FormShow();
    // Reads the list again and selects the row with the given id (or the first).
    void Reload(qint64 selectId);
    // The selected row; nothing when the list is empty.
    std::optional<TPrinterSetting> Current() const;

    TPrinterListModel *model_;
    bool sending_ = false;
};
