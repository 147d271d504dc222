/*
 * Holds the title in a function-local static, made on first use.
 */
#include "applicationtitle.h"

namespace {

QString &title()
{
    static QString value;
    return value;
}

} // namespace

void setApplicationTitle(const QString &value)
{
    title() = value;
}

QString applicationTitle()
{
    return title();
}
