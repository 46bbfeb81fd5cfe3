// Draws the pictures of the cashier desk (board status pictures, toolbar, network and printer pictures) into a
// folder:
//     draw_pictures assets/img
// The PNG files are kept in the repository; run this again only to change a picture.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kWood(176, 112, 62);
const QColor kWoodDark(120, 72, 36);
const QColor kInk(40, 48, 60);
const QColor kChair(96, 120, 140);

void Save(const QString &folder, const QString &name, int size, const std::function<void(QPainter &)> &draw) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0); // every picture is drawn on a 100 x 100 canvas
    draw(painter);
    painter.end();
    if (!image.save(folder + QLatin1Char('/') + name))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
}

// A round table seen from above with four chairs.
void Table(QPainter &p, QPointF centre, double radius) {
    p.setPen(QPen(kWoodDark, 2));
    p.setBrush(kChair);
    for (int i = 0; i < 4; ++i) {
        const double angle = M_PI / 4 + i * M_PI / 2;
        const QPointF seat = centre + QPointF(std::cos(angle), std::sin(angle)) * (radius + 9);
        p.drawRoundedRect(QRectF(seat - QPointF(8, 8), QSizeF(16, 16)), 4, 4);
    }
    p.setBrush(kWood);
    p.drawEllipse(centre, radius, radius);
}

// A person seen from above: head and shoulders.
void Person(QPainter &p, QPointF at, const QColor &colour) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(colour);
    p.drawEllipse(QRectF(at.x() - 10, at.y() - 4, 20, 12));
    p.setBrush(QColor(250, 214, 170));
    p.drawEllipse(at + QPointF(0, -7), 6.5, 6.5);
}

// A room: walls with a door, roof line.
void Room(QPainter &p) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(250, 246, 232));
    QPainterPath house;
    house.moveTo(12, 42);
    house.lineTo(50, 12);
    house.lineTo(88, 42);
    house.lineTo(88, 92);
    house.lineTo(12, 92);
    house.closeSubpath();
    p.drawPath(house);
    p.setBrush(QColor(150, 96, 52));
    p.drawRoundedRect(QRectF(60, 56, 20, 36), 3, 3);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(75, 75), 2, 2);
}

void Badge(QPainter &p, QPointF centre, const QColor &colour, const QString &text) {
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(colour);
    p.drawEllipse(centre, 17, 17);
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre - QPointF(17, 17), QSizeF(34, 34)), Qt::AlignCenter, text);
}

void Check(QPainter &p, QPointF centre, const QColor &colour) {
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(colour);
    p.drawEllipse(centre, 17, 17);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({centre + QPointF(-9, 0), centre + QPointF(-2, 8), centre + QPointF(10, -8)}));
}

void Bowl(QPainter &p, QPointF centre) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::white);
    p.drawChord(QRectF(centre.x() - 14, centre.y() - 14, 28, 28), 180 * 16, 180 * 16);
    p.setPen(QPen(QColor(200, 200, 200), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = -1; i <= 1; ++i) {
        QPainterPath steam;
        steam.moveTo(centre + QPointF(i * 7, -4));
        steam.cubicTo(centre + QPointF(i * 7 - 5, -10), centre + QPointF(i * 7 + 5, -14), centre + QPointF(i * 7, -20));
        p.setBrush(Qt::NoBrush);
        p.drawPath(steam);
    }
}

void BoardPictures(const QString &folder) {
    Save(folder, QStringLiteral("board_free_table.png"), 100, [](QPainter &p) { Table(p, {50, 52}, 26); });
    Save(folder, QStringLiteral("board_free_room.png"), 100, [](QPainter &p) {
        Room(p);
        p.setPen(QPen(kWoodDark, 2));
        p.setBrush(kWood);
        p.drawEllipse(QPointF(34, 70), 14, 10);
    });
    Save(folder, QStringLiteral("board_seated.png"), 100, [](QPainter &p) {
        Table(p, {50, 54}, 24);
        Person(p, {50, 22}, QColor(60, 120, 200));
        Person(p, {50, 90}, QColor(220, 110, 60));
    });
    Save(folder, QStringLiteral("board_dining.png"), 100, [](QPainter &p) {
        Table(p, {50, 54}, 28);
        Bowl(p, {50, 58});
        p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(66, 36), QPointF(76, 64));
        p.drawLine(QPointF(71, 35), QPointF(80, 62));
    });
    Save(folder, QStringLiteral("board_settled_table.png"), 100, [](QPainter &p) {
        Table(p, {44, 56}, 24);
        Badge(p, {74, 26}, QColor(40, 80, 190), QStringLiteral("¥"));
    });
    Save(folder, QStringLiteral("board_settled_room.png"), 100, [](QPainter &p) {
        Room(p);
        Badge(p, {34, 66}, QColor(40, 80, 190), QStringLiteral("¥"));
    });
    Save(folder, QStringLiteral("board_booked.png"), 100, [](QPainter &p) {
        p.setPen(QPen(kInk, 3));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(14, 20, 72, 68), 8, 8);
        p.setBrush(QColor(200, 40, 120));
        p.drawRoundedRect(QRectF(14, 20, 72, 18), 8, 8);
        p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(32, 12), QPointF(32, 28));
        p.drawLine(QPointF(68, 12), QPointF(68, 28));
        Check(p, {50, 62}, QColor(200, 40, 120));
    });
}

