// The program as app/main.cpp starts it, reporting once its window shows the listing; with a
// FILE argument on that file's collection, read by the reader program. With --texts it prints
// instead the texts that its first screen draws besides the listing's titles, one a line, for
// the bare window that draws them too.
//   startup [FILE | --texts]
#include "application.h"
#include "collectionswap.h"
#include "isolatedreading.h"
#include "shownprobe.h"
#include "tform1.h"
#include "window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include <cstdio>
#include <optional>

namespace {

// What the shown controls draw as text; the grid's cells are the titles, which the bare window
// has already. The header views give the column title and the current row's marker.
QStringList drawnTexts(const TForm1 &form)
{
    QStringList texts;
    for (const QWidget *widget : form.findChildren<QWidget *>()) {
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            texts << (edit->text().isEmpty() ? edit->placeholderText() : edit->text());
        else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        } else if (const auto *header = qobject_cast<const QHeaderView *>(widget)) {
            for (int i = 0; i < header->count(); ++i) {
                if (!header->isSectionHidden(i))
                    texts << header->model()->headerData(i, header->orientation()).toString();
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

int main(int argc, char *argv[])
{
    useBenchCollection();
    const bool printTexts = argc > 1 && qstrcmp(argv[1], "--texts") == 0;
    Application app(argc, argv);
    std::optional<IsolatedReading> reading;
    if (argc > 1 && !printTexts)
        reading.emplace(QStringLiteral(BENCH_READER), QFile::decodeName(argv[1]));
    failOnMessageBox();
    return runWindow(reading ? &*reading : nullptr, [printTexts](TForm1 &form) {
        whenShown(form, [&form, printTexts] {
            const auto *status = form.findChild<QLabel *>(QStringLiteral("StatusPanel0"));
            const auto *grid = form.findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"));
            if (!status || status->text().isEmpty() || !grid || grid->model()->rowCount() == 0) {
                std::fprintf(stderr, "the window shows no listing\n");
                QCoreApplication::exit(1);
                return;
            }
            if (printTexts) {
                std::printf("%s\n", qPrintable(drawnTexts(form).join(u'\n')));
                QCoreApplication::quit();
                return;
            }
            reportStarted();
        });
    });
}
