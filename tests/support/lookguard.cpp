#include "lookguard.h"

#include <QApplication>

LookGuard::LookGuard()
    : m_styleSheet(qApp->styleSheet())
    , m_font(QApplication::font())
    , m_palette(QApplication::palette())
{
}

// Only what changed is set again: a palette or font set is one the application then keeps.
LookGuard::~LookGuard()
{
    if (qApp->styleSheet() != m_styleSheet)
        qApp->setStyleSheet(m_styleSheet);
    if (QApplication::font() != m_font)
        QApplication::setFont(m_font);
    if (QApplication::palette() != m_palette)
        QApplication::setPalette(m_palette);
}
