#include "recipetext.h"

QString formatRecipeText(const QString &stored)
{
    // Each replace finds its matches in the text as it was before that step, so nothing a
    // step inserts is found again by the same step.
    return QString(stored)
        .remove(QStringLiteral("<br>"))
        .replace(QStringLiteral("【"), QStringLiteral("\r\n【"))
        .remove(u'#')
        .replace(QStringLiteral("檀溪书屋"), QStringLiteral("\r\n\r\n   檀溪书屋"));
}
