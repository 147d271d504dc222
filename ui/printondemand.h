#pragma once

#include <QString>

class QWidget;

// Prints the recipe (as printRecipe() lays it out) through Qt's print dialog. Qt Print Support is
// loaded only now, with the program's print module: the start-up does without it. Returns an
// empty string when it printed or the user cancelled, otherwise why nothing was printed.
QString printRecipeThroughDialog(QWidget *parent, const QString &title, const QString &text);

// The print module's entry, by this name.
using PrintRecipeEntry = QString (*)(QWidget *parent, const QString &title, const QString &text);
inline constexpr char kPrintRecipeEntry[] = "fangxiaPrintRecipe";
