/*
 * Reads the VCLSTYLE resource for name as UTF-8 and sets it on the whole application. A missing
 * path or a failed open shows an error instead.
 */
#include "stylemanager.h"

#include "messagebox.h"
#include "res.h"

#include <QApplication>
#include <QFile>

bool TrySetStyle(const QString &name)
{
    QFile file(resourcePath(name, QStringLiteral("VCLSTYLE")));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        showErrorAsWritten(QStringLiteral("Style '%1' not found").arg(name));
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}
