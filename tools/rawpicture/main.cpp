// Build step: turns a picture into the pixels the window shows, so that showing it at start-up
// decodes nothing and loads no image plugin. The output is the width and the height, then every
// pixel as premultiplied ARGB, all as 32-bit little-endian words (ui/embeddedicon.cpp reads it).
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rawpicture PICTURE OUTPUT\n");
        return 2;
    }
    const QImage picture
        = QImage(QFile::decodeName(argv[1])).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        std::fprintf(stderr, "rawpicture: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray bytes((2 + qsizetype(picture.width()) * picture.height()) * 4, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(bytes.data());
    words[0] = qToLittleEndian(quint32(picture.width()));
    words[1] = qToLittleEndian(quint32(picture.height()));
    qToLittleEndian<quint32>(
        picture.constBits(), qsizetype(picture.width()) * picture.height(), words + 2);
    QFile output(QFile::decodeName(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "rawpicture: %s\n", qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
