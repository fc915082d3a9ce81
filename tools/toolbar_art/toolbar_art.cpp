// Draws the main window's toolbar images and the program icon:
//   toolbar_art <output folder>
// writes there
//   toolbar_normal.png    17 images of 16 x 16 side by side, magenta background
//   toolbar_disabled.png  the same images greyed, for disabled buttons
//   program_icon_16.png, program_icon_32.png  the program's icon (alpha)
// The images follow the toolbar's buttons in order: open, save, context keys
// 1-4, program keys А Б В, up, down, left, right, enter, menu, acknowledge,
// help.
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Side of one toolbar image in pixels. It is also the step between images in the strips, so image
// i starts at x = 16 * i.
constexpr int kSize = 16;
const QColor kMagenta(255, 0, 255);
// What an edge pixel is blended against: a light toolbar.
const QColor kBackdrop(236, 236, 236);
const QColor kOutline(70, 72, 78);
const QColor kInk(30, 32, 38);

using draw_fn = std::function<void(QPainter&)>;

// The size is set in pixels rather than points, so a glyph takes the same share of the 16-pixel
// image whatever the resolution of the screen. Full hinting pulls the strokes onto the pixel grid,
// which keeps text this small readable.
QFont Font(int pixels) {
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// A controller key: a rounded cap with a light top.
void KeyCap(QPainter& p, const QColor& top, const QColor& bottom, bool round) {
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    // A pen one unit wide centred on 1.5 covers exactly pixel 1, and centred on 14.5 exactly pixel
    // 14. The half coordinates below therefore give a sharp outline with one free pixel around it;
    // whole coordinates would spread the line over two half-covered pixels.
    p.setPen(QPen(kOutline, 1));
    if (round) {
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    } else {
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    }
}

void Label(QPainter& p, const QString& text, int pixels, const QColor& ink) {
    p.setFont(Font(pixels));
    p.setPen(ink);
    // The rectangle is one pixel taller than the image, which puts the centre of the text at y =
    // 8.5 instead of 8, half a pixel lower.
    p.drawText(QRectF(0, 0, kSize, kSize + 1), Qt::AlignCenter, text);
}

void ContextKey(QPainter& p, const QString& digit) {
    KeyCap(p, QColor(250, 250, 248), QColor(176, 178, 184), false);
    Label(p, digit, 10, kInk);
}

void ProgramKey(QPainter& p, const QString& letter) {
    KeyCap(p, QColor(150, 196, 255), QColor(36, 92, 178), false);
    Label(p, letter, 10, Qt::white);
}

// An arrow key: a round cap with a triangle pointing at angle degrees
// (0 up, 90 right, ...).
void ArrowKey(QPainter& p, qreal angle) {
    KeyCap(p, QColor(250, 250, 248), QColor(176, 178, 184), true);
    p.save();
    // The origin moves to the centre of the cap before the rotation, so the triangle turns about
    // that point. With y growing downwards a positive angle turns clockwise: at 90 the tip (0,
    // -4.5) lands at (4.5, 0) and points right.
    p.translate(8, 8);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(0, -4.5), QPointF(4.2, 2.5), QPointF(-4.2, 2.5)}));
    p.restore();
}

void Open(QPainter& p) {
    p.setPen(QPen(QColor(140, 100, 20), 1));
    p.setBrush(QColor(236, 190, 80));
    // The back of the folder with its tab.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6.5, 3.5);
    back.lineTo(7.5, 5.5);
    back.lineTo(13.5, 5.5);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The open flap in front.
    p.setBrush(QColor(252, 222, 130));
    // The flap shares the corner (1.5, 13.5) and the bottom edge with the back, and its top right
    // corner reaches past the back to x = 15, which gives the look of an open folder.
    p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.0, 7.5), QPointF(12.5, 13.5), QPointF(1.5, 13.5)}));
}

