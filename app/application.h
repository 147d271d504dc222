#pragma once

#include <QApplication>

// The application object. Its one addition is the last resort: nothing lets a failure escape
// an event handler, and should one escape anyway, the program ends (see notify()).
class Application final : public QApplication
{
    Q_OBJECT

public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};
