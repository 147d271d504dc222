/*
 * Keeps an optional RecipeMatcher for the current search. markPane asks it for the places in the
 * pane's plain text and installs them as extra selections. next and previous walk those selections
 * from the pane's cursor, selecting one at a time. Without a matcher, markPane clears the marks.
 */
#include "searchmarks.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace {

// Amber under dark text, and underlined, so that a mark shows without telling colours apart:
// on the Sky look's white pane and beside its blue selection.
QTextCharFormat markFormat()
{
    QTextCharFormat format;
    format.setBackground(QColor(0xff, 0xd2, 0x3f));
    format.setForeground(QColor(0x1a, 0x1a, 0x1a));
    format.setFontUnderline(true);
    return format;
}

} // namespace

SearchMarks::SearchMarks(QPlainTextEdit *pane)
    : m_pane(pane)
{
}

void SearchMarks::setSearch(std::optional<SearchWay> way, const QString &keyword)
{
    if (way)
        m_matcher.emplace(*way, keyword);
    else
        m_matcher.reset();
    markPane();
}

void SearchMarks::markPane()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (m_matcher) {
        QTextDocument *document = m_pane->document();
        // Built once and shared by every mark.
        static const QTextCharFormat format = markFormat();
        for (const RecipeMatcher::Place &place : m_matcher->placesIn(document->toPlainText())) {
            QTextCursor cursor(document);
            cursor.setPosition(int(place.start));
            cursor.setPosition(int(place.start + place.length), QTextCursor::KeepAnchor);
            marks.append({cursor, format});
        }
    }
    // An unchanged pane is not repainted: a search without marks costs nothing here.
    if (marks.isEmpty() && m_pane->extraSelections().isEmpty())
        return;
    m_pane->setExtraSelections(marks);
    // Only the caret moves, to the first mark's start with nothing selected. A following next()
    // then selects that first mark, because its start equals the cursor's selection end.
    if (!marks.isEmpty()) {
        QTextCursor first = m_pane->textCursor();
        first.setPosition(marks.front().cursor.selectionStart());
        m_pane->setTextCursor(first);
        m_pane->ensureCursorVisible();
    }
}

void SearchMarks::next()
{
    const QList<QTextEdit::ExtraSelection> marks = m_pane->extraSelections();
    const int at = m_pane->textCursor().selectionEnd();
    const auto found = std::find_if(marks.cbegin(), marks.cend(),
        [at](const QTextEdit::ExtraSelection &mark) { return mark.cursor.selectionStart() >= at; });
    // For example, with marks starting at 5, 20 and 40 and 20–24 selected, at is 24, so the mark
    // at 40 is chosen. Past the last mark, it wraps to index 0.
    select(marks, found == marks.cend() ? 0 : found - marks.cbegin());
}

void SearchMarks::previous()
{
    const QList<QTextEdit::ExtraSelection> marks = m_pane->extraSelections();
    const int at = m_pane->textCursor().selectionStart();
    const auto found = std::find_if(marks.crbegin(), marks.crend(),
        [at](const QTextEdit::ExtraSelection &mark) { return mark.cursor.selectionEnd() <= at; });
    // A reverse iterator r steps from the end maps to forward index size − 1 − r. With no mark
    // before the cursor, it wraps to the last mark.
    select(marks, found == marks.crend() ? marks.size() - 1 : marks.crend() - found - 1);
}

void SearchMarks::select(const QList<QTextEdit::ExtraSelection> &marks, qsizetype index)
{
    if (marks.isEmpty())
        return;
    QTextCursor cursor = m_pane->textCursor();
    cursor.setPosition(marks[index].cursor.selectionStart());
    cursor.setPosition(marks[index].cursor.selectionEnd(), QTextCursor::KeepAnchor);
    m_pane->setTextCursor(cursor);
    m_pane->ensureCursorVisible();
}
