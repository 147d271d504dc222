#include "application.h"
#include "messagebox.h"
#include "stylemanager.h"
#include "terminationsignals.h"
#include "tform1.h"

#include <QIcon>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tanxishuwu.Fangxia"));
    setApplicationTitle(QStringLiteral("蘅芜方匣查询"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/app-icon-16.png"));
    icon.addFile(QStringLiteral(":/pictures/app-icon-32.png"));
    Application::setWindowIcon(icon);
    TrySetStyle(QStringLiteral("Sky"));

    closeWindowsOnTerminationSignals();
    TForm1 form;
    form.show();
    return Application::exec();
}
