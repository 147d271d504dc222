/*
 * Lets a benchmark act once its window is on screen and never hang on it: whenShown hangs a
 * one-shot ExposeWatch on the window handle as its QObject child, failOnMessageBox polls for a
 * modal box every 100 ms, and reportStarted prints the time and the peak RSS, then quits.
 */
#include "shownprobe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class ExposeWatch final : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> then)
        : QObject(window)
        , m_then(std::move(then))
    {
        window->installEventFilter(this);
        // A window already exposed gets no further expose event, so without this check the
        // callback would wait forever.
        if (window->isExposed())
            fire();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            fire();
        // Returning false leaves the expose event to the window, which still paints for it.
        return false;
    }

private:
    // The filter sees the expose event before the window paints for it; a zero timer runs
    // after.
    void fire()
    {
        parent()->removeEventFilter(this);
        // With the window as the timer's context, Qt drops the call if the window is destroyed
        // before the zero timer runs.
        QTimer::singleShot(0, parent(), std::move(m_then));
        deleteLater();
    }

    std::function<void()> m_then;
};

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is the peak resident set in kB: from "VmHWM:   12345 kB" the text after the colon
        // is trimmed and its first word, 12345, returned; -1 if the line or the file is missing.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

void whenShown(QWidget &window, std::function<void()> then)
{
    new ExposeWatch(window.windowHandle(), std::move(then));
}

void failOnMessageBox()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (const auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "a message box came up: %s\n", qPrintable(box->text()));
            std::_Exit(3);
        }
    });
    timer->start(100);
}

void reportStarted()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld %ld\n", now.tv_sec * 1000000000LL + now.tv_nsec, peakRssKb());
    std::fflush(stdout);
    QCoreApplication::quit();
}
