// The baselines of start-up: a Qt Widgets window of the program's size and nothing else; with
// --text, one line of Chinese text, which is what loads and renders the CJK fonts; with
// --titles, the program's first screen of Chinese, the first titles of the listing in a list in
// the form's font; with --screen TEXT, beside those titles the rest of that first screen's text
// (what `startup --texts` prints), each of its glyphs drawn as the program draws it.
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
    const bool titles = mode == "--titles" || mode == "--screen";
    if (titles)
        useFormFont();
    QWidget window;
    window.resize(665, 612);
    if (mode == "--text") {
        new QLabel(QStringLiteral("蘅芜方匣查询 共955条信息"), &window);
    } else if (titles) {
        auto *list = new QListWidget(&window);
        list->addItems(QString::fromUtf8(kFirstTitles).split(u'\n'));
        list->resize(window.size());
        if (mode == "--screen" && argc > 2) {
            list->resize(300, window.height());
            auto *rest = new QLabel(QString::fromUtf8(argv[2]), &window);
            rest->setWordWrap(true);
            rest->setGeometry(310, 0, window.width() - 310, window.height());
        }
    }
    window.show();
    whenShown(window, reportStarted);
    return QApplication::exec();
}
