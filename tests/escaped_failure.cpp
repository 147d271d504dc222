// The program's window beside a handler that lets a failure escape, for tst_program: the
// application object's last resort ends the program cleanly. Prints the window's working copy.
#include "application.h"
#include "tform1.h"
#include "window.h"

#include <QEvent>

#include <cstdio>
#include <stdexcept>

namespace {

class FailingObject final : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        throw std::runtime_error("escaped from its handler");
    }
};

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    FailingObject failing;
    return runWindow(nullptr, [&](TForm1 &form) {
        std::printf("%s\n", qUtf8Printable(form.workingCopyPath()));
        std::fflush(stdout);
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    });
}
