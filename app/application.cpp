#include "application.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace {

// Inside a catch block: what was caught.
QString caughtFailure()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

// A failure that escaped has already unwound through Qt's frames, which are built without
// exception support and skipped their clean-up, so nothing may go on: the program says what
// escaped, closes its windows, which removes their working copies, and ends. A failure while
// closing ends it at once.
[[noreturn]] void endAfterEscape(const QString &failure)
{
    static bool ending = false;
    if (!std::exchange(ending, true)) {
        std::fprintf(stderr, "fangxia: %s\n",
            qUtf8Printable(QStringLiteral("程序发生未知错误，已结束（%1）").arg(failure)));
        QApplication::closeAllWindows();
    }
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        endAfterEscape(caughtFailure());
    }
}
