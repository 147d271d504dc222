#include "collectionfile.h"

#include "collectionerror.h"
#include "collectionsource.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

void sayOnStandardError(const QString &line)
{
    std::fprintf(stderr, "fangxia: %s\n", qUtf8Printable(line));
}

QByteArray bytesOf(const ConvertedCollection &collection, CommandLine::Form form)
{
    if (form == CommandLine::Form::Source)
        return formatCollectionSource(collection.recipes);
    QFile database(collection.databaseFile);
    if (!database.open(QIODevice::ReadOnly))
        throw CollectionError(QStringLiteral("转换结果无法读回（%1）").arg(database.errorString()));
    return database.readAll();
}

} // namespace

QString refusalText(const QString &file, const QString &reason)
{
    QString oneLine = reason;
    oneLine.replace(u'\n', u' ');
    return QStringLiteral("无法读取“%1”：%2").arg(file, oneLine);
}

std::optional<ConvertedCollection> openCollectionFile(IsolatedReading &reading)
{
    try {
        return reading.result();
    } catch (const CollectionError &e) {
        ShowMessage(refusalText(reading.file(), e.message()));
        return std::nullopt;
    }
}

TForm1::CollectionReading readCollectionForWindow(const QString &file)
{
    try {
        ConvertedCollection collection = readCollectionIsolated(readerProgram(), file);
        return {std::move(collection.directory), collection.databaseFile, {}};
    } catch (const CollectionError &e) {
        return {nullptr, {}, refusalText(file, e.message())};
    }
}

int convertCollection(const QString &file, const QString &output, CommandLine::Form form)
{
    QByteArray bytes;
    qsizetype count = 0;
    try {
        const ConvertedCollection collection = readCollectionIsolated(readerProgram(), file);
        bytes = bytesOf(collection, form);
        count = collection.recipes.size();
    } catch (const CollectionError &e) {
        sayOnStandardError(refusalText(file, e.message()));
        return 1;
    }
    // Written beside it and renamed into place: an existing output changes only on success.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        sayOnStandardError(QStringLiteral("无法写入“%1”：%2").arg(output, out.errorString()));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(QStringLiteral("已转换 %1 条信息").arg(count)));
    return 0;
}
