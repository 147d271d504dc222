#include "startup.h"

#include "applicationtitle.h"
#include "stylemanager.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

namespace {

void useFormFont()
{
    // 宋体 is rarely installed on Linux: the Song-style faces stand in, in this order. The font
    // asks for the whole list, since a substitute alone is not always consulted before
    // fontconfig's own fallback, which is a sans face. It is the application's font because a
    // style sheet resolves every control's font against that one, not against its parent's.
    const QString song = QStringLiteral("宋体");
    QFont::insertSubstitutions(song,
        {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
            QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")});
    QFont font;
    font.setFamilies(QStringList {song} + QFont::substitutes(song));
    font.setPixelSize(13);
    // Chinese text needs no shaping; skipping it makes the grid's titles cheaper to paint and
    // changes no pixel.
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
}

} // namespace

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
