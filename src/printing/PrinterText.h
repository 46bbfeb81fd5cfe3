#pragma once

#include <QByteArray>
#include <QString>

// Texts as a receipt printer takes them: GBK (code page 936). A character that GBK lacks but that has a
// full-width form (the yen sign, the pound sign, ...) is sent as that form; anything else GBK lacks becomes "?".
QByteArray ToPrinterBytes(const QString &text);
// The same bytes without control codes (below 0x20, and 0x7F): what may travel inside a printed line, so that a
// text from the database cannot cut the paper, open the drawer or switch modes.
QByteArray PrintableBytes(const QByteArray &gbk);
// Text back from printer bytes (GBK).
QString FromPrinterBytes(const QByteArray &gbk);
