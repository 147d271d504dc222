/*
 * Sets the application's identity before its style sheet, as the sheet requires, then turns
 * termination signals into closing the windows.
 */
#include "startup.h"

#include "applicationtitle.h"
#include "embeddedicon.h"
#include "formfont.h"
#include "qttranslation.h"
#include "stylemanager.h"
#include "terminationsignals.h"

#include <QApplication>

void setApplicationIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tanxishuwu.Fangxia"));
    setApplicationTitle(QStringLiteral("蘅芜方匣查询"));
    QApplication::setWindowIcon(
        embeddedIcon({QStringLiteral("app-icon-16"), QStringLiteral("app-icon-32")}));
    useFormFont();
    loadQtTranslation();
}

void applyApplicationLook()
{
    TrySetStyle(QStringLiteral("Sky"));
}

void prepareApplication()
{
    setApplicationIdentity();
    applyApplicationLook();
    // A signal caught earlier left its byte unread, so the notifier still fires once the event
    // loop runs.
    closeWindowsOnTerminationSignals();
}
