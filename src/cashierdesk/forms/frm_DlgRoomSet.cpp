/*
 * Builds the grid editor for the rooms and tables: the layout names the columns of the Rooms
 * master table and the fixed choices it offers for type, printer and area, and the base editor
 * does the editing. A "批量添加" button opens the room generator. The button is disabled while the
 * data set is editing. When the generator answers yes, the editor reloads its list so the new
 * rooms show.
 */
#include "frm_DlgRoomSet.h"

#include "Prompts.h"
#include "frm_DlgBatchRoom.h"

#include <QPushButton>

namespace {

// Each text becomes a pick whose value is the text itself, except the empty text, whose value is a
// null QVariant, so the blank choice carries no value.
QList<TPick> Texts(const QStringList &texts) {
    QList<TPick> picks;
    for (const QString &text : texts)
        picks.append({text, text.isEmpty() ? QVariant() : QVariant(text)});
    return picks;
}

QList<TPick> AreaPicks() {
    // The list starts with the blank choice, then 12 lettered areas (A区 to L区) and 8 floors (一楼 to
    // 八楼), 21 picks in all.
    QStringList areas{QString()};
    for (char letter = 'A'; letter <= 'L'; ++letter)
        areas << QString(QLatin1Char(letter)) + QStringLiteral("区");
    const QString floors = QStringLiteral("一二三四五六七八");
    for (const QChar floor : floors)
        areas << QString(floor) + QStringLiteral("楼");
    return Texts(areas);
}

TEditorLayout Layout() {
    // The category editor's caption, as the station has always shown it here.
    return GridEditorLayout(
        QStringLiteral("菜品分类设置"), QStringLiteral("房间台桌设置"), TMasterTable::Rooms,
        {{QStringLiteral("roomname"), QStringLiteral("名称"), {}},
         {QStringLiteral("roomtype"),
          QStringLiteral("类型"),
          {{QStringLiteral("台桌"), 0}, {QStringLiteral("房间"), 1}}},
         {QStringLiteral("print"), QStringLiteral("打印机"),
          Texts({QString(), QStringLiteral("订单打印机"), QStringLiteral("订单打印机02"),
                 QStringLiteral("订单打印机03"), QStringLiteral("订单打印机04"), QStringLiteral("订单打印机05")})},
         {QStringLiteral("area"), QStringLiteral("区域"), AreaPicks()},
         {QStringLiteral("sortno"), QStringLiteral("排序号"), {}},
         {QStringLiteral("remark"), QStringLiteral("说明"), {}}});
}

} // namespace

TfrmDlgRoomSet::TfrmDlgRoomSet(QWidget *parent) : TMasterDataEditor(Layout(), parent) {
    btnBatch = addToolButton(QStringLiteral("批量添加"), "btnBatch");
    connect(btnBatch, &QPushButton::clicked, this, &TfrmDlgRoomSet::btnBatchClick);
    // The batch button follows the data set's state: it is off while editing() is true, so no
    // reload can start over a row being edited.
    connect(dataSet(), &TMasterDataSet::stateChanged, this, [this] { btnBatch->setEnabled(!dataSet()->editing()); });
    resize(1100, 660);
}

void TfrmDlgRoomSet::btnBatchClick() {
    TfrmDlgBatchRoom generator(this);
    if (generator.exec() == MsgBox::IdYes)
        run(TEditCommand::Reload);
}
