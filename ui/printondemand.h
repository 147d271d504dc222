#pragma once

#include <QString>

class QWidget;

// Prints the recipe (as printRecipe() lays it out) through Qt's print dialog. Qt Print Support is
// loaded only now, with the program's print module: the start-up does without it. Returns an
// empty string when it printed or the user cancelled, otherwise why nothing was printed.
QString printRecipeThroughDialog(QWidget *parent, const QString &title, const QString &text);

// The print module's entry, by this name: C's linkage, so the failure comes back through a pointer
// (empty when it printed or the user cancelled).
using PrintRecipeEntry
    = void (*)(QWidget *parent, const QString &title, const QString &text, QString *failure);
inline constexpr char kPrintRecipeEntry[] = "fangxiaPrintRecipe";
