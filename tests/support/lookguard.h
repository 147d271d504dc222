#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

// Keeps the application's style sheet, font and palette as they are when it is made, and puts
// them back when it goes, whatever a test applied or left half done in between.
class LookGuard final
{
public:
    LookGuard();
    ~LookGuard();
    Q_DISABLE_COPY_MOVE(LookGuard)

private:
    QString m_styleSheet;
    QFont m_font;
    QPalette m_palette;
};
