#pragma once

#include <QWidget>

class QLabel;

// The working window: no border, on top, centred; a fixed line and the message line labmsg.
class TfrmDlgDoing : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDlgDoing(QWidget *parent = nullptr);
    void setMessage(const QString &text);
    QString message() const;

    QLabel *labmsg = nullptr;
};
