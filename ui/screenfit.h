#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QSize>

class QScreen;
class QScrollArea;
class QWidget;

// What a window of a designed size becomes on a screen: where the designed size, with the
// window's frame, fits the screen's available area, the designed window itself; where it does
// not, a window no larger than the area whose content scrolls, the scroll bar's thickness added
// on the side of each bar, which may be resized up to the whole content.
struct ScreenFitting
{
    bool scrolls = false;
    bool acrossBar = false; // a horizontal scroll bar
    bool downBar = false; // a vertical scroll bar
    QSize smallest; // as it opens
    QSize largest;

    bool operator==(const ScreenFitting &) const = default;
};

// room: the available area less the window's frame.
ScreenFitting fitScreen(QSize designed, QSize room, int barThickness);

// Keeps a top-level window of fixed designed size fitting its screen: centred when first shown,
// as designed wherever that fits; elsewhere its controls move into a scroll area (ScrollBox1) that
// follows the keyboard focus, and the window is placed wholly inside the area. The rule is applied
// again when the window goes to another screen, when its screen's area or scale changes and
// once the window manager has framed the window.
class ScreenFit final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenFit)

public:
    ScreenFit(QWidget *window, QSize designed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();
    void watch(QScreen *screen);
    void scroll(const ScreenFitting &fitting);
    void unscroll();
    void place(bool centred);
    QMargins frameMargins() const;

    QWidget *const m_window;
    const QSize m_designed;
    ScreenFitting m_fitting;
    QScrollArea *m_scrollArea = nullptr;
    QPointer<QScreen> m_screen;
    QPointer<QScreen> m_centredOn;
    bool m_shown = false;
};
