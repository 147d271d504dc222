#pragma once

#include <QString>

// A stored recipe text as the detail pane shows it: the <br> marks go (they do not become
// breaks), every section heading 【…】 starts a line, every # goes, and the maker's brand
// moves to a paragraph of its own, indented by three spaces. Line breaks are CR LF.
QString formatRecipeText(const QString &stored);
