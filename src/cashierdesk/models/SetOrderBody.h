#pragma once

#include "BasketModel.h"

#include <QString>

// Who sends the order and for which table.
struct TSetOrderHead {
    QString tableNum;
    QString userCode;
    QString userName;
    QString shop;        // the shop account (admin)
    QString billPrinter; // the room's bill printer name
};

// The body of the cloud's setorder form: compact JSON {"head":{...},"body":[...]} with the members in the order the
// cloud reads them, every value a string, numbers in their shortest form ("3", "58.5"), discount always "100".
// The text is not yet encoded for sending.
QString SetOrderBody(const TSetOrderHead &head, const QList<TBasketLine> &lines);
