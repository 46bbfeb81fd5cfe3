/*
 * Keeps a scripted picker whose queued choices, recorded requests and showing flag share one
 * mutex, and a process-wide pointer to the picker in force that falls back to a scripted picker
 * with nothing queued.
 */
#include "PrinterPicker.h"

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
    // Choices are used first in, first out; an empty queue gives a default choice with Selected
    // false.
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
