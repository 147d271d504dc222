#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// F6 and Shift+F6 move the keyboard focus round a ring of panes, forwards and back, as many
// programs move between their panes; from a control outside the ring, F6 goes to the first
// pane and Shift+F6 to the last. Panes that are not on screen are passed over.
class PaneCycle final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneCycle)

public:
    PaneCycle(QWidget *window, const QList<QWidget *> &panes);

private:
    void move(int step);

    QList<QPointer<QWidget>> m_panes;
};
