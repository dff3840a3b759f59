// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ProbeParsing.h"

#include <QLocale>
#include <QProcess>
#include <QTest>
#include <clocale>



// Checks how text from a phone or from adb (clock, device lists, memory, storage, IMEI) becomes
// values, and what comes out when that text is empty, damaged or an error message. The checks are
// largely table-driven: a slot ending in _data fills rows, and Qt Test calls the slot of the same
// name once per row, which fetches its columns by name and compares one parser result. A column
// renamed or retyped on one side must change on the other. Two slots stand alone: one switches the
// process-wide locale and puts it back, the other feeds megabytes of junk to several parsers.
class TestProbeParsing : public QObject {
    Q_OBJECT
private slots:
    void deviceListing_data();
    void deviceListing();
    void trackedDevices_data();
    void trackedDevices();
    void ram_data();
    void ram();
    void sizeToGigabytes_data();
    void sizeToGigabytes();
    void storageClass_data();
    void storageClass();
    void rom_data();
    void rom();
    void imei_data();
    void imei();
    void imeiFromParcelDump_data();
    void imeiFromParcelDump();
    void logTime_data();
    void logTime();
    void numbersIgnoreTheDesktopLocale();
    void garbageNeverCrashes();
};

// The accepted form is MM-DD HH:MM:SS with a line end allowed after it. The result gains .000,
// since the phone's text has no fraction. Other text gives an empty string.
void TestProbeParsing::logTime_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");
    QTest::newRow("phone's clock") << "12-17 10:05:42\n" << "12-17 10:05:42.000";
    QTest::newRow("CR LF") << "01-02 00:00:00\r\n" << "01-02 00:00:00.000";
    QTest::newRow("refused") << "" << "";
    QTest::newRow("error text") << "date: bad format\n" << "";
    QTest::newRow("format not understood") << "%m-%d %H:%M:%S" << "";
    // This row and the next two have the right shape but name no real month, hour or day, so
    // checking the pattern of digits is not enough.
    QTest::newRow("month 13") << "13-01 10:00:00" << "";
    QTest::newRow("hour 24") << "12-17 24:00:00" << "";
    QTest::newRow("day 0") << "12-00 10:00:00" << "";
    QTest::newRow("with year") << "2026-12-17 10:05:42" << "";
    QTest::newRow("blank inside") << "12-17 10:05: 2" << "";
    // Unicode counts digits of other scripts as digits too; here they must be ASCII.
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662-17 10:05:42") << "";
    QTest::newRow("quote for the shell") << "12-17 10:05:4'" << "";
}

// The phone's clock becomes a logcat "-T" time only when it is exactly such a time: the text
// goes back to the phone as an argument.
void TestProbeParsing::logTime()
{
    QFETCH(QString, output);
    QFETCH(QString, expected);
    QCOMPARE(adb::logTimeFromDate(output), expected);
}

using Devices = QList<ListedDevice>;

// Lines may end in LF, CR LF or a lone CR, even mixed in one output. A tab separates the serial
// from the state.
void TestProbeParsing::deviceListing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<Devices>("expected");

    const QString header = QStringLiteral("List of devices attached");
    QTest::newRow("two devices, \\n") << header + "\nR58N12ABCDE\tdevice\nemulator-5554\tdevice\n\n"
                                     << Devices{{"R58N12ABCDE", "device"}, {"emulator-5554", "device"}};
    QTest::newRow("\\r\\n line ends leave no \\r") << header + "\r\nR58N\tdevice\r\nEMU\toffline\r\n\r\n"
                                                   << Devices{{"R58N", "device"}, {"EMU", "offline"}};
    QTest::newRow("lone \\r and no final line end") << header + "\rA\tdevice\rB\tdevice"
                                                    << Devices{{"A", "device"}, {"B", "device"}};
    QTest::newRow("mixed line ends") << header + "\nA\tdevice\r\nB\tdevice\rC\tdevice\n"
                                     << Devices{{"A", "device"}, {"B", "device"}, {"C", "device"}};
    QTest::newRow("unauthorized still listed") << header + "\nR58N\tunauthorized\n\n"
                                               << Devices{{"R58N", "unauthorized"}};
    QTest::newRow("no tab: whole line is the serial") << header + "\nweird line\n"
                                                      << Devices{{"weird line", ""}};
    // The serial keeps its leading blanks. Trimming the line before the cut would give "R58N" and
    // fail this row.
    QTest::newRow("cut on the untrimmed line") << header + "\n  R58N\tdevice\n" << Devices{{"  R58N", "device"}};
    // The line holding just a tab would otherwise become a device with an empty serial and state.
    QTest::newRow("blank and whitespace lines skipped") << header + "\n   \n\t\nA\tdevice\n\n"
                                                        << Devices{{"A", "device"}};
    // The state ends at the first blank, so product:x and model:y do not become part of it.
    QTest::newRow("extra columns after the state") << header + "\nA\tdevice product:x model:y\n"
                                                   << Devices{{"A", "device"}};
    QTest::newRow("duplicates kept") << header + "\nA\tdevice\nA\tdevice\n"
                                     << Devices{{"A", "device"}, {"A", "device"}};
    QTest::newRow("header and empty line only") << header + "\n\n" << Devices{};
    QTest::newRow("header without line end") << header << Devices{};
    QTest::newRow("nothing at all") << QString() << Devices{};
    // The header is dropped by position, whatever it says.
    QTest::newRow("first line always dropped") << QStringLiteral("A\tdevice\nB\tdevice\n") << Devices{{"B", "device"}};
}