void Save(QPainter& p) {
    p.setPen(QPen(QColor(20, 40, 90), 1));
    p.setBrush(QColor(52, 92, 170));
    QPainterPath disk;
    disk.moveTo(1.5, 1.5);
    disk.lineTo(12.5, 1.5);
    disk.lineTo(14.5, 3.5);
    disk.lineTo(14.5, 14.5);
    disk.lineTo(1.5, 14.5);
    disk.closeSubpath();
    p.drawPath(disk);
    // The label and the shutter.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 240));
    p.drawRect(QRectF(4, 2, 7, 5));
    p.setBrush(QColor(190, 196, 206));
    p.drawRect(QRectF(4, 10, 8, 4));
    p.setBrush(QColor(52, 92, 170));
    p.drawRect(QRectF(9, 10.8, 1.6, 2.4));
}

void Enter(QPainter& p) {
    KeyCap(p, QColor(200, 240, 200), QColor(60, 150, 70), false);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(11.5, 4.5);
    hook.lineTo(11.5, 9.0);
    hook.lineTo(5.5, 9.0);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(3.2, 9.0), QPointF(6.8, 6.0), QPointF(6.8, 12.0)}));
}

void Menu(QPainter& p) {
    KeyCap(p, QColor(250, 250, 248), QColor(176, 178, 184), false);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Bars two pixels high at a step of three leave a gap of one pixel between them: rows 4-5, 7-8
    // and 10-11.
    for (int y : {4, 7, 10}) p.drawRect(QRectF(4, y, 8, 2));
}

void Acknowledge(QPainter& p) {
    KeyCap(p, QColor(236, 110, 90), QColor(160, 24, 16), false);
    // A bell.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath bell;
    // The outline runs from the crown down the left side, along the rim and up the right side. The
    // points mirror each other about x = 8 (4.5 and 11.5, 3.5 and 12.5), so a change on one side
    // needs its counterpart on the other.
    bell.moveTo(8, 3);
    bell.cubicTo(4.5, 3, 4.5, 6, 4.5, 8);
    bell.lineTo(3.5, 11);
    bell.lineTo(12.5, 11);
    bell.lineTo(11.5, 8);
    bell.cubicTo(11.5, 6, 11.5, 3, 8, 3);
    p.drawPath(bell);
    p.drawEllipse(QRectF(6.6, 11, 2.8, 2.4));
}

void Help(QPainter& p) {
    p.setPen(QPen(QColor(20, 60, 130), 1));
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, QColor(120, 176, 250));
    g.setColorAt(1, QColor(30, 86, 180));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    Label(p, QStringLiteral("?"), 11, Qt::white);
}

// Antialiased drawing on transparency, then every pixel either opaque
// (its colour blended against a light toolbar) or the magenta background,
// which the program makes transparent.
QImage Render(const draw_fn& draw) {
    QImage art(kSize, kSize, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read below. It is new for each image, so a drawing function must set its
        // own pen and brush and inherits nothing from the image before.
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        draw(p);
    }
    QImage out(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QColor c = art.pixelColor(x, y);
            // Pixels covered less than about 38 percent (96 of 255) become background. A higher
            // limit would thin the shapes, a lower one would leave a pale fringe around them.
            if (c.alpha() < 96) {
                out.setPixelColor(x, y, kMagenta);
                continue;
            }
            const double a = c.alphaF();
            // The usual mix of colour and backdrop by alpha, with 0.5 added so that the cast to
            // int rounds instead of cutting off. Black at alpha 128 has a = 0.502, so red becomes
            // 0 + 236 * 0.498 + 0.5 = 118.
            out.setPixelColor(x, y,
                              QColor(int(c.red() * a + kBackdrop.red() * (1 - a) + 0.5),
                                     int(c.green() * a + kBackdrop.green() * (1 - a) + 0.5),
                                     int(c.blue() * a + kBackdrop.blue() * (1 - a) + 0.5)));
        }
    }
    return out;
}

// The disabled look: the shape in flat light greys, darker where the
// picture is darker.
QImage Grey(const QImage& normal) {
    QImage out = normal.copy();
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = out.pixelColor(x, y);
            // The background must stay exactly magenta, since that colour marks the transparent
            // pixels. The comparison works because Render writes either this exact colour or an
            // opaque blend.
            if (c == kMagenta) continue;
            const int luma = (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
            // The weights above add up to 1000, so luma stays within 0 to 255 and the grey within
            // 136 to 232. The ink colour (30, 32, 38) has luma 32 and becomes 136 + 12 = 148,
            // while white becomes 232.
            const int g = 136 + luma * 96 / 255;
            out.setPixelColor(x, y, QColor(g, g, g));
        }
    }
    return out;
}

