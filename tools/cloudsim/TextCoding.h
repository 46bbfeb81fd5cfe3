#pragma once

#include <QByteArray>
#include <QString>

// Percent-decodes one query value. %XX sequences become bytes and the bytes are read as UTF-8, so a value
// may arrive raw (UTF-8 bytes in the query) or percent-encoded. With plusIsSpace a "+" stands for a blank,
// as in form-encoded values.
QString DecodeQueryValue(const QByteArray &raw, bool plusIsSpace);

// The body of the order form: JSON text whose characters above U+00FF arrive as percent-encoded UTF-8 and
// whose other characters arrive one byte each (U+0080..U+00FF as single bytes). A body in plain UTF-8 is
// read as well.
QString DecodeOrderForm(const QByteArray &body);

// Percent-encodes every byte of the UTF-8 text that is not ASCII, and "%" itself, so that a reader that
// percent-decodes the answer before parsing it gets the text back unchanged.
QByteArray PercentEncodeNonAscii(const QString &text);