void Stroke(QPainter &p, double width = 6) {
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void ToolPictures(const QString &folder) {
    const int size = 64;
    Save(folder, QStringLiteral("tool_exit.png"), size, [](QPainter &p) {
        Stroke(p);
        p.drawPolyline(QPolygonF({{54, 20}, {54, 10}, {14, 10}, {14, 90}, {54, 90}, {54, 80}}));
        p.setPen(QPen(QColor(200, 40, 40), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(36, 50), QPointF(88, 50));
        p.drawPolyline(QPolygonF({{72, 34}, {88, 50}, {72, 66}}));
    });
    Save(folder, QStringLiteral("tool_relogin.png"), size, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(42, 30), 16, 16);
        p.drawChord(QRectF(12, 52, 60, 60), 0, 180 * 16);
        p.setPen(QPen(QColor(30, 140, 70), 7, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(60, 50, 32, 32), 90 * 16, 270 * 16);
        p.drawPolyline(QPolygonF({{70, 44}, {78, 50}, {70, 58}}));
    });
    Save(folder, QStringLiteral("tool_refresh.png"), size, [](QPainter &p) {
        p.setPen(QPen(QColor(30, 110, 200), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawArc(QRectF(18, 18, 64, 64), 30 * 16, 150 * 16);
        p.drawArc(QRectF(18, 18, 64, 64), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({{6, 42}, {19, 54}, {32, 42}}));
        p.drawPolyline(QPolygonF({{68, 58}, {81, 46}, {94, 58}}));
    });
    Save(folder, QStringLiteral("tool_checkout.png"), size, [](QPainter &p) {
        p.setPen(QPen(QColor(150, 110, 0), 5));
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(QPointF(50, 50), 42, 42);
        QFont font;
        font.setPixelSize(56);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(120, 80, 0));
        p.drawText(QRectF(0, 0, 100, 100), Qt::AlignCenter, QStringLiteral("¥"));
    });
    Save(folder, QStringLiteral("tool_print.png"), size, [](QPainter &p) {
        Stroke(p, 5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(28, 8, 44, 30));
        p.setBrush(QColor(120, 130, 145));
        p.drawRoundedRect(QRectF(8, 36, 84, 36), 8, 8);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(28, 60, 44, 32));
        p.drawLine(QPointF(36, 72), QPointF(64, 72));
        p.drawLine(QPointF(36, 82), QPointF(58, 82));
    });
    Save(folder, QStringLiteral("tool_edit.png"), size, [](QPainter &p) {
        Stroke(p, 5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(14, 10, 56, 80));
        for (int y : {28, 42, 56})
            p.drawLine(QPointF(24, y), QPointF(58, y));
        p.setPen(QPen(kInk, 3));
        p.setBrush(QColor(240, 160, 40));
        p.drawPolygon(QPolygonF({{84, 30}, {94, 40}, {58, 82}, {46, 86}, {48, 72}}));
    });
    Save(folder, QStringLiteral("tool_members.png"), size, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 140, 160));
        p.drawEllipse(QPointF(68, 32), 14, 14);
        p.drawChord(QRectF(44, 52, 50, 56), 0, 180 * 16);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(38, 36), 16, 16);
        p.drawChord(QRectF(8, 58, 60, 60), 0, 180 * 16);
    });
    Save(folder, QStringLiteral("tool_report.png"), size, [](QPainter &p) {
        Stroke(p, 5);
        p.drawPolyline(QPolygonF({{10, 8}, {10, 90}, {94, 90}}));
        p.setPen(Qt::NoPen);
        const QList<QPair<double, QColor>> bars = {{40, QColor(30, 110, 200)},
                                                   {62, QColor(30, 160, 90)},
                                                   {28, QColor(230, 140, 30)},
                                                   {74, QColor(200, 50, 60)}};
        for (int i = 0; i < bars.size(); ++i) {
            p.setBrush(bars[i].second);
            p.drawRect(QRectF(20 + i * 18, 84 - bars[i].first, 13, bars[i].first));
        }
    });
    Save(folder, QStringLiteral("tool_settings.png"), size, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 100, 115));
        p.translate(50, 50);
        for (int i = 0; i < 8; ++i) {
            p.drawRoundedRect(QRectF(-8, -46, 16, 22), 3, 3);
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 32, 32);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 13, 13);
    });
    Save(folder, QStringLiteral("tool_fullscreen.png"), size, [](QPainter &p) {
        Stroke(p, 8);
        p.drawPolyline(QPolygonF({{10, 36}, {10, 10}, {36, 10}}));
        p.drawPolyline(QPolygonF({{64, 10}, {90, 10}, {90, 36}}));
        p.drawPolyline(QPolygonF({{90, 64}, {90, 90}, {64, 90}}));
        p.drawPolyline(QPolygonF({{36, 90}, {10, 90}, {10, 64}}));
    });
    Save(folder, QStringLiteral("tool_calculator.png"), size, [](QPainter &p) {
        Stroke(p, 4);
        p.setBrush(QColor(70, 80, 95));
        p.drawRoundedRect(QRectF(18, 6, 64, 88), 8, 8);
        p.setBrush(QColor(200, 235, 200));
        p.drawRect(QRectF(26, 14, 48, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRoundedRect(QRectF(27 + col * 17, 40 + row * 13, 12, 9), 2, 2);
    });
    Save(folder, QStringLiteral("tool_help.png"), size, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 110, 200));
        p.drawEllipse(QPointF(50, 50), 44, 44);
        QFont font;
        font.setPixelSize(64);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 100, 100), Qt::AlignCenter, QStringLiteral("?"));
    });
}

