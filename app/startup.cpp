#include "startup.h"

#include "formfont.h"
#include "messagebox.h"
#include "stylemanager.h"
#include "terminationsignals.h"
#include "tform1.h"

#include <QApplication>
#include <QIcon>

void prepareApplication()
{
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tanxishuwu.Fangxia"));
    setApplicationTitle(QStringLiteral("蘅芜方匣查询"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/app-icon-16.png"));
    icon.addFile(QStringLiteral(":/pictures/app-icon-32.png"));
    QApplication::setWindowIcon(icon);
    // Before the style sheet: it takes the fonts of some controls (the tab strip's) from the
    // application font as it is when the sheet is applied.
    useFormFont();
    TrySetStyle(QStringLiteral("Sky"));
    closeWindowsOnTerminationSignals();
}
