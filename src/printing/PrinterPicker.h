#pragma once

#include "PrintData.h"

#include <QList>
#include <QMutex>
#include <QString>

// What the picker is asked.
struct TPrinterPickRequest {
    QString BillType;    // kind of print for the notice ("厨房小票"); empty: no notice, no window frame
    QString PrinterHint; // the printer name that was not found
    QString PrintType;   // text the offered names must contain; empty offers all
};

// What the picker gives back.
struct TPrinterChoice {
    bool Selected = false;
    QString PrintName;
    QString PrinterName;
    QString Model;
    QString Brand;
    QString PageSize;
};

// Lets the user choose one of the printers that are set up, when a job names one that is not.
// The screens install the modal picker; tests and unattended runs answer from a script.
class IPrinterPicker {
public:
    virtual ~IPrinterPicker() = default;
    virtual TPrinterChoice pick(const TPrinterPickRequest &request) = 0;
    // True while the picker is on screen (opened elsewhere): the print passes then leave it alone.
    virtual bool isShowing() const = 0;
};

// Answers from a script: each queued choice is used once; without one nothing is chosen.
class TScriptedPrinterPicker : public IPrinterPicker {
public:
    void setNextChoice(const TPrinterChoice &choice);
    void setShowing(bool showing);
    QList<TPrinterPickRequest> requests() const;

    TPrinterChoice pick(const TPrinterPickRequest &request) override;
    bool isShowing() const override;

private:
    mutable QMutex mutex_;
    QList<TPrinterChoice> choices_;
    QList<TPrinterPickRequest> requests_;
    bool showing_ = false;
};

// The picker in force: one that chooses nothing until a program or test installs another.
IPrinterPicker &PrinterPicker();
// Installs a picker (not owned); nullptr puts the default back.
void SetPrinterPicker(IPrinterPicker *picker);
