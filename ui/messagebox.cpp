#include "messagebox.h"

#include <QMessageBox>

namespace {

QString &title() {
    static QString value;
    return value;
}

void showBox(QMessageBox::Icon icon, const QString &text) {
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

void setApplicationTitle(const QString &value) {
    title() = value;
}

QString applicationTitle() {
    return title();
}

void ShowMessage(const QString &text) {
    showBox(QMessageBox::NoIcon, text);
}

QString errorBoxText(const QString &message) {
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showErrorBox(const QString &message) {
    showBox(QMessageBox::Critical, errorBoxText(message));
}
