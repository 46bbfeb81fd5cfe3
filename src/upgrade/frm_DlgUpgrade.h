#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// What "点击更新" sets going once the installer is checked: the installer started detached, then, after a moment
// for it to get going, both programs end (the service desk by its caption, then this program).
struct TUpgradeLaunch {
    std::function<bool(const QString &installer, const QString &stationFolder)> startInstaller;
    std::function<void()> endPrograms;
    int waitMs = 1000;

    // The real thing: StartInstaller, KillProcessByCaption of the service desk, the end of this program.
    static TUpgradeLaunch Default();
};

// The offer of a downloaded release: its version on a large line that starts the update when touched, its notes,
// and the buttons "点击更新" and "关闭(&C)". It stays on top and blocks nobody. Closing it leaves the installer in
// upgrade/, to be offered again by the next check.
class TfrmDlgUpgrade : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Version READ Version WRITE setVersion)
    Q_PROPERTY(QString ExecutePath READ ExecutePath WRITE setExecutePath)
public:
    explicit TfrmDlgUpgrade(QWidget *parent = nullptr, TUpgradeLaunch launch = TUpgradeLaunch::Default());

    QString Version() const { return FVersion; }
    void setVersion(const QString &version) { FVersion = version; }
    QString ExecutePath() const { return FExecutePath; }
    void setExecutePath(const QString &path) { FExecutePath = path; }

    // Blue, and lime green while the pointer is over it.
    static QColor LineColour(bool pointerOver);

    QLabel *labHeader = nullptr;
    QPushButton *Label1 = nullptr;
    QPlainTextEdit *mmo1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void Label1Click();
    void setLineColour(bool pointerOver);

    QString FVersion;
    QString FExecutePath;
    TUpgradeLaunch launch_;
};

// Message 1128 with a non-zero word parameter: shows the offer of SysInfo's release (one dialog at a time, made
// when there is none), without blocking parent.
void OfferUpgrade(QWidget *parent, const QString &version, const QString &installer);

// What a main window does on message 1128: a non-zero word parameter offers SysInfo's release (OfferUpgrade);
// zero tells a check that the operator asked for "当前是最新版本，无需更新" (caption: the program's title), and
// says nothing after the check at start.
void AnswerUpgradeMessage(QWidget *window, int wParam, bool manual, const QString &caption);

// "检查更新" of an About box: starts a check of the current login whose message 1128 window answers as a manual
// check (AnswerUpgradeMessage).
void StartManualUpgradeCheck(QWidget *window, const QString &caption);
