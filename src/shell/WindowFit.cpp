// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "WindowFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace windowfit {

Placement placeWindow(const QRect &available, const QMargins &frame, QSize preferred, QSize minimum)
{
    if (available.isEmpty())
        return {QRect(QPoint(), preferred), minimum};
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    const QSize size = preferred.boundedTo(room);
    const QPoint topLeft(available.x() + frame.left() + (room.width() - size.width()) / 2,
                         available.y() + frame.top() + (room.height() - size.height()) / 2);
    return {QRect(topLeft, size), minimum.boundedTo(room)};
}

} // namespace windowfit

namespace {
// How long after the window first shows a frame may still arrive from the window manager.
constexpr int kFramingWindowMs = 3000;
} // namespace

WindowPlacement::WindowPlacement(QObject *parent) : QObject(parent)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    m_initial = windowfit::placeWindow(screen ? screen->availableGeometry() : QRect(), QMargins());
}

void WindowPlacement::keepOnScreen(QWindow *window)
{
    if (!window || m_window)
        return;
    m_window = window;
    window->installEventFilter(this);
    // The frame comes with the first showing or never (a platform without one): after a
    // while the window is the operator's.
    QTimer::singleShot(kFramingWindowMs, this, [this] {
        if (m_window)
            m_window->removeEventFilter(this);
    });
    placeFramed();
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && (event->type() == QEvent::Expose || event->type() == QEvent::Move))
        // After the event is handled: the platform learns of the frame as it handles it.
        QTimer::singleShot(0, this, &WindowPlacement::placeFramed);
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::placeFramed()
{
    QWindow *window = m_window;
    if (!window || !window->isVisible() || !window->screen())
        return;
    const QMargins frame = window->frameMargins();
    if (frame.isNull() || frame == m_placedFrame)
        return;
    m_placedFrame = frame;
    const QRect available = window->screen()->availableGeometry();
    const windowfit::Placement placement = windowfit::placeWindow(available, frame);
    // A minimum the area cannot hold with the frame would keep even a maximised window
    // partly off the screen.
    window->setMinimumSize(placement.minimum);
    // A window already whole on the screen stays where it is.
    if (!available.contains(window->frameGeometry()))
        window->setGeometry(placement.geometry);
}
