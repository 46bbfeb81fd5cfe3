#pragma once

#include "dmPrintHealth.h"

#include <QObject>
#include <QThreadPool>

#include <optional>

// Reads the print health on a worker thread of its own (with its own connection), so that a screen never waits on
// the database; the result comes back on the reader's thread. One read at a time: a read asked for while one is
// under way follows it (several such asks make one read).
class TPrintHealthReader : public QObject {
    Q_OBJECT
public:
    explicit TPrintHealthReader(QObject *parent = nullptr);
    // Waits for a read under way; a read that was to follow is dropped.
    ~TPrintHealthReader() override;

    void request(const QString &admin, TPrintSwitches switches);
    bool busy() const { return running_; }

signals:
    // A read ended; a read that failed is logged ("读取打印状况出错：") and signals nothing.
    void ready(const TPrintHealth &health);

private:
    struct TAsk {
        QString admin;
        TPrintSwitches switches;
    };
    void Start(const TAsk &ask);
    void Done(const std::optional<TPrintHealth> &health);

    QThreadPool worker_;
    bool running_ = false;
    std::optional<TAsk> next_;
};
