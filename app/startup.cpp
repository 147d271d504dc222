#include "startup.h"

#include "applicationtitle.h"
#include "formfont.h"
#include "stylemanager.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QIcon>

void setApplicationIdentity()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tanxishuwu.Fangxia"));
    setApplicationTitle(QStringLiteral("蘅芜方匣查询"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/app-icon-16.png"));
    icon.addFile(QStringLiteral(":/pictures/app-icon-32.png"));
    QApplication::setWindowIcon(icon);
    useFormFont();
}

void applyApplicationLook()
{
    TrySetStyle(QStringLiteral("Sky"));
}

void prepareApplication()
{
    setApplicationIdentity();
    applyApplicationLook();
    closeWindowsOnTerminationSignals();
}
