/*
 * Polls on a timer for the active modal message box and answers it. Each poll records the box's
 * title, text and icon, runs the optional check while the box is still up, then clicks the chosen
 * button, or rejects the box when it has no such button. texts() reads the record, and take() also
 * empties it.
 */
#include "messageboxcloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWindow>

MessageBoxCloser::MessageBoxCloser(
    QMessageBox::StandardButton answer, std::chrono::milliseconds every)
    : m_answer(answer)
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxCloser::poll);
    m_timer.start(every);
}

QStringList MessageBoxCloser::texts() const
{
    QStringList out;
    for (const Seen &box : m_seen)
        out.append(box.text);
    return out;
}

QStringList MessageBoxCloser::take()
{
    const QStringList out = texts();
    m_seen.clear();
    return out;
}

void MessageBoxCloser::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // A box that is not yet on screen is left alone, and a later tick tries again.
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
        return;
    m_seen.append({box->windowTitle(), box->text(), box->icon()});
    if (m_whileShown)
        m_whileShown();
    QAbstractButton *button = box->button(m_answer);
    if (button)
        button->click();
    else
        box->reject();
}
