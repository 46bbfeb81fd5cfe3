#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The receipt printer port library: the calls and results that the print job relies on, ESC/POS bytes.
// Each print job owns one TPosPort, and every call acts on that port only: two jobs at once (on two threads, or
// one started while a notice of the other is on screen) never touch each other's connection. One port is used by
// one thread at a time.
//
// The bytes of a job are collected and sent at three points, each with a time-out:
//   POS_SetMotionUnit  sends what was built so far and asks the printer for its status;
//   POS_CutPaper       sends the page and the cut;
//   POS_Close          sends anything left and confirms that the printer received the whole job.

// Results.
constexpr int POS_SUCCESS = 1001;
constexpr int POS_FAIL = 1002;                 // the printer did not take the bytes
constexpr int POS_ERROR_INVALID_HANDLE = 1003; // no port is open
constexpr int POS_ERROR_OFFLINE = 1004;        // the printer reports itself off line
constexpr int POS_ERROR_PAPER_OUT = 1005;      // the printer reports no paper
constexpr int POS_INVALID_HANDLE = -1;

class TPosPort {
public:
    TPosPort();
    // Closes the port when it is still open.
    ~TPosPort();
    TPosPort(const TPosPort &) = delete;
    TPosPort &operator=(const TPosPort &) = delete;

    // Opens the port (one still open is closed first). The fifth number names the kind: 1 serial (name
    // COM1..COM10, 9600 baud 8N1), 18 parallel (LPT1, LPT2), 19 USB ("BYUSB-1"), 20 spooler printer (its installed
    // name), 21 network (IP[:port]). On success sends ESC @ and FS & and returns a handle above 0;
    // POS_INVALID_HANDLE when the port cannot be opened.
    int POS_Open(const QString &portName, int baudOrZero, int dataBits, int parity, int stopBits, int portKind);
    // Closes the port: sends what is left, then confirms the job. POS_SUCCESS when the printer received
    // everything; POS_ERROR_INVALID_HANDLE when no port was open.
    int POS_Close();
    // GS P; sends the job so far and asks for the printer's status. POS_SUCCESS only when the bytes were taken and
    // the printer does not report itself off line or out of paper (one that does not answer counts as ready).
    int POS_SetMotionUnit(int horizontal, int vertical);
    int POS_SetMode(int mode);
    int POS_SetLineSpacing(int spacing);
    int POS_SetRightSpacing(int spacing);
    // Prints GBK text on the current line from x (motion units); width and height scale 1..8 (others are clamped);
    // font 0 and 3 are both font A; style bit 8 is bold. Control bytes in the text are never sent.
    int POS_S_TextOut(const QByteArray &gbkText, int x, int widthScale, int heightScale, int fontType, int style);
    int POS_FeedLine();
    // Cuts the paper and sends the page; POS_SUCCESS when the printer took it.
    int POS_CutPaper(int mode, int lines);
    // Bytes passed through to the printer as they are (a recorded job printed again).
    int POS_WriteBytes(const QByteArray &bytes);

    // The bytes of the job on this port since the last POS_Open, also those the printer did not take; kept after
    // POS_Close.
    QByteArray JobBytes() const { return jobBytes_; }
    // Why the port failed since the last POS_Open, as the staff read it ("打印机连接失败", "没有安装这台打印机",
    // "打印机脱机", "打印机缺纸", "打印机连接中断", "打印机没有收下数据", "打印机没有确认收完"); empty while nothing
    // failed.
    QString FailureReason() const { return failureReason_; }
    // Forgets the bytes and the failure of the jobs before: a new job begins (the port stays as it is).
    void ForgetJob();

private:
    struct TOpenPort;
    bool SendPending();
    // The open port, marked as used by a command; nothing when no port is open.
    TOpenPort *Used();
    // Notes the first failure of the job.
    void Fail(const QString &reason);

    std::unique_ptr<TOpenPort> open_;
    QByteArray jobBytes_;
    QString failureReason_;
};
