// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Goals: a report of 20 000 checks shows within 1 s, a wheel step costs under 50 ms,
// and once the page is closed the process is back within 20 MB of its size before.
#include "HardwareCheck.h"
#include "MyAppState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <malloc.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(DellivornPlugin)

namespace {

// The process's resident size in MB (Linux only: the bench is not part of the app).
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Runs the event loop until the window has shown a new frame (or 60 s passed).
void waitForFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    window->requestUpdate();
    loop.exec();
}

// Lets deleted pages go and the engine collect what they held.
void settle(QQmlEngine &engine, QQuickWindow *window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.collectGarbage();
        QCoreApplication::processEvents();
        waitForFrame(window);
    }
}

// A results file's checks as the list page hands them over.
QVariant checksOf(int count)
{
    HardwareCheckList checks;
    checks.reserve(size_t(count));
    static const char *const kinds[] = {"camera", "wifi", "bluetooth", "nfc", "speaker", "vibration"};
    for (int i = 0; i < count; ++i)
        checks.push_back(nlohmann::ordered_json{{std::string(kinds[i % 6]) + "_" + std::to_string(i), (i % 4) - 2}});
    return QVariant::fromValue(checks);
}

const char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import Dellivorn
ApplicationWindow {
    width: 1280; height: 800; visible: true
    StackView { id: stack; anchors.fill: parent; initialItem: Item {} }
    Component { id: details; DeviceDetails {} }
    function openReport(record, checks) {
        stack.push(details, { record: record, hardwareChecks: checks }, StackView.Immediate)
    }
    function closeReport() { stack.pop(StackView.Immediate) }
}
)";

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    MyAppState::instance()->setEngine(&engine);
    engine.loadData(kWindow);
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    QTextStream out(stdout);
    const QVariantMap record{{"id", 1},           {"manufacturer", "samsung"}, {"model", "SM-A525F"},
                             {"iemi", "351234567890123"}, {"sno", "R58N12ABCDE"},    {"createdAt", "2024-05-02 10:11:12"}};
    waitForFrame(window);

    // Once with a few checks, so the page's types are compiled before anything is timed.
    QMetaObject::invokeMethod(window, "openReport", Q_ARG(QVariant, record), Q_ARG(QVariant, checksOf(10)));
    waitForFrame(window);
    QMetaObject::invokeMethod(window, "closeReport");
    settle(engine, window);

    // Each size twice: the second round shows whether what stays after a close is a
    // cache filled once (fonts, textures, the engine's heap) or grows with every report.
    for (const int count : {2000, 2000, 20000, 20000}) {
        const QVariant checks = checksOf(count);
        settle(engine, window);
        const double before = residentMb();

        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(window, "openReport", Q_ARG(QVariant, record), Q_ARG(QVariant, checks));
        waitForFrame(window);
        const double openMs = timer.nsecsElapsed() / 1e6;
        const double open = residentMb();

        // Scroll steps of one wheel notch (120 px) down the page, set directly: a wheel
        // event starts an animated flick whose rows are built over later frames. The
        // page's own work for a step is the move and the list's layout (the rows it
        // builds); drawing the frame comes on top.
        std::vector<double> steps;
        std::vector<double> work;
        QObject *list = window->findChild<QObject *>(QStringLiteral("reportScroller"));
        if (!list)
            return 1;
        const auto scrollBy = [&](double dy) {
            timer.restart();
            list->setProperty("contentY", list->property("contentY").toDouble() + dy);
            QMetaObject::invokeMethod(list, "forceLayout");
            work.push_back(timer.nsecsElapsed() / 1e6);
            waitForFrame(window);
            steps.push_back(timer.nsecsElapsed() / 1e6);
        };
        const double top = list->property("contentY").toDouble();
        for (int i = 0; i < 30; ++i)
            scrollBy(120);
        const double scrolled = list->property("contentY").toDouble() - top;
        // The scroll bar's thumb dragged to the end: one jump over every row.
        const double end = list->property("contentHeight").toDouble() + list->property("originY").toDouble()
                           - list->property("height").toDouble();
        scrollBy(end - list->property("contentY").toDouble());
        const double jumpWork = work.back();
        const double jumpStep = steps.back();
        work.pop_back();
        steps.pop_back();
        std::sort(steps.begin(), steps.end());
        std::sort(work.begin(), work.end());
        // A frame with nothing changed: what every step pays for drawing alone.
        std::vector<double> frames;
        for (int i = 0; i < 10; ++i) {
            timer.restart();
            window->contentItem()->update();
            waitForFrame(window);
            frames.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(frames.begin(), frames.end());

        timer.restart();
        QMetaObject::invokeMethod(window, "closeReport");
        waitForFrame(window);
        const double closeMs = timer.nsecsElapsed() / 1e6;
        // The page hands what it held back a second after it closed.
        QEventLoop pause;
        QTimer::singleShot(1500, &pause, &QEventLoop::quit);
        pause.exec();
        settle(engine, window);
        const double after = residentMb();
        // What the allocator still keeps for reuse, handed back: the rest is in use.
        malloc_trim(0);
        const double trimmed = residentMb();

        out << count << " checks: open " << QString::number(openMs, 'f', 1) << " ms, scroll step work median "
            << QString::number(work[work.size() / 2], 'f', 2) << " ms, worst " << QString::number(work.back(), 'f', 2)
            << " ms (30 steps, " << QString::number(scrolled, 'f', 0) << " px down), jump to the end "
            << QString::number(jumpWork, 'f', 2) << " ms (" << QString::number(jumpStep, 'f', 1)
            << " ms with its frame); a step with its frame median "
            << QString::number(steps[steps.size() / 2], 'f', 1) << " ms, worst " << QString::number(steps.back(), 'f', 1)
            << " ms (a frame alone: median " << QString::number(frames[frames.size() / 2], 'f', 1)
            << " ms), close " << QString::number(closeMs, 'f', 1) << " ms; RSS before " << QString::number(before, 'f', 1)
            << " MB, open " << QString::number(open, 'f', 1) << " MB, after close " << QString::number(after, 'f', 1)
            << " MB (" << QString::number(after - before, 'f', 1) << " MB above before; "
            << QString::number(trimmed - before, 'f', 1) << " MB once the allocator's free memory is trimmed)\n";
        out.flush();
    }
    return 0;
}
