// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>
#include <QtQmlIntegration/qqmlintegration.h>

// Where the window opens: 1280 x 800, or on a smaller screen as much as its available area
// (taskbar excluded) holds, frame included, centred in it; never larger than that area. The
// minimum of 960 x 600 holds where the area allows it, else the area is the minimum.
namespace windowfit {

inline constexpr QSize kPreferredSize{1280, 800};
inline constexpr QSize kMinimumSize{960, 600};

struct Placement {
    // The window's content (what QWindow::geometry() means), frame outside it.
    QRect geometry;
    QSize minimum;
    bool operator==(const Placement &) const = default;
};

// `available`: the screen's available area; `frame`: the window manager's frame around the
// content (none before the window is first shown). An empty area places nothing: the
// preferred size at no particular place, the usual minimum.
Placement placeWindow(const QRect &available, const QMargins &frame, QSize preferred = kPreferredSize,
                      QSize minimum = kMinimumSize);

} // namespace windowfit

// Places the application window by that rule: the page reads the first placement (primary
// screen, no frame yet) before the window shows, then hands the window over, and once the
// window manager has framed it (the frame's size is known only then) it is placed again
// with its frame, so the frame too lies on the screen.
class WindowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QRect initialGeometry READ initialGeometry CONSTANT)
    Q_PROPERTY(QSize minimumSize READ minimumSize CONSTANT)

public:
    explicit WindowPlacement(QObject *parent = nullptr);

    QRect initialGeometry() const { return m_initial.geometry; }
    QSize minimumSize() const { return m_initial.minimum; }

    // Places the window again, frame included, once it has one; the operator's own moves and
    // sizes later on are left alone.
    Q_INVOKABLE void keepOnScreen(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFramed();

    windowfit::Placement m_initial;
    QPointer<QWindow> m_window;
    QMargins m_placedFrame;
};
