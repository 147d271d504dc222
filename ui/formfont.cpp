#include "formfont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <algorithm>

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
    QStringList families = QStringList {song} + QFont::substitutes(song);
    // A name the system lacks costs a fontconfig query for its fallbacks, once for each script,
    // before the next name is tried: the list starts at the first face that is installed.
    const auto installed
        = std::find_if(families.cbegin(), families.cend(), &QFontDatabase::hasFamily);
    if (installed != families.cend())
        families.erase(families.cbegin(), installed);
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(13);
    // Chinese text needs no shaping; skipping it makes the grid's titles cheaper to paint and
    // changes no pixel.
    font.setStyleStrategy(QFont::PreferNoShaping);
    QApplication::setFont(font);
}
