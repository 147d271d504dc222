#include "messageboxcloser.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxCloser::MessageBoxCloser(QMessageBox::StandardButton answer)
    : m_answer(answer)
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxCloser::poll);
    m_timer.start(10);
}

QStringList MessageBoxCloser::texts() const
{
    QStringList out;
    for (const Seen &box : m_seen)
        out.append(box.text);
    return out;
}

void MessageBoxCloser::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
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
