/*
 * Lays a recipe out on any paged device. printRecipe builds the fonts, then PageWriter draws each
 * text line from the top down, carrying its vertical offset across paragraphs and starting pages
 * as needed. recipePageLayout supplies the paper that callers set on the device before painting.
 * recipePdf runs the same layout into a QPdfWriter over an in-memory buffer.
 */
#include "recipeprint.h"

#include "textlayerfont.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

namespace {

constexpr qreal kMarginMillimetres = 20;
// 小四 and 三号, the usual sizes of Chinese body text and headings on paper.
constexpr qreal kBodyPoints = 12;
constexpr qreal kHeadingPoints = 16;

// Lays the paragraphs out line by line, from the top of the current page, and starts a new page
// where a line would not fit.
class PageWriter
{
public:
    PageWriter(QPagedPaintDevice *device, QPainter *painter)
        : m_device(device)
        , m_painter(painter)
    {
    }

    // Each wrapped line is placed at the layout's origin and drawn at the running offset m_y, so
    // wrapping and page breaks are handled here rather than by the layout.
    void paragraph(const QString &text, const QFont &font)
    {
        QTextLayout layout(text, font, m_device);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_device->width());
            // The m_y > 0 test draws a line taller than the page on a fresh page instead of
            // starting page after page. For example, with height 1000 and m_y at 980, a 30-unit
            // line reaches 1010 and starts a new page.
            if (m_y > 0 && m_y + line.height() > m_device->height()) {
                m_device->newPage();
                m_y = 0;
            }
            line.setPosition(QPointF(0, 0));
            line.draw(m_painter, QPointF(0, m_y));
            m_y += line.height();
        }
        layout.endLayout();
    }

    void skip(qreal height) { m_y += height; }

private:
    QPagedPaintDevice *m_device;
    QPainter *m_painter;
    qreal m_y = 0;
};

} // namespace

QPageLayout recipePageLayout()
{
    const QPageSize paper(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
            ? QPageSize::Letter
            : QPageSize::A4);
    const QMarginsF margins(
        kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres);
    return QPageLayout(paper, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

bool printRecipe(QPagedPaintDevice *device, const QString &title, const QString &text)
{
    QFont song = QGuiApplication::font();
    song.setPointSizeF(kBodyPoints);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    // Built from the title and text together, so the rebuilt face maps every character drawn. It
    // lives until after painter.end, so its registered face exists for the whole painting.
    const TextLayerFont layer(song, title + text);
    QFont heading = layer.font();
    heading.setPointSizeF(kHeadingPoints);

    QPainter painter;
    if (!painter.begin(device))
        return false;
    PageWriter page(device, &painter);
    if (!title.isEmpty()) {
        page.paragraph(title, heading);
        // One body line's height of space separates the heading from the text.
        page.skip(QFontMetricsF(layer.font(), device).height());
    }
    for (const QString &line : lines)
        page.paragraph(line, layer.font());
    return painter.end();
}

QByteArray recipePdf(const QString &title, const QString &text)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setPageLayout(recipePageLayout());
        if (!printRecipe(&writer, title, text))
            return {};
    }
    return buffer.data();
}
