/*
 * Turns the isolated reader's outcome for a user's collection file into what each caller needs: an
 * optional collection for the starting window, a reading result for the window's own commands, or
 * an exit status and written output for --convert. Every refusal goes through refusalText and is
 * shown in the message box or on standard error.
 */
#include "collectionfile.h"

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

// Source form is rebuilt from the parsed recipes, while database form is the reader's own SQLite
// file read back whole, so a failure to reopen that file is a refusal too.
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
    // Reasons may span lines, and flattening them keeps the refusal to one line: "bad\nheader"
    // becomes "bad header".
    QString oneLine = reason;
    oneLine.replace(u'\n', u' ');
    return QStringLiteral("无法读取“%1”：%2").arg(file, oneLine);
}

std::optional<ConvertedCollection> openCollectionFile(IsolatedReading &reading)
{
    Result<ConvertedCollection> collection = reading.result();
    if (!collection) {
        // Once termination is requested no box is shown, and the caller just gets no collection.
        if (!terminationRequested())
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
    // After a termination request, a refusal ends the program by that signal instead of reporting
    // it, so whoever started it sees the signal, not status 1.
    const auto refused = [&](const QString &reason) {
        if (terminationRequested())
            endAsRequested();
        sayOnStandardError(refusalText(file, reason));
        return 1;
    };
    const Result<ConvertedCollection> collection
        = readCollectionIsolated(readerProgram(), file, terminationNotice());
    if (!collection)
        return refused(collection.error());
    const Result<QByteArray> read = bytesOf(collection.value(), form);
    if (!read)
        return refused(read.error());
    const QByteArray &bytes = read.value();
    const qsizetype count = collection.value().recipes.size();
    // Checked again after the bytes are ready, so that a request arriving during the read leaves
    // the output untouched.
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
