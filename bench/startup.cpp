// The program as app/main.cpp starts it, reporting once its window shows the listing; with a
// FILE argument on that file's collection, read through the program's reading mode.
//   startup [FILE]
#include "startup.h"
#include "application.h"
#include "collectionfile.h"
#include "collectionswap.h"
#include "shownprobe.h"
#include "tform1.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>

#include <cstdio>

int main(int argc, char *argv[])
{
    useBenchCollection();
    Application app(argc, argv);
    failOnMessageBox();
    prepareApplication();

    std::optional<ConvertedCollection> collection;
    if (argc > 1) {
        collection = openCollectionFile(QStringLiteral(BENCH_PROGRAM), QFile::decodeName(argv[1]));
        if (!collection)
            return 1;
    }
    TForm1 form(collection ? collection->databaseFile : QString());
    collection.reset();
    form.show();
    whenShown(form, [&form] {
        const auto *status = form.findChild<QLabel *>(QStringLiteral("StatusPanel0"));
        const auto *grid = form.findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"));
        if (!status || status->text().isEmpty() || !grid || grid->model()->rowCount() == 0) {
            std::fprintf(stderr, "the window shows no listing\n");
            QCoreApplication::exit(1);
            return;
        }
        reportStarted();
    });
    return Application::exec();
}
