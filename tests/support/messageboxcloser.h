#pragma once

#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Answers every modal message box that appears while it lives, the way a user would, and
// remembers what each one said. A repeating timer, because the box may not exist yet when
// the code that shows it starts running; a box is answered once it is on screen. The tests,
// the benchmarks and the memcheck session all answer with it.
class MessageBoxCloser final : public QObject
{
    Q_OBJECT

public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    // A benchmark looks every 0 ms: a box answered late would count in the time it measures.
    explicit MessageBoxCloser(QMessageBox::StandardButton answer = QMessageBox::Ok,
        std::chrono::milliseconds every = std::chrono::milliseconds(10));

    const QList<Seen> &seen() const { return m_seen; }
    QStringList texts() const;
    // The texts seen since the last take(), forgotten here.
    QStringList take();

    // Runs once per box, while it is still up, before it is answered.
    void setWhileShown(std::function<void()> check) { m_whileShown = std::move(check); }

private:
    void poll();

    QTimer m_timer;
    QMessageBox::StandardButton m_answer;
    QList<Seen> m_seen;
    std::function<void()> m_whileShown;
};
