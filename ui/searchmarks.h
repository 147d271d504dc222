#pragma once

#include "recipematcher.h"

#include <QList>
#include <QTextEdit>

#include <optional>

class QPlainTextEdit;

// The places where the last search matched, marked in the detail pane as its extra selections,
// so that its text, its undo history and what is copied stay as they are. The store finds the
// places (RecipeMatcher); this only shows them and moves between them.
class SearchMarks final
{
public:
    explicit SearchMarks(QPlainTextEdit *pane);

    // The search whose places are marked from now on; none after a listing.
    void setSearch(std::optional<SearchWay> way, const QString &keyword);
    // Marks the pane's text as it is now and scrolls to the first mark.
    void markPane();
    // Selects the next or the previous mark after the cursor, around the ends.
    void next();
    void previous();

private:
    void select(const QList<QTextEdit::ExtraSelection> &marks, qsizetype index);

    QPlainTextEdit *const m_pane;
    std::optional<RecipeMatcher> m_matcher;
};
