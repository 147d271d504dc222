// Writes the sample collection's text source; resources/recipes.tsv is its output, committed.
#include "collectiongenerator.h"
#include "collectionsource.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <cstdio>
#include <stdexcept>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the sample recipe collection."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("output"), QStringLiteral("The .tsv file to write."));
    // The option defaults to defaultSiteHost, so parser.value(hostOption) always yields a host,
    // even when --site-host is not given.
    const QCommandLineOption hostOption(QStringLiteral("site-host"),
        QStringLiteral("Host in the signature lines."), QStringLiteral("host"),
        QString::fromLatin1(defaultSiteHost));
    const QCommandLineOption recordsOption(QStringLiteral("records"),
        QStringLiteral("Records to write (for benchmarks)."), QStringLiteral("n"));
    parser.addOption(hostOption);
    parser.addOption(recordsOption);
    parser.process(app);
    // showHelp prints the usage and ends the process with status 2, the same status the --records
    // check returns for a bad argument.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    try {
        QList<Recipe> recipes = generateCollection(parser.value(hostOption));
        if (parser.isSet(recordsOption)) {
            bool ok = false;
            const int records = parser.value(recordsOption).toInt(&ok);
            // toInt fails on text such as "ten" and on values that overflow an int; zero and
            // negatives are refused too, so scaledCollection only ever gets a count of at least 1.
            if (!ok || records < 1) {
                std::fprintf(stderr, "gencollection: --records wants a positive number\n");
                return 2;
            }
            recipes = scaledCollection(recipes, records);
        }
        // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
        // write leaves the previous output file as it was.
        QSaveFile file(parser.positionalArguments().constFirst());
        if (!file.open(QIODevice::WriteOnly) || file.write(formatCollectionSource(recipes)) < 0
            || !file.commit()) {
            std::fprintf(stderr, "gencollection: %s\n", qPrintable(file.errorString()));
            return 1;
        }
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "gencollection: %s\n", e.what());
        return 1;
    }
    return 0;
}
