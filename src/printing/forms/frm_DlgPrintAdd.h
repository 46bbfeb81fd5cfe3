#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TIpAddressEdit;
class TOnScreenKeypad;

// "打印机添加": one printer of the shop, added or changed. The list (TfrmDlgPrintSetting) fills the properties,
// opens it and reads them back after OK. "测试打印机" prints the test page of the chosen width on a worker while the
// working window shows; a printer that does not answer is told after its port's time-out.
class TfrmDlgPrinterAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgPrinterAdd(QWidget *parent = nullptr);

    // The printer names offered (the first entry empty), connection modes and brands.
    static QStringList PrinterNames();
    static QStringList Models();
    static QStringList Brands();

    bool isAdd() const { return FIsAdd; }
    void setIsAdd(bool value) { FIsAdd = value; }
    QString PrintName() const { return FPrintName; }
    void setPrintName(const QString &value) { FPrintName = value; }
    // The port or address: IP[:port] for a network printer, the installed printer's name, LPTn or COMn.
    QString PrinterName() const { return FPrinterName; }
    void setPrinterName(const QString &value) { FPrinterName = value; }
    QString Model() const { return FModel; }
    void setModel(const QString &value) { FModel = value; }
    QString Brand() const { return FBrand; }
    void setBrand(const QString &value) { FBrand = value; }
    QString PageSize() const { return FPageSize; }
    void setPageSize(const QString &value) { FPageSize = value; }
    QString Remark() const { return FRemark; }
    void setRemark(const QString &value) { FRemark = value; }

    // Sets the controls from the properties before the window appears.
    void setVisible(bool visible) override;

    QComboBox *cbxName = nullptr;
    QComboBox *cbxModel = nullptr;
    QComboBox *cbxBrand = nullptr;
    QComboBox *cbxPageSize = nullptr;
    QComboBox *cbxPort = nullptr;
    TIpAddressEdit *edtIP = nullptr;
    QLineEdit *edtTcpPort = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *labPort = nullptr;
    QLabel *labIP = nullptr;
    QLabel *labTcpPort = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TOnScreenKeypad *keypad = nullptr;

    bool testing() const { return testing_; }
    void reject() override;

signals:
    // A test print ended and its notices were shown.
    void testFinished(bool printed);

private:
    void FormShow();
    void cbxModelChange();
    void btnOKClick();
    void btnTestClick();
    // The port as the chosen mode takes it: the IP field (with its port, when one is given) or the port list.
    QString PortText() const;
    void setPortText(const QString &port);

    bool FIsAdd = true;
    QString FPrintName, FPrinterName, FModel, FBrand, FPageSize, FRemark;
    bool testing_ = false;
};
