/*
 * Builds the program's message boxes on one QMessageBox pattern captioned with the application
 * title: a plain message, the OK and Cancel question, and the error box, whose text can first be
 * given a full stop.
 */
#include "messagebox.h"

#include "applicationtitle.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

// The platform's own boxes, the error box and the delete confirmation, speak English whatever
// language Qt's texts are in: their buttons are named here.
enum class Buttons { Translated, English };

int showBox(QMessageBox::Icon icon, const QString &text, Buttons names,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    QMessageBox box(icon, applicationTitle(), text, buttons);
    if (names == Buttons::English) {
        for (const auto &[button, name] :
            {std::pair {QMessageBox::Ok, "OK"}, std::pair {QMessageBox::Cancel, "Cancel"}}) {
            // Only buttons the box actually has are renamed, because button() gives null for the
            // others.
            if (QAbstractButton *shown = box.button(button))
                shown->setText(QLatin1String(name));
        }
    }
    // exec blocks until the box closes and returns the clicked standard button, which confirm
    // compares with Ok.
    return box.exec();
}

} // namespace

void ShowMessage(const QString &text)
{
    showBox(QMessageBox::NoIcon, text, Buttons::Translated);
}

bool confirm(const QString &question)
{
    return showBox(QMessageBox::Question, question, Buttons::English,
               QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

QString errorBoxText(const QString &message)
{
    // "Done" ends in 'e', which comes after '.', so it becomes "Done."; "Failed!" ends in '!',
    // which comes before it, so it stays as is; an empty message is returned unchanged.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showErrorAsWritten(const QString &text)
{
    showBox(QMessageBox::Critical, text, Buttons::English);
}

void showErrorWithFullStop(const QString &message)
{
    showErrorAsWritten(errorBoxText(message));
}
