// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "RestartBackoff.h"

#include <QTest>

// Feeds RestartBackoff a sequence of runs, each with or without output, and compares the pauses it
// returns. One object serves a whole row, because each pause depends on the runs before it.
class TestRestartBackoff : public QObject {
    Q_OBJECT

private slots:
    void restartPauses_data()
    {
        QTest::addColumn<QList<bool>>("runsGaveOutput");
        QTest::addColumn<QList<int>>("delays");

        // After 8000, doubling would give 16000, which the cap cuts to 10000.
        QTest::newRow("keeps failing: doubles up to the cap")
            << QList<bool>{false, false, false, false, false, false} << QList<int>{1000, 2000, 4000, 8000, 10000, 10000};
        // The run with output takes the pause back to 1000, and the failure after it continues
        // from there with 2000.
        QTest::newRow("a run with output starts over")
            << QList<bool>{false, false, true, false} << QList<int>{1000, 2000, 1000, 2000};
        QTest::newRow("runs that keep giving output") << QList<bool>{true, true, true} << QList<int>{1000, 1000, 1000};
    }

    void restartPauses()
    {
        QFETCH(QList<bool>, runsGaveOutput);
        QFETCH(QList<int>, delays);
        RestartBackoff backoff;
        QList<int> taken;
        for (bool gaveOutput : runsGaveOutput)
            taken.append(backoff.nextDelay(gaveOutput));
        QCOMPARE(taken, delays);
    }
};

QTEST_GUILESS_MAIN(TestRestartBackoff)
#include "tst_restartbackoff.moc"