void NetworkPictures(const QString &folder) {
    auto bars = [](QPainter &p, const QColor &colour) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(10 + i * 22, 78 - i * 20, 16, 14 + i * 20), 3, 3);
    };
    Save(folder, QStringLiteral("net_ok.png"), 48, [&](QPainter &p) { bars(p, QColor(30, 160, 70)); });
    Save(folder, QStringLiteral("net_error.png"), 48, [&](QPainter &p) {
        bars(p, QColor(170, 170, 170));
        p.setPen(QPen(QColor(210, 30, 30), 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(56, 56));
        p.drawLine(QPointF(56, 14), QPointF(14, 56));
    });
}

// The stand-in of the ordering screen for a dish without a picture: a plate with chopsticks on a tablecloth,
// 4:3 like the dish panels.
void DishPicture(const QString &folder) {
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(QColor(244, 236, 222));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(234, 222, 200));
    for (int x = 0; x < 240; x += 30)
        for (int y = (x / 30) % 2 * 30; y < 180; y += 60)
            p.drawRect(x, y, 30, 30);
    const QPointF centre(112, 92);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(centre + QPointF(4, 6), 78, 62);
    p.setPen(QPen(QColor(150, 160, 170), 2));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 78, 62);
    p.setPen(QPen(QColor(70, 120, 170), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 62, 48);
    p.setPen(QPen(QColor(210, 215, 220), 2));
    p.drawEllipse(centre, 44, 33);
    p.setPen(QPen(kWoodDark, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(196, 30), QPointF(222, 160));
    p.drawLine(QPointF(210, 28), QPointF(230, 158));
    p.end();
    if (!image.save(folder + QStringLiteral("/dish.png")))
        std::fprintf(stderr, "cannot write dish.png\n");
// The printer pane: a receipt printer with a green tick (all ready) or a red cross (a printer failed).
void PrinterPictures(const QString &folder) {
    auto printer = [](QPainter &p) {
        p.setPen(QPen(kInk, 3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(28, 8, 44, 30)); // paper going in
        p.setBrush(QColor(90, 100, 115));
        p.drawRoundedRect(QRectF(8, 34, 84, 40), 8, 8);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(24, 62, 52, 30)); // the receipt coming out
        p.setPen(QPen(QColor(150, 150, 150), 3));
        p.drawLine(QPointF(32, 72), QPointF(68, 72));
        p.drawLine(QPointF(32, 82), QPointF(60, 82));
    };
    Save(folder, QStringLiteral("printer_ready.png"), 48, [&](QPainter &p) {
        printer(p);
        p.setPen(QPen(QColor(30, 160, 70), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{52, 66}, {66, 82}, {94, 50}}));
    });
    Save(folder, QStringLiteral("printer_error.png"), 48, [&](QPainter &p) {
        printer(p);
        p.setPen(QPen(QColor(210, 30, 30), 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(58, 54), QPointF(90, 86));
        p.drawLine(QPointF(90, 54), QPointF(58, 86));
    });
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    BoardPictures(folder);
    ToolPictures(folder);
    NetworkPictures(folder);
    DishPicture(folder);
    PrinterPictures(folder);
    return 0;
}
