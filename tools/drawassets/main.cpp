// Draws the program's banner, icons and scalable emblem into the directory given as argument,
// with the desktop icons in a hicolor tree under icons/. Run with QT_QPA_PLATFORM=offscreen;
// the output is committed under resources/.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QTransform>

#include <cstdio>

namespace {

// The desktop application id, which names the installed icons.
constexpr char kAppId[] = "example.tanxishuwu.Fangxia";

// One filled (and optionally outlined) shape of the emblem, in design units.
struct Shape
{
    QPainterPath path;
    QBrush fill;
    QColor stroke = Qt::transparent;
    qreal strokeWidth = 0;
};

using Emblem = QList<Shape>;

QFont serifFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({"Noto Serif CJK SC", "Source Han Serif SC", "SimSun", "serif"});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QLinearGradient linear(QPointF from, QPointF to, const QList<QPair<qreal, QColor>> &stops)
{
    QLinearGradient g(from, to);
    for (const auto &[at, colour] : stops)
        g.setColorAt(at, colour);
    return g;
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    p.closeSubpath();
    return p;
}

// The character outline scaled so its ink fills a square of side `side` centred on `centre`;
// working from the ink box rather than the font metrics keeps it optically centred.
QPainterPath glyphPath(const QString &text, const QFont &font, QPointF centre, qreal side)
{
    QPainterPath raw;
    raw.addText(0, 0, font, text);
    const QRectF ink = raw.boundingRect();
    const qreal scale = side / qMax(ink.width(), ink.height());
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(scale, scale);
    t.translate(-ink.center().x(), -ink.center().y());
    QPainterPath fitted = t.map(raw);
    fitted.setFillRule(Qt::WindingFill);
    return fitted;
}

const QColor kClayDark(0x5c, 0x33, 0x16);
const QColor kClayOutline(0x3e, 0x22, 0x0e);
const QColor kPaperRed(0xc4, 0x2e, 0x26);
const QColor kInk(0x1c, 0x14, 0x10);

// A glazed clay wine jar, its mouth bound with indigo cloth, carrying a red paper label with 酒.
// Drawn on a 48-unit grid.
Emblem fullEmblem()
{
    Emblem e;

    QPainterPath body;
    body.moveTo(17, 14.5);
    body.cubicTo(8, 16.5, 4.5, 23, 4.5, 29.5);
    body.cubicTo(4.5, 36.5, 8.5, 41.5, 13.5, 43.5);
    body.lineTo(34.5, 43.5);
    body.cubicTo(39.5, 41.5, 43.5, 36.5, 43.5, 29.5);
    body.cubicTo(43.5, 23, 40, 16.5, 31, 14.5);
    body.closeSubpath();
    e.append({body,
        linear({4.5, 0}, {43.5, 0},
            {{0, QColor(0x6a, 0x3b, 0x19)}, {0.32, QColor(0xc0, 0x80, 0x44)},
                {0.55, QColor(0xa2, 0x64, 0x30)}, {1, kClayDark}}),
        kClayOutline, 1});

    QPainterPath foot;
    foot.addRect(14, 43.5, 20, 2);
    e.append({foot, kClayDark, kClayOutline, 1});

    QPainterPath neck;
    neck.addRect(18, 11, 12, 4);
    e.append({neck, QColor(0x86, 0x4f, 0x25), kClayOutline, 1});

    QPainterPath cloth;
    cloth.moveTo(14, 12.5);
    cloth.cubicTo(13.5, 6.5, 18.5, 3, 24, 3);
    cloth.cubicTo(29.5, 3, 34.5, 6.5, 34, 12.5);
    cloth.lineTo(31.5, 14.5);
    cloth.lineTo(16.5, 14.5);
    cloth.closeSubpath();
    e.append({cloth,
        linear({0, 3}, {0, 14.5}, {{0, QColor(0x5b, 0x93, 0xc4)}, {1, QColor(0x23, 0x4f, 0x7d)}}),
        QColor(0x17, 0x35, 0x56), 1});

    QPainterPath cord;
    cord.addRoundedRect(QRectF(14.5, 10.5, 19, 2.2), 1.1, 1.1);
    e.append({cord, QColor(0xe2, 0xb9, 0x55), QColor(0x8a, 0x66, 0x1c), 0.6});

    const QPointF c(24, 30);
    const qreal r = 13;
    e.append({polygonPath(
                  {{c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}}),
        kPaperRed, QColor(0x86, 0x17, 0x12), 0.8});

    e.append({glyphPath("酒", serifFont(200, QFont::Bold), c, 12.5), kInk});
    return e;
}

// The jar redrawn on a 32-unit grid: squatter, so the label and its character can be larger
// than a plain scale-down of the 48 design would leave them.
Emblem mediumEmblem()
{
    Emblem e;

    QPainterPath body;
    body.moveTo(11.5, 9);
    body.cubicTo(5, 10, 1.5, 14.5, 1.5, 19.5);
    body.cubicTo(1.5, 25, 4.5, 28.5, 8.5, 30);
    body.lineTo(23.5, 30);
    body.cubicTo(27.5, 28.5, 30.5, 25, 30.5, 19.5);
    body.cubicTo(30.5, 14.5, 27, 10, 20.5, 9);
    body.closeSubpath();
    e.append({body,
        linear({1.5, 0}, {30.5, 0},
            {{0, QColor(0x6a, 0x3b, 0x19)}, {0.32, QColor(0xc0, 0x80, 0x44)},
                {0.55, QColor(0xa2, 0x64, 0x30)}, {1, kClayDark}}),
        kClayOutline, 1});

    QPainterPath foot;
    foot.addRect(9.5, 30, 13, 1.5);
    e.append({foot, kClayDark, kClayOutline, 1});

    QPainterPath cloth;
    cloth.moveTo(9.5, 7.5);
    cloth.cubicTo(9, 3.5, 12, 1, 16, 1);
    cloth.cubicTo(20, 1, 23, 3.5, 22.5, 7.5);
    cloth.lineTo(21, 9);
    cloth.lineTo(11, 9);
    cloth.closeSubpath();
    e.append({cloth,
        linear({0, 1}, {0, 9}, {{0, QColor(0x5b, 0x93, 0xc4)}, {1, QColor(0x23, 0x4f, 0x7d)}}),
        QColor(0x17, 0x35, 0x56), 1});

    QPainterPath cord;
    cord.addRect(QRectF(10, 6, 12, 1.5));
    e.append({cord, QColor(0xe2, 0xb9, 0x55)});

    const QPointF c(16, 19.5);
    const qreal r = 9.5;
    e.append({polygonPath(
                  {{c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}}),
        kPaperRed});

    e.append({glyphPath("酒", serifFont(200, QFont::Bold), c, 11), kInk});
    return e;
}

// The same jar reduced to what survives at 16 pixels: no cord detail, no character.
// Drawn on a 16-unit grid, edges on whole or half pixels.
Emblem smallEmblem()
{
    Emblem e;

    // Outlines run along half pixels so the 1-pixel strokes land on whole pixels.
    QPainterPath body;
    body.moveTo(5.5, 5.5);
    body.cubicTo(3, 6, 1.5, 8, 1.5, 10.5);
    body.cubicTo(1.5, 12.5, 2.5, 14, 4, 14.5);
    body.lineTo(12, 14.5);
    body.cubicTo(13.5, 14, 14.5, 12.5, 14.5, 10.5);
    body.cubicTo(14.5, 8, 13, 6, 10.5, 5.5);
    body.closeSubpath();
    e.append({body,
        linear({1.5, 0}, {14.5, 0},
            {{0, QColor(0x6a, 0x3b, 0x19)}, {0.35, QColor(0xc0, 0x80, 0x44)}, {1, kClayDark}}),
        kClayOutline, 1});

    QPainterPath cloth;
    cloth.moveTo(4.5, 5.5);
    cloth.lineTo(4.5, 2.5);
    cloth.lineTo(5.5, 1.5);
    cloth.lineTo(10.5, 1.5);
    cloth.lineTo(11.5, 2.5);
    cloth.lineTo(11.5, 5.5);
    cloth.closeSubpath();
    e.append({cloth, QColor(0x3a, 0x74, 0xab), QColor(0x17, 0x35, 0x56), 1});

    QPainterPath cord;
    cord.addRect(5, 4, 6, 1);
    e.append({cord, QColor(0xe2, 0xb9, 0x55)});

    e.append({polygonPath({{8, 6.5}, {11.5, 10}, {8, 13.5}, {4.5, 10}}), kPaperRed});
    return e;
}

void paintEmblem(QPainter &p, const Emblem &emblem)
{
    for (const Shape &s : emblem) {
        if (s.strokeWidth > 0)
            p.setPen(QPen(s.stroke, s.strokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(s.fill);
        p.drawPath(s.path);
    }
}

QImage renderIcon(const Emblem &emblem, qreal designSize, int px)
{
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(px / designSize, px / designSize);
    paintEmblem(p, emblem);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QString num(qreal v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    return s == "-0" ? "0" : s;
}

QString svgPathData(const QPainterPath &path)
{
    QString d;
    QPointF start;
    // QPainterPath closes a subpath by returning to its start; SVG needs Z to join the corner.
    const auto closeIfReturned = [&](int i) {
        if (i > 0 && QPointF(path.elementAt(i - 1)) == start)
            d += 'Z';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element el = path.elementAt(i);
        const QString xy = num(el.x) + ' ' + num(el.y);
        switch (el.type) {
        case QPainterPath::MoveToElement:
            closeIfReturned(i);
            start = el;
            d += 'M' + xy;
            break;
        case QPainterPath::LineToElement: d += 'L' + xy; break;
        case QPainterPath::CurveToElement: d += 'C' + xy; break;
        case QPainterPath::CurveToDataElement: d += ' ' + xy; break;
        }
    }
    closeIfReturned(path.elementCount());
    return d;
}

QString svgColour(const QColor &c)
{
    QString s = c.name(QColor::HexRgb);
    if (c.alpha() != 255)
        s += QStringLiteral("\" fill-opacity=\"%1").arg(num(c.alphaF()));
    return s;
}

QString svgText(const Emblem &emblem, int designSize)
{
    QString defs;
    QString body;
    int gradients = 0;
    for (const Shape &s : emblem) {
        QString fill;
        if (const QGradient *g = s.fill.gradient(); g && g->type() == QGradient::LinearGradient) {
            const auto *lg = static_cast<const QLinearGradient *>(g);
            const QString id = QStringLiteral("g%1").arg(++gradients);
            defs += QStringLiteral("    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                                   "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n")
                        .arg(id, num(lg->start().x()), num(lg->start().y()),
                            num(lg->finalStop().x()), num(lg->finalStop().y()));
            for (const auto &[at, colour] : lg->stops())
                defs += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"/>\n")
                            .arg(num(at), colour.name(QColor::HexRgb));
            defs += "    </linearGradient>\n";
            fill = "url(#" + id + ")";
        } else {
            fill = svgColour(s.fill.color());
        }
        QString attrs = "fill=\"" + fill + "\"";
        if (s.path.fillRule() == Qt::OddEvenFill)
            attrs += " fill-rule=\"evenodd\"";
        if (s.strokeWidth > 0)
            attrs += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"miter\"")
                         .arg(s.stroke.name(QColor::HexRgb), num(s.strokeWidth));
        body += "  <path " + attrs + " d=\"" + svgPathData(s.path) + "\"/>\n";
    }
    const QString size = QString::number(designSize);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
        + size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + ' ' + size
        + "\">\n"
          "  <title>蘅芜方匣</title>\n"
          "  <defs>\n"
        + defs + "  </defs>\n" + body + "</svg>\n";
}

// A pointed leaf from `base` along `angle` degrees (0 = right, clockwise on screen).
QPainterPath leaf(QPointF base, qreal angle, qreal length, qreal width)
{
    QPainterPath p;
    p.moveTo(0, 0);
    p.cubicTo(length * 0.25, -width * 0.6, length * 0.65, -width * 0.55, length, 0);
    p.cubicTo(length * 0.7, width * 0.45, length * 0.3, width * 0.5, 0, 0);
    p.closeSubpath();
    QTransform t;
    t.translate(base.x(), base.y());
    t.rotate(angle);
    return t.map(p);
}

void drawLeaf(QPainter &p, QPointF base, qreal angle, qreal length, qreal width, const QColor &c)
{
    const QPainterPath shape = leaf(base, angle, length, width);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(shape);
    QTransform t;
    t.translate(base.x(), base.y());
    t.rotate(angle);
    p.setPen(QPen(c.darker(135), 0.8));
    p.drawLine(t.map(QLineF(length * 0.08, 0, length * 0.85, 0)));
}

// An herb sprig: a curved stem with leaves alternating along it.
void drawSprig(
    QPainter &p, const QPainterPath &stem, int leaves, qreal length, qreal width, const QColor &c)
{
    p.setPen(QPen(c.darker(150), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);
    for (int i = 0; i < leaves; ++i) {
        const qreal at = 0.25 + 0.75 * i / qMax(1, leaves - 1);
        const QPointF base = stem.pointAtPercent(qMin(at, 0.999));
        const qreal along = -stem.angleAtPercent(qMin(at, 0.999));
        const qreal side = (i % 2 == 0) ? -42 : 42;
        const qreal scale = 1.0 - 0.35 * at;
        drawLeaf(
            p, base, along + side, length * scale, width * scale, i % 2 == 0 ? c : c.lighter(112));
    }
    const QPointF tip = stem.pointAtPercent(1);
    drawLeaf(p, tip, -stem.angleAtPercent(1), length * 0.6, width * 0.6, c.lighter(108));
}

void drawSpacedText(
    QPainter &p, QPointF baseline, const QString &text, const QFont &font, qreal spacing)
{
    QFont f = font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    p.setFont(f);
    p.drawText(baseline, text);
}

qreal spacedWidth(const QString &text, const QFont &font, qreal spacing)
{
    QFont f = font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return QFontMetricsF(f).horizontalAdvance(text);
}

// The banner at `scale` device pixels to the design's pixel, drawn in design units throughout.
QImage renderBanner(int scale)
{
    const int w = 665;
    const int h = 130;
    const QRect frame(0, 0, w, h);
    QImage img(frame.size() * scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.fillRect(frame,
        linear({0, 0}, {0, h},
            {{0, QColor(0xf5, 0xfa, 0xfe)}, {0.6, QColor(0xe2, 0xf0, 0xfa)},
                {1, QColor(0xc9, 0xe3, 0xf5)}}));

    // A pale sun behind the hills keeps the right half from looking empty.
    QRadialGradient glow(QPointF(560, 38), 70);
    glow.setColorAt(0, QColor(255, 255, 255, 220));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(frame, glow);

    // Ink-wash hills, two layers, fading to the left so they never fight the title.
    const auto hills = [&](std::initializer_list<QPointF> ridge, const QColor &c) {
        QPainterPath path;
        auto it = ridge.begin();
        path.moveTo(*it++);
        while (it != ridge.end()) {
            const QPointF c1 = *it++;
            const QPointF c2 = *it++;
            const QPointF to = *it++;
            path.cubicTo(c1, c2, to);
        }
        path.lineTo(w, h);
        path.lineTo(path.elementAt(0).x, h);
        path.closeSubpath();
        QColor clear = c;
        clear.setAlpha(0);
        p.setPen(Qt::NoPen);
        p.setBrush(linear({390, 0}, {520, 0}, {{0, clear}, {1, c}}));
        p.drawPath(path);
    };
    hills({{380, 112}, {430, 100}, {455, 70}, {490, 62}, {520, 56}, {535, 80}, {565, 78}, {595, 76},
              {610, 48}, {640, 46}, {655, 45}, {662, 58}, {665, 62}},
        QColor(0x8f, 0xb4, 0xd0, 110));
    hills({{400, 122}, {450, 112}, {480, 92}, {515, 90}, {545, 88}, {560, 104}, {590, 100},
              {615, 96}, {630, 84}, {665, 86}},
        QColor(0x6b, 0x98, 0xbb, 120));

    // Herbs growing behind the jar.
    QPainterPath stemA;
    stemA.moveTo(104, 126);
    stemA.cubicTo(112, 100, 118, 74, 132, 40);
    drawSprig(p, stemA, 5, 22, 11, QColor(0x5e, 0x8c, 0x4a));
    QPainterPath stemB;
    stemB.moveTo(30, 126);
    stemB.cubicTo(22, 104, 14, 86, 8, 62);
    drawSprig(p, stemB, 4, 18, 10, QColor(0x6b, 0x98, 0x55));

    // The emblem, large, standing on the bottom edge.
    p.save();
    const qreal jar = 118;
    p.translate(14, h - jar - 3);
    p.scale(jar / 48, jar / 48);
    paintEmblem(p, fullEmblem());
    p.restore();

    const qreal left = 152;
    const QFont title = serifFont(54, QFont::Bold);
    const qreal titleSpacing = 8;
    const QPointF titleBase(left, 72);
    // A soft paper-white halo lifts the ink off the gradient.
    p.setPen(QColor(255, 255, 255, 200));
    drawSpacedText(p, titleBase + QPointF(1.2, 1.2), "蘅芜方匣", title, titleSpacing);
    p.setPen(QColor(0x1b, 0x36, 0x50));
    drawSpacedText(p, titleBase, "蘅芜方匣", title, titleSpacing);
    const qreal titleWidth = spacedWidth("蘅芜方匣", title, titleSpacing) - titleSpacing;

    // Seal with the maker's name, 2×2, read top-to-bottom from the right.
    const QRectF seal(left + titleWidth + 14, 30, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaperRed);
    p.drawRoundedRect(seal, 3, 3);
    p.setPen(QPen(QColor(255, 244, 232), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(seal.adjusted(2.5, 2.5, -2.5, -2.5), 1.5, 1.5);
    const QString sealChars = "檀溪书屋";
    const qreal cell = (seal.width() - 7) / 2;
    const QFont sealFont = serifFont(26, QFont::Bold);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 232));
    for (int i = 0; i < 4; ++i) {
        const int col = 1 - i / 2;
        const int row = i % 2;
        const QPointF centre(
            seal.left() + 3.5 + cell * (col + 0.5), seal.top() + 3.5 + cell * (row + 0.5));
        p.drawPath(glyphPath(sealChars.mid(i, 1), sealFont, centre, cell - 2.2));
    }

    // Rule between title and maker, brushed thin at both ends.
    p.setPen(Qt::NoPen);
    p.setBrush(linear({left, 0}, {left + titleWidth + 50, 0},
        {{0, QColor(0x1b, 0x36, 0x50, 160)}, {0.7, QColor(0x1b, 0x36, 0x50, 90)},
            {1, QColor(0x1b, 0x36, 0x50, 0)}}));
    QPainterPath rule;
    rule.moveTo(left, 86);
    rule.cubicTo(left + 60, 84.6, left + titleWidth, 84.8, left + titleWidth + 50, 86);
    rule.cubicTo(left + titleWidth, 86.6, left + 60, 86.8, left, 86);
    p.drawPath(rule);

    p.setPen(QColor(0x2e, 0x4e, 0x69));
    drawSpacedText(p, {left + 1, 111}, "檀溪书屋", serifFont(19, QFont::Normal), 5);

    QFont web = serifFont(14, QFont::Normal);
    web.setFamilies({"DejaVu Serif", "Noto Serif CJK SC", "serif"});
    const QString site = "www.tanxishuwu.example";
    p.setFont(web);
    const qreal siteWidth = QFontMetricsF(web).horizontalAdvance(site);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(QPointF(w - 16 - siteWidth + 1, 117 + 1), site);
    p.setPen(QColor(0x17, 0x3d, 0x5e));
    p.drawText(QPointF(w - 16 - siteWidth, 117), site);

    // A hairline frame, as on a mounted scroll.
    p.setPen(QPen(QColor(0x7f, 0xae, 0xd0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    p.end();
    return img;
}

// The 1x banner keeps the pixels it first shipped with, as a JPEG of quality 90 decoded by
// Qt, so that the window at 100 % is unchanged to the pixel now that it ships as a PNG.
QImage asFirstShipped(const QImage &img)
{
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    img.save(&jpeg, "JPG", 90);
    return QImage::fromData(jpeg.data(), "JPG");
}

// Level 9 compression: the pictures are committed and embedded in the program.
bool save(const QImage &img, const QString &path)
{
    if (img.save(path, "PNG", 0))
        return true;
    std::fprintf(stderr, "drawassets: cannot write %s\n", qPrintable(path));
    return false;
}

bool saveText(const QByteArray &text, const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size())
        return true;
    std::fprintf(stderr, "drawassets: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawassets OUTPUT-DIRECTORY\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "drawassets: cannot create %s\n", argv[1]);
        return 1;
    }

    const QFontInfo used(serifFont(20, QFont::Bold));
    if (used.family() != "Noto Serif CJK SC")
        std::fprintf(stderr, "drawassets: Noto Serif CJK SC not found, using %s\n",
            qPrintable(used.family()));

    const Emblem full = fullEmblem();
    const Emblem medium = mediumEmblem();
    const Emblem small = smallEmblem();
    // Each picture the window shows also at twice its size, named as QIcon looks for it on a
    // screen scaled to 200 %; the 2x icons are the same designs with twice the pixels.
    bool ok = save(asFirstShipped(renderBanner(1)), out.filePath("banner.png"));
    ok &= save(renderBanner(2), out.filePath("banner@2x.png"));
    for (const int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        ok &= save(renderIcon(full, 48, 48 * scale), out.filePath("form-icon-48" + suffix));
        const QImage icon32 = renderIcon(medium, 32, 32 * scale);
        ok &= save(icon32, out.filePath("form-icon-32" + suffix));
        ok &= save(icon32, out.filePath("app-icon-32" + suffix));
        ok &= save(renderIcon(small, 16, 16 * scale), out.filePath("app-icon-16" + suffix));
    }

    const QByteArray svg = svgText(full, 48).toUtf8();

    // Each size takes the design drawn nearest to it: the 16 grid keeps its shapes legible up
    // to 24, where the label's character would be a smudge.
    const QString apps = QStringLiteral("icons/hicolor/%1/apps/");
    const QString iconName = QString::fromLatin1(kAppId);
    for (const int px : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = out.filePath(apps.arg(QStringLiteral("%1x%1").arg(px)));
        QImage img;
        if (px < 32)
            img = renderIcon(small, 16, px);
        else if (px == 32)
            img = renderIcon(medium, 32, px);
        else
            img = renderIcon(full, 48, px);
        ok &= QDir().mkpath(dir) && save(img, dir + iconName + ".png");
    }
    const QString scalable = out.filePath(apps.arg("scalable"));
    ok &= QDir().mkpath(scalable) && saveText(svg, scalable + iconName + ".svg");
    return ok ? 0 : 1;
}
