// The reading child that IsolatedReading starts: fangxia-reader -- FILE OUT. Linked with nothing
// that draws, so that it starts in a fraction of the program's time.
#include "isolatedreading.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv); // Qt SQL finds its driver through the application
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 || arguments[1] != u"--") {
        std::fprintf(stderr, "usage: fangxia-reader -- FILE OUT\n");
        return 2;
    }
    return readCollectionForParent(arguments[2], arguments[3]);
}
