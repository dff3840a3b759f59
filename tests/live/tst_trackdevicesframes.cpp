// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "Console.h"
#include "TrackDevicesFrames.h"

#include <QTest>

// The frames of "adb track-devices" however the pipe cuts its reads.
class TestTrackDevicesFrames : public QObject {
    Q_OBJECT

private slots:
    void framesAcrossReads_data()
    {
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<QByteArrayList>("frames");
        QTest::addColumn<bool>("malformed");
        // Bytes still held after the last read, waiting for the rest of their frame.
        QTest::addColumn<int>("pending");

        // A length of zero is a whole frame with an empty body, so one empty frame is expected,
        // not an empty list.
        QTest::newRow("no device") << QByteArrayList{"0000"} << QByteArrayList{""} << false << 0;
        // The header is four hex digits giving the body's length: 000c is 12, for SER1, a tab,
        // device and a newline (4+1+6+1).
        QTest::newRow("one device") << QByteArrayList{"000cSER1\tdevice\n"} << QByteArrayList{"SER1\tdevice\n"}
                                    << false << 0;
        // 0019 is 25, the 12 bytes of the first line and 13 of the second.
        QTest::newRow("two frames in one read")
            << QByteArrayList{"000cSER1\tdevice\n0019SER1\tdevice\nSER2\toffline\n"}
            << QByteArrayList{"SER1\tdevice\n", "SER1\tdevice\nSER2\toffline\n"} << false << 0;
        QTest::newRow("header cut in two") << QByteArrayList{"00", "0cSER1\tdevice\n"}
                                           << QByteArrayList{"SER1\tdevice\n"} << false << 0;
        QTest::newRow("body cut in two") << QByteArrayList{"000cSER1\tde", "vice\n"}
                                         << QByteArrayList{"SER1\tdevice\n"} << false << 0;
        // The 8 pending bytes are the header 000c and SER1: a header counts until its body is
        // complete.
        QTest::newRow("frame and part of the next") << QByteArrayList{"0000000cSER1"} << QByteArrayList{""}
                                                   << false << 8;
        // 001A is 26 (12+1+12+1).
        QTest::newRow("upper-case length") << QByteArrayList{"001AR58N12ABCDEF\tunauthorized\n"}
                                           << QByteArrayList{"R58N12ABCDEF\tunauthorized\n"} << false << 0;
        // The length covers the CR as well, 13 bytes, and the body comes out unchanged.
        QTest::newRow("CRLF and no final line end")
            << QByteArrayList{"000dSER1\tdevice\r\n", "000cSER2\toffline"}
            << QByteArrayList{"SER1\tdevice\r\n", "SER2\toffline"} << false << 0;
        // Bytes that cannot be a length are not kept, so nothing is pending afterwards.
        QTest::newRow("not a header") << QByteArrayList{"* daemon started\n"} << QByteArrayList{} << true << 0;
        // The frame completed before the garbage is still delivered.
        QTest::newRow("a frame, then garbage") << QByteArrayList{"0000", "zz01"} << QByteArrayList{""} << true << 0;
    }

    void framesAcrossReads()
    {
        QFETCH(QByteArrayList, reads);
        QFETCH(QByteArrayList, frames);
        QFETCH(bool, malformed);
        QFETCH(int, pending);

        TrackDevicesFrames parser;
        QByteArrayList all;
        // Each feed() reports on its own, so the flag is collected over all reads.
        bool sawMalformed = false;
        for (const QByteArray &read : reads) {
            const TrackDevicesFrames::Result result = parser.feed(read);
            all += result.frames;
            sawMalformed = sawMalformed || result.malformed;
        }
        QCOMPARE(all, frames);
        QCOMPARE(sawMalformed, malformed);
        QCOMPARE(parser.pendingBytes(), qsizetype(pending));
    }

    // A new process starts a new stream: the partial frame of the old one is forgotten.
    void resetForgetsAPartialFrame()
    {
        TrackDevicesFrames parser;
        QVERIFY(parser.feed("000cSER1").frames.isEmpty());
        // Without this, the next 0000 would count towards the 8 body bytes still missing and no
        // frame would come out.
        parser.reset();
        QCOMPARE(parser.pendingBytes(), qsizetype(0));
        QCOMPARE(parser.feed("0000").frames, QByteArrayList{""});
    }
};

QTEST_GUILESS_MAIN(TestTrackDevicesFrames)
#include "tst_trackdevicesframes.moc"
