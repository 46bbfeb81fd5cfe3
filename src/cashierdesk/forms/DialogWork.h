#pragma once

#include "OffScreen.h"
#include "utFunctions.h"

#include <QString>
#include <QWidget>

#include <functional>

// Runs work off the screen's thread behind the working window showing doing. Until done has run on the screen's
// thread, dialog takes no input and busy is true (a dialog refuses to close while busy). Nothing is called when the
// dialog is gone by then.
template <typename Result>
void RunDialogWork(QWidget *dialog, bool &busy, const QString &doing, std::function<Result()> work,
                   std::function<void(Result)> done) {
    busy = true;
    dialog->setEnabled(false);
    ShowDoing(doing);
    RunOffScreen<Result>(dialog, std::move(work), [dialog, &busy, done = std::move(done)](Result result) {
        CloseDoing();
        busy = false;
        dialog->setEnabled(true);
        done(std::move(result));
    });
}

// What the cloud said to one request of a dialog.
struct TCloudReply {
    bool requestFailed = false; // no answer at all (logged by the request)
    QString success;            // the envelope's success
    QString error;              // an answer that could not be read, for the log
};

// Sends one cloud request and reads the envelope; percentEncoded: the answer comes percent-encoded. Runs on a worker.
TCloudReply AskCloud(const QString &url, bool percentEncoded);
