#include "collectionfile.h"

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

Result<QByteArray> bytesOf(const ConvertedCollection &collection, CommandLine::Form form)
{
    if (form == CommandLine::Form::Source)
        return formatCollectionSource(collection.recipes);
    QFile database(collection.databaseFile);
    if (!database.open(QIODevice::ReadOnly))
        return Failure {QStringLiteral("转换结果无法读回（%1）").arg(database.errorString())};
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
    Result<ConvertedCollection> collection = reading.result();
    if (!collection) {
        ShowMessage(refusalText(reading.file(), collection.error()));
        return std::nullopt;
    }
    return std::move(collection.value());
}

TForm1::CollectionReading readCollectionForWindow(const QString &file)
{
    Result<ConvertedCollection> collection = readCollectionIsolated(readerProgram(), file);
    if (!collection)
        return {nullptr, {}, refusalText(file, collection.error())};
    return {std::move(collection.value().directory), collection.value().databaseFile, {}};
}

int convertCollection(const QString &file, const QString &output, CommandLine::Form form)
{
    const auto refused = [&](const QString &reason) {
        sayOnStandardError(refusalText(file, reason));
        return 1;
    };
    const Result<ConvertedCollection> collection = readCollectionIsolated(readerProgram(), file);
    if (!collection)
        return refused(collection.error());
    const Result<QByteArray> read = bytesOf(collection.value(), form);
    if (!read)
        return refused(read.error());
    const QByteArray &bytes = read.value();
    const qsizetype count = collection.value().recipes.size();
    // Written beside it and renamed into place: an existing output changes only on success.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        sayOnStandardError(QStringLiteral("无法写入“%1”：%2").arg(output, out.errorString()));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(QStringLiteral("已转换 %1 条信息").arg(count)));
    return 0;
}
