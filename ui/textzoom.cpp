#include "textzoom.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace {

// The form's 13 px first; each step large enough to be seen.
constexpr int kPixelSizes[] = {13, 15, 17, 20, 24, 28, 32};
constexpr int kLastStep = int(std::size(kPixelSizes)) - 1;
constexpr int kNotch = 120;

void setPixelSize(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}

// Brings the text at position back to the pane's top line once the text is wrapped anew.
// The pane scrolls by lines, and a line's number is only known once the blocks before it are
// laid out at the new size.
void showAtTop(QPlainTextEdit *pane, int position)
{
    QTextDocument *document = pane->document();
    const QTextBlock shown = document->findBlock(position);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block);
        if (block == shown)
            break;
    }
    const QTextLine line = shown.layout()->lineForTextPosition(position - shown.position());
    const int topLine = shown.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
    pane->verticalScrollBar()->setValue(topLine);
}

} // namespace

TextZoom::TextZoom(QPlainTextEdit *pane, QTableView *list, QWidget *window)
    : QObject(window)
    , m_pane(pane)
    , m_list(list)
{
    // Ctrl and the keypad's + or - reach the same actions: Qt tries a shortcut without the
    // keypad too.
    addAction(window, "Action_ZoomIn", QStringLiteral("放大"),
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        &TextZoom::zoomIn);
    addAction(window, "Action_ZoomOut", QStringLiteral("缩小"),
        {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &TextZoom::zoomOut);
    addAction(window, "Action_ZoomReset", QStringLiteral("原始大小"),
        {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TextZoom::reset);
    // Over its scroll bar as over its text.
    pane->viewport()->installEventFilter(this);
    pane->verticalScrollBar()->installEventFilter(this);
}

void TextZoom::addAction(QWidget *window, const char *name, const QString &text,
    const QList<QKeySequence> &shortcuts, void (TextZoom::*command)())
{
    auto *action = new QAction(text, window);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(shortcuts);
    connect(action, &QAction::triggered, this, command);
    window->addAction(action);
    m_actions.append(action);
}

int TextZoom::pixelSize() const
{
    return kPixelSizes[m_step];
}

void TextZoom::zoomIn()
{
    setStep(m_step + 1);
}

void TextZoom::zoomOut()
{
    setStep(m_step - 1);
}

void TextZoom::reset()
{
    setStep(0);
}

void TextZoom::setStep(int step)
{
    step = std::clamp(step, 0, kLastStep);
    if (step == m_step)
        return;
    m_step = step;
    showPaneAt(step);
    showListAt(step);
}

void TextZoom::showPaneAt(int step)
{
    // The middle of the top line: above it lies the document's margin.
    const int firstShown
        = m_pane->cursorForPosition(QPoint(0, m_pane->fontMetrics().lineSpacing() / 2)).position();
    setPixelSize(m_pane, kPixelSizes[step]);
    if (firstShown > 0)
        showAtTop(m_pane, firstShown);
}

void TextZoom::showListAt(int step)
{
    // The list keeps its top row, and the current row in view if it was.
    const QModelIndex current = m_list->currentIndex();
    const int top = m_list->rowAt(0);
    const int currentTop = current.isValid() ? m_list->rowViewportPosition(current.row()) : -1;
    const bool currentShown = currentTop >= 0
        && currentTop + m_list->rowHeight(current.row()) <= m_list->viewport()->height();
    setPixelSize(m_list, kPixelSizes[step]);
    m_list->doItemsLayout();
    if (top >= 0) {
        const int column = current.isValid() ? current.column() : 0;
        m_list->scrollTo(m_list->model()->index(top, column), QAbstractItemView::PositionAtTop);
    }
    if (currentShown)
        m_list->scrollTo(current);
}

bool TextZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    const auto *wheel = static_cast<QWheelEvent *>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    const int distance = wheel->angleDelta().y();
    if ((distance > 0) != (m_wheel > 0))
        m_wheel = 0; // turned the other way: a notch starts afresh
    m_wheel += distance;
    // Away from the reader enlarges, as in a browser.
    const int notches = m_wheel / kNotch;
    m_wheel -= notches * kNotch;
    if (notches != 0)
        setStep(m_step + notches);
    return true;
}
