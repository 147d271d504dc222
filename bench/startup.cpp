// The program as app/main.cpp starts it, reporting once its window shows the listing; with a
// FILE argument on that file's collection, read by the reader program.
//   startup [FILE]
#include "application.h"
#include "collectionswap.h"
#include "isolatedreading.h"
#include "shownprobe.h"
#include "tform1.h"
#include "window.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>

#include <cstdio>
#include <optional>

int main(int argc, char *argv[])
{
    useBenchCollection();
    Application app(argc, argv);
    std::optional<IsolatedReading> reading;
    if (argc > 1)
        reading.emplace(QStringLiteral(BENCH_READER), QFile::decodeName(argv[1]));
    failOnMessageBox();
    return runWindow(reading ? &*reading : nullptr, [](TForm1 &form) {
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
    });
}
