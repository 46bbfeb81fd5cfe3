#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QUrlQuery>

// A cloud that answers each action with the JSON text a test gave for it, and records the queries it got.
class TFakeCloud {
public:
    TFakeCloud() : server_([this](const TLoopbackHttpServer::Request &request) { return answer(request); }) {}

    void setAnswer(const QString &action, const QByteArray &json) {
        QMutexLocker lock(&mutex_);
        answers_.insert(action, json);
    }
    // The prefix a login would have stored in SysInfo.Url.
    QString syncUrl() const { return QString::fromUtf8(server_.url("/syn.php?v=1&m=x&gid=&t=1&uno=8001&a=")); }
    // Queries received for the action, each as the text after "a=".
    QStringList requests(const QString &action) const {
        QMutexLocker lock(&mutex_);
        QStringList found;
        for (const QString &q : received_)
            if (q.startsWith(action + "&") || q == action)
                found.append(q);
        return found;
    }

private:
    TLoopbackHttpServer::Reply answer(const TLoopbackHttpServer::Request &request) {
        const QByteArray target = request.head.split(' ').value(1);
        const QString query = QString::fromUtf8(target.mid(target.indexOf("&a=") + 3));
        const QString action = query.section('&', 0, 0);
        QMutexLocker lock(&mutex_);
        received_.append(query);
        return {200, "application/json; charset=utf-8", answers_.value(action, R"({"success":"1","data":[]})")};
    }

    mutable QMutex mutex_;
    QHash<QString, QByteArray> answers_;
    QStringList received_;
    TLoopbackHttpServer server_;
};
