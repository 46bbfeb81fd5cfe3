/*
 * Builds a bold 18-point label from the dialog's font, with colours and padding set by a style
 * sheet. The dialog owns the label.
 */
#include "HeaderBand.h"

#include <QLabel>

QLabel *HeaderBand(const QString &text, QWidget *dialog) {
    auto *header = new QLabel(text, dialog);
    header->setObjectName(QStringLiteral("labHeader"));
    QFont font = dialog->font();
    font.setPointSize(18);
    font.setBold(true);
    header->setFont(font);
    header->setStyleSheet(QStringLiteral("QLabel { background: #2f6f8f; color: white; padding: 10px; }"));
    return header;
}
