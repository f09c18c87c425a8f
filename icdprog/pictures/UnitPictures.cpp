// icd_unit_pictures: draws the two pictures of the debugger unit that the main window shows, at build
// time, into the icd folder of the staged tree.
//
//   icd_unit_pictures FOLDER
//
// In: nothing but the folder. Out: FOLDER/spb.bmp (the serial unit with its 9-pin cable) and
// FOLDER/spbu.bmp (the USB unit with its USB cable), 470 x 260 pixels, the size of the window's picture.
// The unit is drawn on the left; the right part stays a quiet panel, since the window writes the
// target message there (x 240, y 96, 220 wide, unless the user moved it).
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

constexpr int kWidth = 470;
constexpr int kHeight = 260;

enum class Kind { Serial, Usb };

void DrawBackground(QPainter& p) {
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    sky.setColorAt(1, QColor(0xD9, 0xE2, 0xEC));
    p.fillRect(0, 0, kWidth, kHeight, sky);
    // The bench the unit stands on.
    p.fillRect(0, 214, kWidth, kHeight - 214, QColor(0xC4, 0xCE, 0xD9));
    p.setPen(QPen(QColor(0xA9, 0xB5, 0xC2), 1));
    p.drawLine(0, 214, kWidth, 214);
    // The panel of the target message.
    p.setPen(QPen(QColor(0xB8, 0xC4, 0xD2), 1));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(QRectF(232.5, 64.5, 228, 120), 10, 10);
}

