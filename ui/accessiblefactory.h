#pragma once

#include <QAccessible>

// Makes Interface the accessible object of every Widget (by its exact class). Called from
// Widget's constructor: Qt keeps the first interface it makes for an object.
template<typename Widget, typename Interface>
void useAccessibleInterface()
{
    const auto factory = [](const QString &className, QObject *object) -> QAccessibleInterface * {
        if (className != QLatin1String(Widget::staticMetaObject.className()))
            return nullptr;
        return new Interface(static_cast<Widget *>(object));
    };
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}
