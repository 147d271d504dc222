/*
 * Lets QLineEdit handle each release and double click first, then emits a signal for the left
 * button only.
 */
#include "searchedit.h"

#include <QMouseEvent>

void SearchEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void SearchEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
