#include "messagebox.h"

#include "applicationtitle.h"

#include <QMessageBox>

namespace {

int showBox(QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    QMessageBox box(icon, applicationTitle(), text, buttons);
    return box.exec();
}

} // namespace

void ShowMessage(const QString &text)
{
    showBox(QMessageBox::NoIcon, text);
}

bool confirm(const QString &question)
{
    return showBox(QMessageBox::Question, question, QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showErrorAsWritten(const QString &text)
{
    showBox(QMessageBox::Critical, text);
}

void showErrorWithFullStop(const QString &message)
{
    showErrorAsWritten(errorBoxText(message));
}
