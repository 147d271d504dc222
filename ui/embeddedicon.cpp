#include "embeddedicon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QtEndian>

namespace {

// The width, the height and the premultiplied ARGB pixels, as 32-bit little-endian words
// (tools/rawpicture). The ratio is the one drawn for, which the icon weighs as it weighs that of
// a "@2x" file.
QPixmap embeddedPixmap(const QString &name, qreal ratio)
{
    const QResource resource(QStringLiteral(":/pictures/") + name);
    const uchar *bytes = resource.data();
    if (!bytes || resource.compressionAlgorithm() != QResource::NoCompression
        || resource.size() < 8)
        return {};
    QImage image(int(qFromLittleEndian<quint32>(bytes)), int(qFromLittleEndian<quint32>(bytes + 4)),
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.sizeInBytes() != resource.size() - 8)
        return {};
    qFromLittleEndian<quint32>(bytes + 8, image.sizeInBytes() / 4, image.bits());
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

} // namespace

QIcon embeddedIcon(const QStringList &names)
{
    const bool scaled = qRound(qApp->devicePixelRatio()) >= 2;
    QIcon icon;
    for (const QString &name : names) {
        icon.addPixmap(embeddedPixmap(name, 1));
        if (scaled)
            icon.addPixmap(embeddedPixmap(name + QStringLiteral("@2x"), 2));
    }
    return icon;
}

QPixmap embeddedPicture(const QString &name, QSize size, qreal ratio)
{
    const bool twice = ratio >= 1.5;
    QPixmap drawn = embeddedPixmap(twice ? name + QStringLiteral("@2x") : name, twice ? 2 : 1);
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (drawn.isNull() || drawn.size() == pixels)
        return drawn;
    QPixmap scaled = drawn.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}