void TestProbeParsing::deviceListing()
{
    QFETCH(QString, output);
    QFETCH(Devices, expected);
    QCOMPARE(adb::parseDeviceListing(output), expected);
}

// A tracker report has no header: its first line is a device like any other.
void TestProbeParsing::trackedDevices_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Devices>("expected");
    QTest::newRow("none connected") << QByteArray() << Devices{};
    // A serial may contain dots and colons, as for a device reached over the network, so the tab
    // has to be what ends it.
    QTest::newRow("every device with its state")
            << QByteArray("R58N12ABCDE\tdevice\n192.168.1.5:5555\toffline\nEMU\tunauthorized\n")
            << Devices{{"R58N12ABCDE", "device"}, {"192.168.1.5:5555", "offline"}, {"EMU", "unauthorized"}};
    QTest::newRow("no final line end") << QByteArray("A\tdevice") << Devices{{"A", "device"}};
    QTest::newRow("\r\n line ends") << QByteArray("A\tdevice\r\nB\tauthorizing\r\n")
                                      << Devices{{"A", "device"}, {"B", "authorizing"}};
}

void TestProbeParsing::trackedDevices()
{
    QFETCH(QByteArray, body);
    QFETCH(Devices, expected);
    QCOMPARE(adb::parseTrackedDevices(body), expected);
}

// The kB count is divided by 1048576, rounded to two decimals and raised to the next size in a
// fixed list: 7811891 kB is 7.45 GB and becomes 8.0 GB.
void TestProbeParsing::ram_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");

    QTest::newRow("7.45 GB") << "MemTotal:        7811891 kB" << "8.0 GB";
    QTest::newRow("exactly 8 x 1048576 kB") << "MemTotal:        8388608 kB" << "8.0 GB";
    // 8388609 / 1048576 is about 8.000001. Without the rounding to 8.00 it would exceed 8 and jump
    // to 12.0 GB.
    QTest::newRow("one kB more still rounds to 8.00") << "MemTotal:        8388609 kB" << "8.0 GB";
    QTest::newRow("8.01 GB goes up a size") << "MemTotal:        8399094 kB" << "12.0 GB";
    QTest::newRow("11.9 GB") << "MemTotal:       12478054 kB" << "12.0 GB";
    // The list has no size between 16 and 32, so 16.01 goes all the way up to 32.
    QTest::newRow("16.01 GB") << "MemTotal:       16787702 kB" << "32.0 GB";
    QTest::newRow("5.5 GB phone") << "MemTotal:        5772052 kB" << "6.0 GB";
    // Past 1024 there is no size left to go up to, so the value itself is shown with one decimal:
    // 1611137024 / 1048576 = 1536.5.
    QTest::newRow("above 1024 stays as it is") << "MemTotal: 1611137024 kB" << "1536.5 GB";
    QTest::newRow("above 1024, whole number") << "MemTotal: 2097152000 kB" << "2000.0 GB";
    QTest::newRow("line end and tabs around") << "\tMemTotal:\t8388608 kB\r\n" << "8.0 GB";
    // Text without a usable number counts as 0 kB, and 0 goes up to the smallest size, 2.0 GB.
    // Blank output differs: it gives Unknown, as the last two rows show.
    QTest::newRow("no number: as for 0") << "MemTotal:" << "2.0 GB";
    QTest::newRow("not a number: as for 0") << "MemTotal: lots kB" << "2.0 GB";
    QTest::newRow("decimal is not a whole number") << "MemTotal: 8388608.5 kB" << "2.0 GB";
    // The conversion has to fail as a whole; a wrapped or clipped number would land on some other
    // size.
    QTest::newRow("beyond 64 bits: as for 0") << "MemTotal: 99999999999999999999999 kB" << "2.0 GB";
    QTest::newRow("empty") << "" << "Unknown";
    QTest::newRow("whitespace only") << " \n " << "Unknown";
}

