#include "printondemand.h"

#include <QFileInfo>
#include <QLibrary>

QString printRecipeThroughDialog(QWidget *parent, const QString &title, const QString &text)
{
    // Found from the program's own path, like the reader: the same relative path in the build
    // tree as installed.
    QLibrary module(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
        + QStringLiteral("/" FANGXIA_PRINT_MODULE));
    const auto print = reinterpret_cast<PrintRecipeEntry>(module.resolve(kPrintRecipeEntry));
    if (!print)
        return QStringLiteral("无法加载打印功能（%1）").arg(module.errorString());
    QString failure;
    print(parent, title, text, &failure);
    return failure;
}
