// The program as app/main.cpp starts it, reporting once its window shows the listing.
#include "startup.h"
#include "application.h"
#include "collectionswap.h"
#include "shownprobe.h"
#include "tform1.h"

#include <QAbstractItemView>
#include <QLabel>

#include <cstdio>

int main(int argc, char *argv[])
{
    useBenchCollection();
    Application app(argc, argv);
    failOnMessageBox();
    prepareApplication();

    TForm1 form;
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
