// The baselines of start-up: a Qt Widgets window of the program's size and nothing else; with
// --text, one line of Chinese text, which is what loads and renders the CJK fonts; with
// --titles, the program's first screen of Chinese, the first titles of the listing in a list in
// the form's font.
#include "firsttitles.h"
#include "formfont.h"
#include "shownprobe.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    failOnMessageBox();
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "--titles")
        useFormFont();
    QWidget window;
    window.resize(665, 612);
    if (mode == "--text") {
        new QLabel(QStringLiteral("蘅芜方匣查询 共955条信息"), &window);
    } else if (mode == "--titles") {
        auto *list = new QListWidget(&window);
        list->addItems(QString::fromUtf8(kFirstTitles).split(u'\n'));
        list->resize(window.size());
    }
    window.show();
    whenShown(window, reportStarted);
    return QApplication::exec();
}
