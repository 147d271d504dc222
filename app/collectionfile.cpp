#include "collectionfile.h"

#include "collectionerror.h"
#include "collectionsource.h"
#include "messagebox.h"
#include "replacefile.h"
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QFile>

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
        if (!terminationRequested())
            ShowMessage(refusalText(reading.file(), e.message()));
        return std::nullopt;
    }
}

int convertCollection(const QString &file, const QString &output, CommandLine::Form form)
{
    QByteArray bytes;
    qsizetype count = 0;
    try {
        const ConvertedCollection collection
            = readCollectionIsolated(readerProgram(), file, terminationNotice());
        bytes = bytesOf(collection, form);
        count = collection.recipes.size();
    } catch (const CollectionError &e) {
        if (terminationRequested())
            endAsRequested();
        sayOnStandardError(refusalText(file, e.message()));
        return 1;
    }
    if (terminationRequested())
        endAsRequested();
    // An existing output changes only on success, and a link there is never followed.
    if (const QString failed = replaceFile(output, bytes); !failed.isEmpty()) {
        sayOnStandardError(QStringLiteral("无法写入“%1”：%2").arg(output, failed));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(QStringLiteral("已转换 %1 条信息").arg(count)));
    return 0;
}
