/*
 * Runs ReadPrintHealth on a one-thread pool and hands the result back through a queued call to
 * Done on the reader's thread. running_ and next_ are touched there only. request parks the newest
 * ask while a read runs, and Done starts it once the current read ends.
 */
#include "dmPrintHealthReader.h"

#include "utFunctions.h"

TPrintHealthReader::TPrintHealthReader(QObject *parent) : QObject(parent) {
    qRegisterMetaType<TPrintHealth>();
    worker_.setMaxThreadCount(1);
    // The thread stays, so the reads keep one connection.
    worker_.setExpiryTimeout(-1);
}

TPrintHealthReader::~TPrintHealthReader() {
    // Cleared first, so the read under way is the last one.
    next_.reset();
    worker_.waitForDone();
}

void TPrintHealthReader::request(const QString &admin, TPrintSwitches switches) {
    if (running_) {
        // A later ask replaces an earlier waiting one, so only the newest admin and switches get
        // read.
        next_ = TAsk{admin, switches};
        return;
    }
    Start({admin, switches});
}

void TPrintHealthReader::Start(const TAsk &ask) {
    running_ = true;
    worker_.start([this, ask] {
        std::optional<TPrintHealth> health;
        try {
            health = ReadPrintHealth(ask.admin, ask.switches);
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("读取打印状况出错：") + QString::fromUtf8(e.what()), true);
        }
        QMetaObject::invokeMethod(
            this, [this, health] { Done(health); }, Qt::QueuedConnection);
    });
}

void TPrintHealthReader::Done(const std::optional<TPrintHealth> &health) {
    running_ = false;
    if (health)
        emit ready(*health);
    if (next_ && !running_) {
        const TAsk ask = *next_;
        next_.reset();
        Start(ask);
    }
}
