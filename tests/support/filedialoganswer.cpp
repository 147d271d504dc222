#include "filedialoganswer.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

void answerFileDialog(const QString &path)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // Replacing a file is confirmed in a box of Qt's own, which the user would answer.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
            timer->deleteLater();
        }
    });
    timer->start(10);
}
