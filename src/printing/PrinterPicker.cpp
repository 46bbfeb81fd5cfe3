#include "PrinterPicker.h"

#include "dmPub.h"
#include "utSystemConst.h"

QList<TPrinterRow> PrintersOffered(const QString &printType) {
    QSqlQuery rows = DmConn().Exec(
        QStringLiteral("select PrintName, Printer, Model, brand, pageSize from t_Printer where userno=:userno and "
                       "instr(PrintName, :printType) > 0 order by id asc"),
        {{QStringLiteral("userno"), SysInfo.admin.get()},
         {QStringLiteral("printType"), printType.isNull() ? QStringLiteral("") : printType}}); // not NULL
    QList<TPrinterRow> printers;
    while (rows.next())
        printers.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                         rows.value(3).toString(), rows.value(4).toString()});
    return printers;
}

void TScriptedPrinterPicker::setNextChoice(const TPrinterChoice &choice) {
    QMutexLocker lock(&mutex_);
    choices_.append(choice);
}

void TScriptedPrinterPicker::setShowing(bool showing) {
    QMutexLocker lock(&mutex_);
    showing_ = showing;
}

QList<TPrinterPickRequest> TScriptedPrinterPicker::requests() const {
    QMutexLocker lock(&mutex_);
    return requests_;
}

TPrinterChoice TScriptedPrinterPicker::pick(const TPrinterPickRequest &request) {
    QMutexLocker lock(&mutex_);
    requests_.append(request);
    return choices_.isEmpty() ? TPrinterChoice() : choices_.takeFirst();
}

bool TScriptedPrinterPicker::isShowing() const {
    QMutexLocker lock(&mutex_);
    return showing_;
}

namespace {

TScriptedPrinterPicker noChoice;
IPrinterPicker *installed = &noChoice;

} // namespace

IPrinterPicker &PrinterPicker() {
    return *installed;
}

void SetPrinterPicker(IPrinterPicker *picker) {
    installed = picker ? picker : &noChoice;
}
