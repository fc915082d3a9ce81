// Draws the desktop program's front-panel picture (900 x 570) and the 16 x 16
// sounder icon:
//   panel_art <output folder>
// writes front_panel.png and sounder.png there. The button and indicator
// positions come from the panel view's own layout table.
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QRadialGradient>

#include <cstdio>
#include <cstdlib>

#include "host/ui/panel_layout.h"

namespace {

using panel_layout::point;

// Colours shared by the drawing functions below. The face fades from kPanelLight at the top to
// kPanel at the bottom, and kEngrave beside kPanelLight makes the grooves of the group frames.
const QColor kPanel(214, 214, 209);
const QColor kPanelLight(228, 228, 223);
const QColor kPanelDark(190, 190, 185);
const QColor kEngrave(150, 150, 146);
const QColor kText(40, 40, 44);
const QColor kFrame(46, 48, 54);
const QColor kStrip(58, 66, 82);

// The size is in pixels, not points, so the lettering keeps its size against the fixed picture
// whatever resolution the platform reports. Where the family is not installed Qt substitutes
// another, so the result depends on the fonts of the machine that runs the tool.
QFont Font(int pixels, bool bold, bool condensed = false) {
    QFont font(condensed ? "DejaVu Sans Condensed" : "DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Text centred on x with its top at y.
void Label(QPainter& p, int cx, int y, const QString& text, int pixels, bool condensed = false) {
    p.setFont(Font(pixels, true, condensed));
    p.setPen(kText);
    // The box is 140 wide around cx: at 816 it spans 746 to 886, the width of the right column's
    // frames. Text does not wrap, and what goes beyond the box is clipped. The font and pen stay
    // set on the painter, so later text has to choose its own.
    p.drawText(QRect(cx - 70, y, 140, pixels + 6), Qt::AlignHCenter | Qt::AlignTop, text);
}

// A thin engraved frame around a group of controls.
void GroupFrame(QPainter& p, const QRectF& r) {
    // Without this the outline would be filled with whatever brush was used last; the first call
    // in DrawPanel comes right after the dark screen frame was filled with kFrame.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kEngrave, 1));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(kPanelLight, 1));
    // The light outline, one pixel lower and to the right, reads as the lit edge of a groove.
    p.drawRoundedRect(r.translated(1, 1), 4, 4);
}

// None leaves the cap to the button's text, or blank if that is empty too.
enum class Mark { None, Up, Down, Left, Right };

// A round push button, radius 17 as the hit test has it.
void Button(QPainter& p, point c, const QColor& cap, const QString& text, const QColor& ink,
            Mark mark = Mark::None) {
    // The layout gives whole pixels; the added half moves the circles to the middle of that pixel,
    // so antialiasing treats both sides alike.
    const QPointF centre(c.x + 0.5, c.y + 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // Painted from back to front: a translucent shadow shifted right and down, a dark collar of
    // radius 18.5, then the cap of radius 16 on top.
    p.drawEllipse(centre + QPointF(1.0, 2.0), 19.0, 19.0);
    p.setBrush(QColor(72, 72, 78));
    p.drawEllipse(centre, 18.5, 18.5);
    // The highlight sits up and to the left. The cap's farthest point from it is about 7.8 + 16 =
    // 23.8 away, so a radius of 24 spreads the whole gradient over the cap.
    QRadialGradient shade(centre + QPointF(-5, -6), 24);
    shade.setColorAt(0.0, cap.lighter(135));
    shade.setColorAt(0.6, cap);
    shade.setColorAt(1.0, cap.darker(130));
    p.setBrush(shade);
    p.drawEllipse(centre, 16.0, 16.0);

    // A mark wins over the text.
    if (mark != Mark::None) {
        QPolygonF arrow;
        switch (mark) {
            case Mark::Up: arrow << QPointF(0, -7) << QPointF(7, 5) << QPointF(-7, 5); break;
            case Mark::Down: arrow << QPointF(0, 7) << QPointF(7, -5) << QPointF(-7, -5); break;
            case Mark::Left: arrow << QPointF(-7, 0) << QPointF(5, -7) << QPointF(5, 7); break;
            case Mark::Right: arrow << QPointF(7, 0) << QPointF(-5, -7) << QPointF(-5, 7); break;
            case Mark::None: break;
        }
        // The arrows are laid out around (0, 0) and moved into place here. The pen is still off,
        // so the polygon is filled without an outline.
        arrow.translate(centre);
        p.setBrush(ink);
        p.drawPolygon(arrow);
    } else if (!text.isEmpty()) {
        p.setFont(Font(15, true));
        p.setPen(ink);
        p.drawText(QRectF(centre.x() - 16, centre.y() - 16, 32, 32), Qt::AlignCenter, text);
    }
}

// The bezel an indicator lamp sits in; the view paints the lamp itself.
void IndicatorSocket(QPainter& p, point c) {
    const QPointF centre(c.x + 0.5, c.y + 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 74));
    // The lighter disc that follows has radius 6, which leaves a dark ring two pixels wide.
    p.drawEllipse(centre, 8.0, 8.0);
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(centre, 6.0, 6.0);
}

void UsbSocket(QPainter& p, int cx, int cy) {
    // The trident symbol left of a flat socket.
    p.setPen(QPen(kText, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double x = cx - 30.0, y = cy + 0.5;
    p.drawLine(QPointF(x - 10, y), QPointF(x + 10, y));
    p.drawLine(QPointF(x - 4, y), QPointF(x + 1, y - 5));
    p.drawLine(QPointF(x + 1, y - 5), QPointF(x + 5, y - 5));
    p.drawLine(QPointF(x - 1, y), QPointF(x + 4, y + 5));
    p.drawLine(QPointF(x + 4, y + 5), QPointF(x + 7, y + 5));
    // From here the shapes are filled, but the line pen stays on and thickens the trident's ends
    // slightly.
    p.setBrush(kText);
    p.drawEllipse(QPointF(x - 11, y), 2.0, 2.0);
    p.drawPolygon(QPolygonF() << QPointF(x + 13, y) << QPointF(x + 9, y - 3) << QPointF(x + 9, y + 3));
    p.drawRect(QRectF(x + 5, y - 6.5, 3, 3));
    p.drawEllipse(QPointF(x + 8.5, y + 5), 1.8, 1.8);

    const QRectF socket(cx - 12, cy - 6, 30, 13);
    p.setPen(QPen(QColor(60, 60, 64), 1));
    p.setBrush(QColor(150, 152, 156));
    p.drawRoundedRect(socket, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 34));
    p.drawRect(socket.adjusted(4, 3, -4, -3));
    p.setBrush(QColor(205, 205, 200));
    // The tongue lies inside the dark opening, two pixels in from either side and one below its
    // top.
    p.drawRect(QRectF(socket.left() + 6, socket.top() + 4, socket.width() - 12, 2.5));
}

QImage DrawPanel() {
    using namespace panel_layout;
    // A new QImage holds undefined pixels, so the gradient fill has to cover the whole picture
    // before anything else is drawn. The order below matters throughout, since later shapes paint
    // over earlier ones.
    QImage image(picture_width, picture_height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient face(0, 0, 0, picture_height);
    face.setColorAt(0.0, kPanelLight);
    face.setColorAt(1.0, kPanel);
    p.fillRect(image.rect(), face);
    p.setPen(QPen(kPanelDark, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is two wide and centred on a rectangle inset by one, so the border stays wholly
    // inside the picture.
    p.drawRoundedRect(QRectF(1, 1, picture_width - 2, picture_height - 2), 8, 8);

    // Title strip above the screen.
    const int sx = screen_origin.x, sy = screen_origin.y;
    // The strip follows the screen sideways but is fixed at 8 to 38 vertically. The screen frame
    // starts at sy - 9, so the two stay apart only while sy is above 47.
    const QRectF strip(sx - 10, 8, screen_width + 20, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(kStrip);
    p.drawRoundedRect(strip, 4, 4);
    p.setFont(Font(17, true));
    p.setPen(QColor(236, 238, 242));
    p.drawText(strip.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("ЗОРВИК-7.4М"));
    p.setFont(Font(12, false));
    p.setPen(QColor(190, 196, 208));
    p.drawText(strip.adjusted(0, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8("МНОГОКАНАЛЬНЫЙ КОНТРОЛЛЕР"));

    // The dark frame around the screen inset.
    const QRectF frame(sx - 9, sy - 9, screen_width + 18, screen_height + 18);
    p.setBrush(kFrame);
    p.setPen(QPen(QColor(20, 20, 24), 1));
    p.drawRoundedRect(frame, 5, 5);
    p.setPen(QPen(QColor(90, 92, 100), 1));
    // This line runs just outside the screen area, so the black fill that follows does not cover
    // it.
    p.drawRect(QRectF(sx - 1.5, sy - 1.5, screen_width + 2, screen_height + 2));
    p.fillRect(QRect(sx, sy, screen_width, screen_height), Qt::black);

    // Left edge: program buttons A, B, V and the context buttons 1-4.
    GroupFrame(p, QRectF(6, 70, 50, 186));
    GroupFrame(p, QRectF(6, 268, 50, 253));
    const QColor light_cap(222, 222, 216);
    const QColor dark_cap(88, 90, 98);
    // First of two passes over the button table; this one draws just the left edge.
    for (const button& b : buttons) {
        QString text;
        switch (b.key) {
            case 15: text = QString::fromUtf8("А"); break;
            case 14: text = QString::fromUtf8("Б"); break;
            case 13: text = QString::fromUtf8("В"); break;
            // Keys 9 to 12 are labelled 1 to 4, so key 9 shows "1".
            case 9: case 10: case 11: case 12: text = QString::number(b.key - 8); break;
            // Here continue moves on to the next button, skipping the drawing call after the
            // switch.
            default: continue;
        }
        Button(p, b.centre, light_cap, text, kText);
    }

    // Right column: working state, outputs and siren, sensors.
    const int rx = 816;
    GroupFrame(p, QRectF(746, 10, 140, 100));
    Label(p, rx, 16, QString::fromUtf8("РАБОЧЕЕ СОСТОЯНИЕ"), 9);
    GroupFrame(p, QRectF(746, 116, 140, 44));
    GroupFrame(p, QRectF(746, 166, 140, 64));
    Label(p, rx, 171, QString::fromUtf8("ДАТЧИКИ"), 9);

    // Matched to the indicator table by index, so the order must follow that table and
    // indicator_count must not exceed these eight entries.
    const char* const names[] = {"ВЫХОДЫ", "СИРЕНА", "А", "Б", "В", "Г", "КОНТРОЛЛЕР", "ИНТЕРФЕЙС"};
    for (int i = 0; i < indicator_count; ++i) {
        const point c = indicators[i].centre;
        IndicatorSocket(p, c);
        const QString name = QString::fromUtf8(names[i]);
        // The first two names go above their lamps, the next four below.
        if (i < 2) {
            Label(p, c.x, c.y - 22, name, 9);
        } else if (i < 6) {
            Label(p, c.x, c.y + 10, name, 9);
        } else {
            // Two long names side by side.
            Label(p, c.x, c.y + 11, name, 8, true);
        }
    }
    UsbSocket(p, rx + 6, 90);

    // The operator keys.
    const QColor ack_cap(226, 190, 70);
    // Second pass, for the keys the first one skipped. A key with no case in either pass is not
    // drawn.
    for (const button& b : buttons) {
        const point c = b.centre;
        switch (b.key) {
            case 16:
                Button(p, c, ack_cap, QString(), kText);
                // The button's shadow reaches about 21 pixels below the centre (2 + 19), so the
                // caption starts where it ends.
                Label(p, c.x, c.y + 21, QString::fromUtf8("КВИТИР."), 10);
                break;
            case 1:
                Button(p, c, dark_cap, QString(), Qt::white);
                Label(p, c.x, c.y + 21, QString::fromUtf8("МЕНЮ"), 10);
                break;
            case 8:
                Button(p, c, dark_cap, QString(), Qt::white);
                Label(p, c.x, c.y + 21, QString::fromUtf8("ВВОД"), 10);
                break;
            case 2: Button(p, c, dark_cap, QString(), QColor(236, 236, 236), Mark::Left); break;
            case 3: Button(p, c, dark_cap, QString(), QColor(236, 236, 236), Mark::Up); break;
            case 4: Button(p, c, dark_cap, QString(), QColor(236, 236, 236), Mark::Down); break;
            case 6: Button(p, c, dark_cap, QString(), QColor(236, 236, 236), Mark::Right); break;
            default: break;
        }
    }
    // Ends painting before the image is returned, so no painter is still active on it.
    p.end();
    return image;
}

QImage DrawSounderIcon() {
    // The outline follows this size, but the loudspeaker and waves use fixed coordinates for a 16
    // pixel icon; another size needs them redrawn.
    const int n = panel_layout::sounder_icon_size;
    QImage image(n, n, QImage::Format_ARGB32);
    // Clears the undefined pixels and keeps the corners outside the rounded outline transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 40, 0), 1));
    p.setBrush(QColor(255, 204, 0));
    // For a size of 16 the outline runs from 0.5 to 15.5, so a one pixel pen exactly fills the
    // edge pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, n - 1, n - 1), 3, 3);
    // Loudspeaker and two sound waves.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF() << QPointF(3, 6) << QPointF(5.5, 6) << QPointF(9, 3) << QPointF(9, 13)
                              << QPointF(5.5, 10) << QPointF(3, 10));
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree: from -60 degrees over 120 gives a bow open
    // to the left, centred on the loudspeaker's axis.
    p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(6, 2.5, 8.5, 11), -60 * 16, 120 * 16);
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel_art <output folder>\n");
        return 2;
    }
    // Drawing text needs the font database, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it; a value
    // already in the environment is kept. The object must exist before DrawPanel uses fonts.
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString panel_path = folder + "/front_panel.png";
    const QString icon_path = folder + "/sounder.png";
    // The folder must already exist, since save does not create it. If the panel fails the icon is
    // not attempted; if only the icon fails, the new panel picture stays on disk. Either way the
    // exit code is 1, against 2 for wrong arguments.
    if (!DrawPanel().save(panel_path, "PNG") || !DrawSounderIcon().save(icon_path, "PNG")) {
        std::fprintf(stderr, "panel_art: cannot write into %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s and %s\n", qPrintable(panel_path), qPrintable(icon_path));
    return 0;
}
