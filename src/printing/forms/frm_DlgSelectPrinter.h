#pragma once

#include "PrinterPicker.h"

#include <QAbstractButton>
#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

// One printer of the picker: a green tile with the printer's name.
class TPrinterTile : public QAbstractButton {
    Q_OBJECT
public:
    TPrinterTile(const TPrinterRow &row, QWidget *parent);
    const TPrinterRow &row() const { return row_; }
    QSize sizeHint() const override { return {283, 45}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TPrinterRow row_;
};

// "选择打印机": the printers that are set up, one tile each; a click on a tile chooses that printer.
class TfrmDlgSelectPrinter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgSelectPrinter(QWidget *parent = nullptr);

    void initValues();

    // Inputs.
    QString BillType() const { return FBillType; }
    void setBillType(const QString &value) { FBillType = value; }
    QString PrinterHint() const { return FHintName; }
    void setPrinterHint(const QString &value) { FHintName = value; }
    QString PrintType() const { return FPrintType; }
    void setPrintType(const QString &value) { FPrintType = value; }
    // Outputs.
    bool Selected() const { return FSelected; }
    QString PrintName() const { return FPrintName; }
    QString PrinterName() const { return FPrinterName; }
    QString Model() const { return FModel; }
    QString Brand() const { return FBrand; }
    QString PageSize() const { return FPageSize; }

    QList<TPrinterTile *> tiles() const;
    QLabel *notice() const { return labNotice; }
    QPushButton *cancelButton() const { return btnCancel; }

    // Fills the list and sets frame and notice before the window appears (window flags cannot change while shown).
    void setVisible(bool visible) override;

private:
    void FormShow();
    void tileClick(const TPrinterRow &row);

    QString FBillType, FHintName, FPrintType;
    bool FSelected = false;
    QString FPrintName, FPrinterName, FModel, FBrand, FPageSize;

    QWidget *pnlTop;
    QLabel *labNotice;
    QWidget *tileBox;
    QVBoxLayout *tileLayout;
    QPushButton *btnCancel;
};

// The picker of the screens: the modal TfrmDlgSelectPrinter.
class TQtPrinterPicker final : public IPrinterPicker {
public:
    TPrinterChoice pick(const TPrinterPickRequest &request) override;
    bool isShowing() const override { return showing_; }

private:
    bool showing_ = false;
};
