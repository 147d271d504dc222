// The baseline of start-up: a Qt Widgets window of the program's size and nothing else, or
// with --text one line of Chinese text, which is what loads and renders the CJK fonts.
#include "shownprobe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    failOnMessageBox();
    QWidget window;
    window.resize(665, 612);
    if (argc > 1 && qstrcmp(argv[1], "--text") == 0)
        new QLabel(QStringLiteral("蘅芜方匣查询 共955条信息"), &window);
    window.show();
    whenShown(window, reportStarted);
    return QApplication::exec();
}
