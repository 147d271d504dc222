#include "messagebox.h"

#include <QMessageBox>

namespace {

QString &title()
{
    static QString value;
    return value;
}

int showBox(QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    QMessageBox box(icon, applicationTitle(), text, buttons);
    return box.exec();
}

} // namespace

void setApplicationTitle(const QString &value)
{
    title() = value;
}

QString applicationTitle()
{
    return title();
}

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

void showErrorDialog(const QString &text)
{
    showBox(QMessageBox::Critical, text);
}

void showErrorBox(const QString &message)
{
    showErrorDialog(errorBoxText(message));
}

void showCurrentFailure()
{
    try {
        throw;
    } catch (const std::exception &e) {
        showErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
}
