#pragma once

#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>

// Answers every modal message box that appears while it lives, the way a user would, and
// remembers what each one said. A repeating timer, because the box may not exist yet when
// the code that shows it starts running.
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

    explicit MessageBoxCloser(QMessageBox::StandardButton answer = QMessageBox::Ok);

    const QList<Seen> &seen() const { return m_seen; }
    QStringList texts() const;

    // Runs once per box, while it is still up, before it is answered.
    void setWhileShown(std::function<void()> check) { m_whileShown = std::move(check); }

private:
    void poll();

    QTimer m_timer;
    QMessageBox::StandardButton m_answer;
    QList<Seen> m_seen;
    std::function<void()> m_whileShown;
};