// The program icon: the controller's front with its screen, keys and
// indicators, drawn on a 32-unit grid.
QImage ProgramIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, true);
    // From here on coordinates are in units of a 32 x 32 grid whatever the size. In the 16-pixel
    // icon one unit is half a pixel, so fine details there depend on antialiasing.
    p.scale(size / 32.0, size / 32.0);
    QLinearGradient body(0, 2, 0, 30);
    body.setColorAt(0, QColor(232, 232, 228));
    body.setColorAt(1, QColor(170, 170, 166));
    p.setBrush(body);
    p.setPen(QPen(QColor(60, 62, 68), 1.2));
    p.drawRoundedRect(QRectF(1, 4, 30, 24), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(36, 38, 46));
    p.drawRect(QRectF(6, 7, 18, 15));
    p.setBrush(QColor(20, 60, 120));
    p.drawRect(QRectF(7.5, 8.5, 15, 12));
    p.setBrush(QColor(120, 230, 140));
    p.drawRect(QRectF(9, 11, 6, 2));
    p.setBrush(QColor(250, 210, 80));
    p.drawRect(QRectF(9, 15, 10, 2));
    p.setBrush(QColor(110, 110, 116));
    for (int y : {9, 14, 19}) p.drawEllipse(QRectF(2.3, y, 2.6, 2.6));
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QRectF(26, 8, 3, 3));
    p.setBrush(QColor(230, 40, 30));
    p.drawEllipse(QRectF(26, 13, 3, 3));
    p.setBrush(QColor(110, 110, 116));
    p.drawEllipse(QRectF(25.5, 19, 4, 4));
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: toolbar_art <output folder>\n");
        return 2;
    }
    // The platform plugin is chosen while QGuiApplication is constructed, so the variable has to
    // be set before it. Offscreen lets the tool run without a display; a value already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    // The position in this list is the position in both strips, so an entry added, removed or
    // moved shifts the images after it. The arrows follow the button order up, down, left, right,
    // hence the angles 0, 180, 270, 90.
    const std::vector<draw_fn> images = {
        Open,
        Save,
        [](QPainter& p) { ContextKey(p, QStringLiteral("1")); },
        [](QPainter& p) { ContextKey(p, QStringLiteral("2")); },
        [](QPainter& p) { ContextKey(p, QStringLiteral("3")); },
        [](QPainter& p) { ContextKey(p, QStringLiteral("4")); },
        [](QPainter& p) { ProgramKey(p, QString::fromUtf8("А")); },
        [](QPainter& p) { ProgramKey(p, QString::fromUtf8("Б")); },
        [](QPainter& p) { ProgramKey(p, QString::fromUtf8("В")); },
        [](QPainter& p) { ArrowKey(p, 0); },
        [](QPainter& p) { ArrowKey(p, 180); },
        [](QPainter& p) { ArrowKey(p, 270); },
        [](QPainter& p) { ArrowKey(p, 90); },
        Enter,
        Menu,
        Acknowledge,
        Help,
    };
    const int count = static_cast<int>(images.size());
    // The strips need no fill beforehand: the images are opaque and 16 pixels wide at a step of
    // 16, so together they cover the whole area, 17 * 16 = 272 pixels wide.
    QImage normal(kSize * count, kSize, QImage::Format_RGB32);
    QImage disabled(kSize * count, kSize, QImage::Format_RGB32);
    {
        QPainter n(&normal);
        QPainter d(&disabled);
        for (int i = 0; i < count; ++i) {
            const QImage image = Render(images[i]);
            n.drawImage(i * kSize, 0, image);
            d.drawImage(i * kSize, 0, Grey(image));
        }
    }
    // The chain stops at the first file that cannot be saved. Files written before it stay in the
    // folder, and the exit code is 1.
    const bool ok = normal.save(folder + "/toolbar_normal.png", "PNG") &&
                    disabled.save(folder + "/toolbar_disabled.png", "PNG") &&
                    ProgramIcon(16).save(folder + "/program_icon_16.png", "PNG") &&
                    ProgramIcon(32).save(folder + "/program_icon_32.png", "PNG");
    if (!ok) {
        std::fprintf(stderr, "toolbar_art: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