void TestProbeParsing::ram()
{
    QFETCH(QString, output);
    QFETCH(QString, expected);
    QCOMPARE(adb::ramFromMeminfo(output), expected);
}

// Units are steps of 1024 around G: 512M is 512 / 1024 = 0.5, and 1.2T is 1.2 x 1024 = 1228.8.
void TestProbeParsing::sizeToGigabytes_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("expected");

    QTest::newRow("5.8G") << "5.8" << "G" << 5.8;
    QTest::newRow("512M") << "512" << "M" << 0.5;
    QTest::newRow("1.2T") << "1.2" << "T" << 1228.8;
    QTest::newRow("1048576K") << "1048576" << "K" << 1.0;
    QTest::newRow("no unit") << "64" << "" << 64.0;
    QTest::newRow("unknown unit kept as is") << "64" << "Gi" << 64.0;
    QTest::newRow("lower-case unit kept as is") << "64" << "g" << 64.0;
    // Text that does not convert as a whole gives 0 rather than the number it begins with: 1.2.3
    // is not 1.2, and 28% is not 28.
    QTest::newRow("no digits") << "" << "G" << 0.0;
    QTest::newRow("two points") << "1.2.3" << "G" << 0.0;
    QTest::newRow("percent") << "28%" << "" << 0.0;
}

void TestProbeParsing::sizeToGigabytes()
{
    QFETCH(QString, number);
    QFETCH(QString, unit);
    QFETCH(double, expected);
    // For doubles QCOMPARE allows a tiny relative difference, which 1.2 x 1024 may need. Against
    // 0.0 it leaves no room, so a failed conversion has to give 0 itself.
    QCOMPARE(adb::_parseSizeToGB(number, unit), expected);
}

void TestProbeParsing::storageClass_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0.0 << "32GB";
    QTest::newRow("exactly 64") << 64.0 << "64GB";
    QTest::newRow("64.01") << 64.01 << "128GB";
    QTest::newRow("220") << 220.0 << "256GB";
    QTest::newRow("exactly 1024") << 1024.0 << "1024GB";
    QTest::newRow("1500") << 1500.0 << "> 1024GB";
}

void TestProbeParsing::storageClass()
{
    QFETCH(double, total);
    QFETCH(QString, expected);
    QCOMPARE(adb::_approximateSize(total), expected);
}

void TestProbeParsing::rom_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");

    // The total is the sum of the three columns after the device name: 110 + 30 + 80 = 220, which
    // goes up to 256GB.
    QTest::newRow("110G/30G/80G totals 220") << "/dev/block/dm-8   110G   30G   80G  28% /data" << "256GB";
    QTest::newRow("5.8G/0/0") << "/dev/block/sda9 5.8G 0 0 0% /data" << "32GB";
    QTest::newRow("megabytes") << "tmpfs 512M 512M 512M 33% /data" << "32GB";
    // Units are converted before adding: 1228.8 + 10 + 10 = 1248.8. With the T ignored the sum
    // would be 21.2 and the class 32GB.
    QTest::newRow("terabytes") << "/dev/block/dm-8 1.2T 10G 10G 1% /data" << "> 1024GB";
    // 50 + 5 + 5 = 60 gives 64GB; the second line's columns would give > 1024GB.
    QTest::newRow("first line's columns when several match")
        << "/dev/block/dm-8 50G 5G 5G 10% /data\n/dev/fuse 900G 900G 900G 50% /data/media" << "64GB";
    // Line ends separate pieces just as blanks do: 100 + 20 + 5 = 125 gives 128GB.
    QTest::newRow("columns spread over lines") << "/data\n100G\n20G\n5G" << "128GB";
    QTest::newRow("only three pieces") << "/dev/block/dm-8 110G 30G" << "Unknown";
    // Size, Used and Avail each convert to 0, and a total of 0 falls in the smallest class instead
    // of giving Unknown.
    QTest::newRow("header words count as 0") << "Filesystem Size Used Avail Use% Mounted" << "32GB";
    QTest::newRow("empty") << "" << "Unknown";
}

void TestProbeParsing::rom()
{
    QFETCH(QString, output);
    QFETCH(QString, expected);
    QCOMPARE(adb::romFromDf(output), expected);
}

