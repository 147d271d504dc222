#include "screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Scrolls as little as shows the span, or as much of it as the view holds from its start.
void showSpan(QScrollBar *bar, int start, int length, int view)
{
    if (start < bar->value())
        bar->setValue(start);
    else if (start + length > bar->value() + view)
        bar->setValue(std::min(start, start + length - view));
}

} // namespace

ScreenFitting fitScreen(QSize designed, QSize room, int barThickness)
{
    bool down = designed.height() > room.height();
    const bool across = designed.width() + (down ? barThickness : 0) > room.width();
    down = down || (across && designed.height() + barThickness > room.height());
    if (!down && !across)
        return {false, false, false, designed, designed};
    const QSize whole(designed.width() + (down ? barThickness : 0),
        designed.height() + (across ? barThickness : 0));
    return {true, across, down, whole.boundedTo(room).expandedTo(QSize(1, 1)), whole};
}

ScreenFit::ScreenFit(QWidget *window, QSize designed)
    : QObject(window)
    , m_window(window)
    , m_designed(designed)
    , m_fitting {false, false, false, designed, designed}
{
    window->setFixedSize(designed);
    window->installEventFilter(this);
    // Before the window exists a move places its frame, as the window manager will draw it.
    fit();
    place(true);
    // Tab, a shortcut or a screen reader may take the focus to a control scrolled out of view.
    // The whole control where it fits, not only its cursor as QScrollArea would show it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        QWidget *content = m_scrollArea ? m_scrollArea->widget() : nullptr;
        if (!content || !now || !content->isAncestorOf(now))
            return;
        const QRect place(now->mapTo(content, QPoint(0, 0)), now->size());
        const QSize view = m_scrollArea->viewport()->size();
        showSpan(m_scrollArea->horizontalScrollBar(), place.left(), place.width(), view.width());
        showSpan(m_scrollArea->verticalScrollBar(), place.top(), place.height(), view.height());
    });
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == m_window && !m_shown) {
            m_shown = true;
            QWindow *handle = m_window->windowHandle();
            connect(handle, &QWindow::screenChanged, this, &ScreenFit::fit);
            handle->installEventFilter(this);
            // Shown on another screen than the one it was made for: centred on that one.
            if (m_window->screen() != m_centredOn) {
                fit();
                place(true);
            }
        }
        break;
    // Under X the frame is known once the window manager has framed the window, before it
    // is first exposed; and the frame may change as the window moves.
    case QEvent::Expose:
    case QEvent::Move: fit(); break;
    case QEvent::Resize:
        if (watched == m_window && m_scrollArea)
            m_scrollArea->setGeometry(m_window->rect());
        break;
    default: break;
    }
    return false;
}

QMargins ScreenFit::frameMargins() const
{
    const QWindow *handle = m_window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void ScreenFit::watch(QScreen *screen)
{
    if (screen == m_screen)
        return;
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFit::fit);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenFit::fit);
}

void ScreenFit::fit()
{
    watch(m_window->screen());
    const QSize room = m_screen->availableGeometry().size().shrunkBy(frameMargins());
    // The bar is only measured where the designed window does not fit.
    const bool asDesigned
        = m_designed.width() <= room.width() && m_designed.height() <= room.height();
    const ScreenFitting fitting = asDesigned
        ? ScreenFitting {false, false, false, m_designed, m_designed}
        : fitScreen(m_designed, room, QScrollBar(Qt::Vertical).sizeHint().width());
    if (fitting == m_fitting)
        return;
    m_fitting = fitting;
    if (fitting.scrolls)
        scroll(fitting);
    else
        unscroll();
    place(false);
}

void ScreenFit::scroll(const ScreenFitting &fitting)
{
    if (!m_scrollArea) {
        auto *area = new QScrollArea(m_window);
        area->setObjectName(QStringLiteral("ScrollBox1"));
        area->setFrameShape(QFrame::NoFrame);
        area->setFocusPolicy(Qt::NoFocus);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("ScrollBox1Content"));
        content->setFixedSize(m_designed);
        // The controls keep their places, their stacking and their focus order: the window
        // they are in stays the same.
        QWidget *focused = m_window->focusWidget();
        for (QWidget *control : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control == area)
                continue;
            const bool hidden = control->isHidden();
            control->setParent(content);
            control->setVisible(!hidden);
        }
        area->setWidget(content);
        area->setGeometry(m_window->rect());
        area->show();
        if (focused)
            focused->setFocus();
        m_scrollArea = area;
    }
    m_scrollArea->setHorizontalScrollBarPolicy(
        fitting.acrossBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(
        fitting.downBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_window->setMinimumSize(fitting.smallest);
    m_window->setMaximumSize(fitting.largest);
    m_window->resize(fitting.smallest);
}

void ScreenFit::unscroll()
{
    if (m_scrollArea) {
        QWidget *focused = m_window->focusWidget();
        QWidget *content = m_scrollArea->takeWidget();
        for (QWidget *control : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const bool hidden = control->isHidden();
            control->setParent(m_window);
            control->setVisible(!hidden);
        }
        delete content;
        delete m_scrollArea;
        m_scrollArea = nullptr;
        if (focused)
            focused->setFocus();
    }
    m_window->setFixedSize(m_designed);
}

// Centred as designed; else, or after a change of size, the whole frame inside the screen's
// available area, so that the title bar can be reached.
void ScreenFit::place(bool centred)
{
    const QRect area = m_screen->availableGeometry();
    if (centred)
        m_centredOn = m_screen;
    if (!m_fitting.scrolls && centred) {
        m_window->move(area.center() - m_window->rect().center());
        return;
    }
    QRect frame(m_window->pos(), m_window->size().grownBy(frameMargins()));
    if (centred)
        frame.moveCenter(area.center());
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), area.left() + area.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.top() + area.height() - frame.height()));
    if (frame.topLeft() != m_window->pos())
        m_window->move(frame.topLeft());
}
