/*
 * Builds the dialog for a numbered batch of rooms or tables and runs the batch. btnOkClick reads
 * the fields and, by run mode, picks either a cloud request or a local database call. It hands
 * that work to RunOffScreen while the dialog is disabled and busy_ is set. The completion callback
 * clears busy_, shows the outcome and ends the dialog with its result code. reject does nothing
 * while busy_ is set, so the dialog cannot close with work in flight.
 */
#include "frm_DlgBatchRoom.h"

#include "HeaderBand.h"
#include "OffScreen.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "dmMasterEdit.h"
#include "dmSql.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("提示");
// Room numbers as the cloud takes them: at most five digits.
constexpr int NumberDigits = 5;

// How one run of the generator ended.
struct TBatchOutcome {
    // Done means the rooms were made. Refused means the cloud answered without reporting success,
    // and it carries no message. Failed carries the reason shown to the user.
    enum TKind { Done, Refused, Failed } kind = Failed;
    QString message; // Failed: why
};

// The cloud makes the rooms; its answer comes percent-encoded.
TBatchOutcome MakeInCloud(const QString &request) {
    bool requestFailed = false;
    QString failure;
    // HttpGetChecked reports a failed request through requestFailed and failure, and that failure
    // text becomes the message.
    const QString answer = HttpGetChecked(request, requestFailed, &failure);
    if (requestFailed)
        return {TBatchOutcome::Failed, failure};
    try {
        TRestJsonBean envelope(DecodeAnswer(answer));
        // Success means the envelope's success field equals 1; an answer that does not parse as
        // JSON counts as a refusal, not as a failure.
        return {envelope.success() == QLatin1String("1") ? TBatchOutcome::Done : TBatchOutcome::Refused, {}};
    } catch (const EJsonError &) {
        return {TBatchOutcome::Refused, {}};
    }
}

TBatchOutcome MakeHere(const QString &admin, int first, int last, const QString &suffix, int roomType) {
    try {
        AddNumberedRooms(admin, first, last, suffix, roomType);
        return {TBatchOutcome::Done, {}};
    } catch (const TDbError &error) {
        // A database error is written to the log, and its message is shown to the user.
        WriteLog(QStringLiteral("批量生成房台出错：") + error.message(), true);
        return {TBatchOutcome::Failed, error.message()};
    }
}

QLineEdit *NumberField(QWidget *parent, const QString &text, const char *name) {
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    // The validator admits digits only, and the maximum length caps a number at five digits, so
    // the largest is 99999.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setMaxLength(NumberDigits);
    field->setMinimumSize(220, 44);
    return field;
}

QComboBox *Choices(QWidget *parent, const QStringList &choices, bool editable, const char *name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->addItems(choices);
    box->setMinimumSize(220, 44);
    return box;
}

} // namespace

TfrmDlgBatchRoom::TfrmDlgBatchRoom(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("批量生成房间/台桌"));
    setModal(true);
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    QLabel *header = HeaderBand(QStringLiteral("批量生成台桌/房间"), this);

    Edit1 = NumberField(this, QStringLiteral("1"), "Edit1");
    Edit2 = NumberField(this, QStringLiteral("20"), "Edit2");
    // The suffix box is editable, so a typed suffix is used as it stands; the type box allows only
    // its two entries.
    ComboBox1 = Choices(this, {QStringLiteral("号台"), QStringLiteral("号房")}, true, "ComboBox1");
    ComboBox2 = Choices(this, {QStringLiteral("台桌"), QStringLiteral("房间")}, false, "ComboBox2");
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("起始号："), Edit1);
    form->addRow(QStringLiteral("结束号："), Edit2);
    form->addRow(QStringLiteral("后    缀："), ComboBox1);
    form->addRow(QStringLiteral("类    型："), ComboBox2);

    keypad = new TOnScreenKeypad(this);

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton *button : {btnOk, btnCancel})
        button->setMinimumSize(140, 56);
    btnOk->setDefault(true); // Enter in a number field
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TfrmDlgBatchRoom::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDlgBatchRoom::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->addLayout(form);
    body->addWidget(keypad);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addLayout(body);
    Edit1->setFocus();
}

void TfrmDlgBatchRoom::btnOkClick() {
    // An empty start or end field, or a batch already running, leaves the press without effect.
    if (busy_ || Edit1->text().isEmpty() || Edit2->text().isEmpty())
        return;
    const int first = Edit1->text().toInt();
    const int last = Edit2->text().toInt();
    const QString suffix = ComboBox1->currentText();
    // Kind 0 is 台桌 and 1 is 房间, since the type box holds only these two entries.
    const int roomType = ComboBox2->currentText() == QStringLiteral("台桌") ? 0 : 1;
    const TLoginSnapshot login = CurrentLogin();
    std::function<TBatchOutcome()> work;
    if (login.LoginModel == lmCloudService || login.LoginModel == lmCloudView) {
        // The cloud request gets the field texts as typed, while the local call gets their toInt
        // values: 007 reaches the cloud as 007 and the local call as 7.
        const QString request =
            SetBatchRoomRequest(login, Edit1->text(), Edit2->text(), suffix, QString::number(roomType));
        // Each branch captures its inputs by value, so the work reads no widget while it runs.
        work = [request] { return MakeInCloud(request); };
    } else {
        const QString admin = login.admin;
        work = [admin, first, last, suffix, roomType] { return MakeHere(admin, first, last, suffix, roomType); };
    }
    busy_ = true;
    setEnabled(false);
    ShowDoing(QStringLiteral("正在批量生成房间/台桌..."));
    // The completion re-enables the dialog before the message box, then ends it with IdYes on Done
    // and IdNo otherwise.
    RunOffScreen<TBatchOutcome>(this, std::move(work), [this](const TBatchOutcome &outcome) {
        CloseDoing();
        busy_ = false;
        setEnabled(true);
        switch (outcome.kind) {
        case TBatchOutcome::Done:
            ShowMsgBox(QStringLiteral("处理完成!"), Caption, MsgBox::OK);
            done(MsgBox::IdYes);
            break;
        case TBatchOutcome::Refused:
            ShowMsgBox(QStringLiteral("处理失败!"), Caption, MsgBox::OK);
            done(MsgBox::IdNo);
            break;
        case TBatchOutcome::Failed:
            ShowMsgBox(outcome.message, Caption, MsgBox::OK);
            done(MsgBox::IdNo);
            break;
        }
    });
}

void TfrmDlgBatchRoom::reject() {
    // Escape and 取消(&C) both come here; while a batch runs they do nothing.
    if (!busy_)
        done(MsgBox::IdCancel);
}
