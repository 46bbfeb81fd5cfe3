/*
 * Test helpers that build getroomstatus rows and whole answers as compact JSON text. Every row
 * carries the same print and username values, so tests can check that those fields reach the
 * tiles.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// A getroomstatus row as the cloud sends it.
inline QJsonObject RoomRow(const QString &name, const QString &statu, const QString &roomtype,
                           const QString &billno = {}, const QString &amount = QStringLiteral("0"),
                           const QString &area = {}, const QString &remark = {}) {
    // Every field is a string, numbers included; the reader under test has to convert status,
    // roomtype and amount itself.
    return {{"roomname", name},      {"statu", statu}, {"roomtype", roomtype}, {"billno", billno},  {"amount", amount},
            {"print", "订单打印机"}, {"area", area},   {"remark", remark},     {"username", "小王"}};
}

// A whole getroomstatus answer with its rows.
inline QString RoomAnswer(const QJsonArray &rows, const QString &success = QStringLiteral("1"),
                          const QString &msg = QStringLiteral("ok")) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"success", success}, {"msg", msg}, {"count", int(rows.size())}, {"data", rows}})
            .toJson(QJsonDocument::Compact));
}
