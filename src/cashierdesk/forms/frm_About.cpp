/*
 * Builds the modal About dialog: the program name, a build line and a description in a centred
 * column, with the two buttons below them.
 */
#include "frm_About.h"

#include "ChooserButtons.h"
#include "utFunctions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(std::function<void()> checkForUpdate, QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 24);
    column->setSpacing(12);

    auto *name = new QLabel(QStringLiteral("青禾收银打印管理软件"), this);
    QFont nameFont = name->font();
    nameFont.setPointSize(20);
    nameFont.setBold(true);
    name->setFont(nameFont);
    column->addWidget(name, 0, Qt::AlignHCenter);
    // Both lines share a 14-point font; the build line appends the text from GetAppVersion.
    for (const QString &line :
         {QStringLiteral("Build：") + GetAppVersion(), QStringLiteral("餐厅收银与订单打印工作站")}) {
        auto *label = new QLabel(line, this);
        QFont font = label->font();
        font.setPointSize(14);
        label->setFont(font);
        column->addWidget(label, 0, Qt::AlignHCenter);
    }

    auto *buttons = new QHBoxLayout;
    btnCheck = MakeChooserButton(QStringLiteral("检查更新"), this);
    btnOK = MakeChooserButton(QStringLiteral("确定"), this);
    buttons->addWidget(btnCheck);
    buttons->addWidget(btnOK);
    column->addSpacing(12);
    column->addLayout(buttons);
    // The callback is copied into the lambda, and pressing this button leaves the dialog open;
    // only 确定 closes it, through accept.
    connect(btnCheck, &QPushButton::clicked, this, [checkForUpdate] { checkForUpdate(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}
