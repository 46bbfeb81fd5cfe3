/*
 * Builds the modal printer picker: a notice panel, a scroll area of clickable printer tiles, and a
 * cancel button. Each time the dialog goes from hidden to shown, FormShow rebuilds the tiles from
 * PrintersOffered for the current print type and sets the frame and notice from the bill type. A
 * tile click copies that printer's fields into the outputs and accepts, while cancel clears
 * FSelected and rejects. TQtPrinterPicker::pick sets the inputs, runs the dialog modally with
 * showing_ raised, and returns the outputs as a TPrinterChoice.
 */
#include "frm_DlgSelectPrinter.h"

#include "dmPrintData.h"
#include "utSystemConst.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int TileWidth = 283;
constexpr int TileHeight = 45;
// The scroll area is sized for exactly this many tiles; any further printers are reached by
// scrolling.
constexpr int VisibleTiles = 5;

} // namespace

TPrinterTile::TPrinterTile(const TPrinterRow &row, QWidget *parent) : QAbstractButton(parent), row_(row) {
    setText(row.PrintName);
    setFixedSize(TileWidth, TileHeight);
    setCursor(Qt::PointingHandCursor);
}

void TPrinterTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(97, 165, 146));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPointSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::darkRed);
    // The name starts 100 pixels in from the left, and its top sits 15 pixels below the tile's top
    // edge, because the baseline is placed one font ascent lower.
    painter.drawText(100, 15 + QFontMetrics(font).ascent(), text());
}

TfrmDlgSelectPrinter::TfrmDlgSelectPrinter(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择打印机"));
    setModal(true);

    pnlTop = new QWidget(this);
    labNotice = new QLabel(pnlTop);
    labNotice->setObjectName(QStringLiteral("labNotice"));
    labNotice->setWordWrap(true);
    labNotice->setMaximumWidth(TileWidth + 40);
    auto *topLayout = new QHBoxLayout(pnlTop);
    topLayout->addWidget(labNotice);

    // Created without a parent because the scroll area takes it over in setWidget below.
    tileBox = new QWidget;
    tileLayout = new QVBoxLayout(tileBox);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->setSpacing(0);
    // The stretch stays the last item, so the tiles pack at the top; FormShow inserts every tile
    // in front of it.
    tileLayout->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(tileBox);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Height is five tiles plus the frame on both sides, so with TileHeight 45 the view is 225
    // pixels plus twice the frame width.
    scroll->setFixedHeight(TileHeight * VisibleTiles + 2 * scroll->frameWidth());
    scroll->setMinimumWidth(TileWidth + 24);

    btnCancel = new QPushButton(QStringLiteral("取消打印"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumHeight(40);
    // Clearing FSelected here makes pick report no choice, even if a value was left over from
    // earlier.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FSelected = false;
        reject();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(scroll);
    layout->addWidget(btnCancel);
}

// Clears the inputs as well as the outputs; FormShow only resets FSelected and keeps the inputs.
void TfrmDlgSelectPrinter::initValues() {
    for (QString *text :
         {&FBillType, &FHintName, &FPrintType, &FPrintName, &FPrinterName, &FModel, &FBrand, &FPageSize})
        text->clear();
    FSelected = false;
}

QList<TPrinterTile *> TfrmDlgSelectPrinter::tiles() const {
    return tileBox->findChildren<TPrinterTile *>();
}

void TfrmDlgSelectPrinter::setVisible(bool visible) {
    // FormShow runs only on the change from hidden to shown, and before QDialog::setVisible, so
    // the frameless flag is set while the window is still hidden.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TfrmDlgSelectPrinter::FormShow() {
    FSelected = false;
    const bool withNotice = !FBillType.isEmpty();
    // Without a bill type there is nothing to explain, so the window loses its frame and the
    // notice panel is hidden.
    setWindowFlag(Qt::FramelessWindowHint, !withNotice);
    pnlTop->setVisible(withNotice);
    labNotice->setText(withNotice ? FBillType + QStringLiteral(" 的打印机名称：") + FHintName +
                                        QStringLiteral(" 系统没有设置有对应的打印机， 请选择以下打印机进行打印！")
                                  : QString());
    // Tiles from an earlier showing are deleted first, so reopening the dialog does not list any
    // printer twice.
    qDeleteAll(tiles());
    for (const TPrinterRow &row : PrintersOffered(SysInfo.admin, FPrintType)) {
        auto *tile = new TPrinterTile(row, tileBox);
        connect(tile, &TPrinterTile::clicked, this, [this, tile] { tileClick(tile->row()); });
        // Inserting at count() - 1 keeps the stretch last: with two tiles and the stretch, count()
        // is 3, and the new tile goes to index 2.
        tileLayout->insertWidget(tileLayout->count() - 1, tile);
    }
}

// Copies every output field of the row before accept(), which ends the exec() running in pick.
void TfrmDlgSelectPrinter::tileClick(const TPrinterRow &row) {
    FModel = row.Model;
    FBrand = row.Brand;
    FPageSize = row.PageSize;
    FPrinterName = row.Printer;
    FPrintName = row.PrintName;
    FSelected = true;
    accept();
}

TPrinterChoice TQtPrinterPicker::pick(const TPrinterPickRequest &request) {
    TfrmDlgSelectPrinter dialog;
    dialog.setBillType(request.BillType);
    dialog.setPrinterHint(request.PrinterHint);
    dialog.setPrintType(request.PrintType);
    // exec() blocks until a tile or cancel closes the dialog, so isShowing() reports true for
    // exactly that time.
    showing_ = true;
    dialog.exec();
    showing_ = false;
    return {dialog.Selected(), dialog.PrintName(), dialog.PrinterName(),
            dialog.Model(),    dialog.Brand(),     dialog.PageSize()};
}
