// Build step: turns the collection's text source into the SQLite file that is embedded.
#include "collectiondatabase.h"
#include "collectionerror.h"
#include "collectionsource.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Takes exactly a source path and an output path; exit status 2 marks a usage error, 1 a file
    // or collection failure.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: buildcollection SOURCE.tsv OUTPUT.sqlite\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "buildcollection: %s\n", qPrintable(source.errorString()));
        return 1;
    }
    try {
        // The source is read whole and parsed before the database call runs, so a parse error
        // means createCollectionDatabase is never reached and no output is written.
        createCollectionDatabase(args[2], parseCollectionSource(source.readAll()));
    } catch (const CollectionError &e) {
        std::fprintf(stderr, "buildcollection: %s\n", e.what());
        return 1;
    }
    return 0;
}