// Once quotes are removed, the whole text has to be 14 to 17 ASCII digits; otherwise the result is
// empty.
void TestProbeParsing::imei_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("expected");

    QTest::newRow("15 digits") << "356821345678901" << "356821345678901";
    QTest::newRow("quotes around the digits") << "'356821345678901'" << "356821345678901";
    QTest::newRow("quotes inside") << "'3568'21345678'901" << "356821345678901";
    QTest::newRow("14 digits") << "35682134567890" << "35682134567890";
    QTest::newRow("17 digits") << "35682134567890123" << "35682134567890123";
    QTest::newRow("13 digits") << "3568213456789" << "";
    QTest::newRow("18 digits") << "356821345678901234" << "";
    // What the pipeline leaves of an Android 10 "Result: Parcel(... 'Requires READ_PRIVILEGED...')"
    QTest::newRow("Android 10 error text") << "Result:Parcel(ffffffff0000004f'ReqRESTR" << "";
    // The 14 digits before the letter would be long enough by themselves, so this row fails if a
    // partial match is accepted.
    QTest::newRow("digits and letters") << "35682134567890A" << "";
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("٣٥٦٨٢١٣٤٥٦٧٨٩٠١") << "";
    QTest::newRow("path characters") << "../../356821345" << "";
    QTest::newRow("empty") << "" << "";
}

void TestProbeParsing::imei()
{
    QFETCH(QString, output);
    QFETCH(QString, expected);
    QCOMPARE(adb::cleanImei(output), expected);
}

void TestProbeParsing::imeiFromParcelDump_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("expected");

    // An offset of 14 characters and four words of 9 put the opening quote in column 51 and the
    // text from 52 on. The three lines give 3568, 21345678 and 901, joined to 356821345678901.
    QTest::newRow("columns 52-66 read the quoted text") << "52-66" << "356821345678901";
    // Two columns to the left picks up the opening quotes and loses digits.
    QTest::newRow("columns 50-64 miss digits") << "50-64" << "";
}

// The phone runs the cut and tr; /bin/sh runs the same here on a real dump.
void TestProbeParsing::imeiFromParcelDump()
{
    QFETCH(QString, columns);
    QFETCH(QString, expected);

    const QByteArray dump =
        "Result: Parcel(\n"
        "  0x00000000: 00000000 0000000f 00350033 00380036 '........3.5.6.8.'\n"
        "  0x00000010: 00310032 00340033 00360035 00380037 '2.1.3.4.5.6.7.8.'\n"
        "  0x00000020: 00300039 00000031                   '9.0.1...        ')\n";
#ifdef Q_OS_WIN
    QSKIP("plays the phone's shell pipeline (cut, tr) with a local POSIX shell");
#endif
    QProcess shell;
    // tr removes the dots between digits, the padding and the line ends. The "Result" line is
    // shorter than the first column asked for, so cut leaves nothing of it.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("cut -c %1 | tr -d '.[:space:]'").arg(columns)});
    QVERIFY(shell.waitForStarted());
    shell.write(dump);
    // cut reads to the end of its input; with the pipe left open the shell would not finish and
    // the wait below would run out.
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished());
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(adb::cleanImei(QString::fromLatin1(shell.readAllStandardOutput())), expected);
}

// Spanish writes a decimal comma, so code that follows the locale could misread 5.8 or print
// 1536,5.
void TestProbeParsing::numbersIgnoreTheDesktopLocale()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    std::setlocale(LC_ALL, "es_ES.UTF-8"); // may be missing here; QLocale alone still counts
    const QString ram = adb::ramFromMeminfo(QStringLiteral("MemTotal: 1611137024 kB"));
    const QString rom = adb::romFromDf(QStringLiteral("/dev/block/dm-8 5.8G 30G 1.5G 9% /data"));
    const double size = adb::_parseSizeToGB(QStringLiteral("5.8"), QStringLiteral("G"));
    // Both locales are put back before the comparisons, because a failing QCOMPARE returns from
    // the slot at once and would leave the next slot running under Spanish.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(saved);
    QCOMPARE(ram, QStringLiteral("1536.5 GB"));
    // 5.8 + 30 + 1.5 = 37.3 gives 64GB. Were the two decimals read as 0, the total would be 30 and
    // the class 32GB.
    QCOMPARE(rom, QStringLiteral("64GB"));
    QCOMPARE(size, 5.8);
}

void TestProbeParsing::garbageNeverCrashes()
{
    QString garbage;
    garbage.reserve(4 * 1024 * 1024);
    for (int i = 0; i < 4 * 1024 * 1024; ++i)
        garbage.append(QChar(u"\t\r\n 9G.'xT%\0"[i % 11]));
    // The junk is not blank, so the memory parser has to give a size and not Unknown.
    QCOMPARE(adb::ramFromMeminfo(garbage).endsWith(QStringLiteral(" GB")), true);
    QVERIFY(!adb::romFromDf(garbage).isEmpty());
    QCOMPARE(adb::cleanImei(garbage), QString());
    // The junk repeats a tab, CR and LF throughout, so many device lines remain after the first
    // line is dropped.
    QVERIFY(adb::parseDeviceListing(garbage).size() > 0);
}

QTEST_GUILESS_MAIN(TestProbeParsing)
#include "tst_probeparsing.moc"
