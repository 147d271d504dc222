#pragma once

#include <QApplication>

// The application object. A failure that escapes an event handler ends up here and is shown
// in the error box; the program keeps running.
class Application final : public QApplication
{
    Q_OBJECT

public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};