// The cable from the left edge to the unit's PC connector, a soft curve.
void DrawPcCable(QPainter& p, Kind kind) {
    QPainterPath cable;
    cable.moveTo(-10, 178);
    cable.cubicTo(20, 178, 20, 118, kind == Kind::Serial ? 34 : 40, 118);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x3A, 0x3F, 0x46), kind == Kind::Serial ? 9 : 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(QPen(QColor(0x6B, 0x72, 0x7C), kind == Kind::Serial ? 3 : 2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
}

// The PC connector on the unit's left side: a 9-pin D shell or a USB B socket with its plug.
void DrawPcConnector(QPainter& p, Kind kind) {
    if (kind == Kind::Serial) {
        p.setPen(QPen(QColor(0x55, 0x5B, 0x63), 1));
        p.setBrush(QColor(0x9A, 0xA1, 0xAA));
        p.drawRect(QRectF(30, 96, 18, 44));  // the plug's hood
        QPolygonF shell;
        shell << QPointF(48, 100) << QPointF(58, 103) << QPointF(58, 133) << QPointF(48, 136);
        p.setBrush(QColor(0xC9, 0xCE, 0xD4));
        p.drawPolygon(shell);
        p.setBrush(QColor(0xB0, 0xB6, 0xBE));
        p.drawEllipse(QPointF(39, 92), 4, 4);  // the screws
        p.drawEllipse(QPointF(39, 144), 4, 4);
    } else {
        p.setPen(QPen(QColor(0x2E, 0x33, 0x3A), 1));
        p.setBrush(QColor(0x4A, 0x50, 0x58));
        p.drawRoundedRect(QRectF(34, 106, 18, 24), 3, 3);  // the plug's body
        p.setBrush(QColor(0xC9, 0xCE, 0xD4));
        p.drawRect(QRectF(52, 109, 8, 18));  // its metal shell in the socket
        // The USB trident on the plug.
        p.setPen(QPen(QColor(0xE8, 0xEC, 0xF0), 1.2));
        p.drawLine(QPointF(37, 118), QPointF(49, 118));
        p.drawLine(QPointF(42, 118), QPointF(45, 113));
        p.drawLine(QPointF(44, 118), QPointF(47, 122));
    }
}

void DrawUnit(QPainter& p, Kind kind) {
    const QRectF body(58, 70, 150, 140);
    // Shadow on the bench.
    QRadialGradient shadow(QPointF(135, 214), 95);
    shadow.setColorAt(0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(135, 214), 95, 10);

    const QColor base = kind == Kind::Serial ? QColor(0x1F, 0x4E, 0x8C) : QColor(0x1E, 0x6B, 0x5C);
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0, base.lighter(135));
    shade.setColorAt(1, base.darker(125));
    p.setPen(QPen(base.darker(170), 1.5));
    p.setBrush(shade);
    p.drawRoundedRect(body, 14, 14);
    // The front label plate.
    const QRectF plate(72, 84, 122, 56);
    p.setPen(QPen(QColor(0xD0, 0xD6, 0xDE), 1));
    p.setBrush(QColor(0xF2, 0xF4, 0xF7));
    p.drawRoundedRect(plate, 6, 6);
    QFont name("DejaVu Sans");
    name.setPixelSize(20);
    name.setBold(true);
    p.setFont(name);
    p.setPen(base.darker(130));
    p.drawText(QRectF(plate.left(), plate.top() + 4, plate.width(), 28), Qt::AlignCenter, "ZUL ICD");
    QFont small("DejaVu Sans");
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(0x4B, 0x55, 0x61));
    p.drawText(QRectF(plate.left(), plate.top() + 30, plate.width(), 20), Qt::AlignCenter,
               kind == Kind::Serial ? "serial debugger" : "USB debugger");
    // The two lamps: power and busy.
    const struct {
        QPointF at;
        QColor color;
        const char* label;
    } lamps[] = {{QPointF(92, 166), QColor(0x3C, 0xD0, 0x5A), "PWR"},
                 {QPointF(130, 166), QColor(0xF2, 0xB1, 0x2C), "BUSY"}};
    QFont tiny("DejaVu Sans");
    tiny.setPixelSize(9);
    tiny.setBold(true);
    for (const auto& lamp : lamps) {
        QRadialGradient glow(lamp.at, 9);
        glow.setColorAt(0, lamp.color.lighter(160));
        glow.setColorAt(0.6, lamp.color);
        glow.setColorAt(1, lamp.color.darker(160));
        p.setPen(QPen(QColor(0x20, 0x24, 0x2A), 1));
        p.setBrush(glow);
        p.drawEllipse(lamp.at, 6, 6);
        p.setFont(tiny);
        p.setPen(QColor(0xE6, 0xEA, 0xEF));
        p.drawText(QRectF(lamp.at.x() - 20, lamp.at.y() + 9, 40, 12), Qt::AlignCenter, lamp.label);
    }
    // The target socket (six-way modular jack) on the right side, and the target cable.
    p.setPen(QPen(QColor(0x2E, 0x33, 0x3A), 1));
    p.setBrush(QColor(0xE4, 0xE7, 0xEB));
    p.drawRect(QRectF(196, 150, 16, 20));
    p.setBrush(QColor(0x30, 0x35, 0x3C));
    p.drawRect(QRectF(199, 154, 10, 12));
    QPainterPath target;
    target.moveTo(212, 160);
    target.cubicTo(228, 160, 220, 236, 246, 270);  // down the bench, to the target off the picture
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xEC, 0xEE, 0xF1), 6, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(target);
    p.setPen(QPen(QColor(0x9C, 0xA3, 0xAC), 1));
    p.drawPath(target);
}

QImage Draw(Kind kind) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawBackground(p);
    DrawPcCable(p, kind);
    DrawUnit(p, kind);
    DrawPcConnector(p, kind);
    p.end();
    // 24-bit BMP: the format the picture configuration offers and every viewer reads.
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icd_unit_pictures FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "icd_unit_pictures: cannot create %s\n", argv[1]);
        return 3;
    }
    const struct {
        Kind kind;
        const char* file;
    } pictures[] = {{Kind::Serial, "spb.bmp"}, {Kind::Usb, "spbu.bmp"}};
    for (const auto& picture : pictures) {
        const QString path = folder.filePath(picture.file);
        if (!Draw(picture.kind).save(path, "BMP")) {
            std::fprintf(stderr, "icd_unit_pictures: cannot write %s\n", qPrintable(path));
            return 3;
        }
    }
    return 0;
}
