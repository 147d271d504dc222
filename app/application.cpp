#include "application.h"

#include "failureboundary.h"

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = true;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
