// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "WindowFit.h"

#include <QTest>

using windowfit::Placement;

class TestWindowFit : public QObject {
    Q_OBJECT

private slots:
    // The window's content and its minimum for a screen's available area and a frame.
    void placesTheWindow_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("minimum");

        const QMargins none;
        // openbox's frame: a title bar of 20 above, a border of 1 elsewhere.
        const QMargins framed(1, 20, 1, 1);
        QTest::newRow("large screen: 1280 x 800, centred") << QRect(0, 0, 1920, 1080) << none
                                                            << QRect(320, 140, 1280, 800) << QSize(960, 600);
        QTest::newRow("exactly 1280 x 800") << QRect(0, 0, 1280, 800) << none << QRect(0, 0, 1280, 800)
                                            << QSize(960, 600);
        QTest::newRow("framed on a screen with room") << QRect(0, 0, 1920, 1080) << framed
                                                      << QRect(320, 149, 1280, 800) << QSize(960, 600);
        // 1366 x 768 with a 40 high taskbar at the bottom: as high as the area allows.
        QTest::newRow("1366 x 768 laptop, taskbar") << QRect(0, 0, 1366, 728) << none << QRect(43, 0, 1280, 728)
                                                    << QSize(960, 600);
        QTest::newRow("1366 x 768 laptop, taskbar, framed") << QRect(0, 0, 1366, 728) << framed
                                                            << QRect(43, 20, 1280, 707) << QSize(960, 600);
        // A taskbar at the top or the left moves the area's origin.
        QTest::newRow("taskbar at the top") << QRect(0, 32, 1366, 736) << none << QRect(43, 32, 1280, 736)
                                            << QSize(960, 600);
        QTest::newRow("taskbar at the left") << QRect(48, 0, 1318, 768) << framed << QRect(67, 20, 1280, 747)
                                             << QSize(960, 600);
        // 960 x 600: the whole area, and the minimum shrinks with it so the frame stays on it.
        QTest::newRow("960 x 600") << QRect(0, 0, 960, 600) << none << QRect(0, 0, 960, 600) << QSize(960, 600);
        QTest::newRow("960 x 600 framed") << QRect(0, 0, 960, 600) << framed << QRect(1, 20, 958, 579)
                                          << QSize(958, 579);
        QTest::newRow("smaller than the minimum") << QRect(0, 0, 800, 480) << none << QRect(0, 0, 800, 480)
                                                  << QSize(800, 480);
        QTest::newRow("narrow and tall") << QRect(0, 0, 900, 1600) << none << QRect(0, 400, 900, 800)
                                         << QSize(900, 600);
        // A second screen to the right of the first.
        QTest::newRow("second screen") << QRect(1920, 0, 1366, 728) << none << QRect(1963, 0, 1280, 728)
                                       << QSize(960, 600);
        // No screen known: the usual size, placed nowhere in particular.
        QTest::newRow("no screen") << QRect() << none << QRect(0, 0, 1280, 800) << QSize(960, 600);
        // A frame larger than the area still leaves a window of some size.
        QTest::newRow("absurd frame") << QRect(0, 0, 100, 100) << QMargins(60, 60, 60, 60)
                                      << QRect(60, 60, 1, 1) << QSize(1, 1);
    }
    void placesTheWindow()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, geometry);
        QFETCH(QSize, minimum);
        const Placement placement = windowfit::placeWindow(available, frame);
        QCOMPARE(placement.geometry, geometry);
        QCOMPARE(placement.minimum, minimum);
        if (!available.isEmpty() && available.width() > frame.left() + frame.right()
            && available.height() > frame.top() + frame.bottom()) {
            // The frame around the content lies inside the area.
            QVERIFY(available.contains(placement.geometry.marginsAdded(frame)));
            QVERIFY(placement.geometry.width() >= placement.minimum.width());
            QVERIFY(placement.geometry.height() >= placement.minimum.height());
        }
    }
};

QTEST_APPLESS_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
