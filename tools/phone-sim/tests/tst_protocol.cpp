// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// The simulator's framing and parsing, on canned bytes; the real adb exercises the rest
// (tests/e2e).
#include "AdbMessage.h"
#include "PhoneProfile.h"
#include "ShellProtocol.h"

#include <QProcess>
#include <QTest>

using namespace phonesim;

// Pins the simulator's wire formats and parsers to literal bytes and values. Encoder output is
// compared with fixed headers, and encoded streams are fed back to the readers whole, in pieces or
// with a damaged byte. A function ending in _data fills a table, and Qt Test runs the function of
// the same name once for each row. The cases share no state, as each one builds its own readers,
// requests and profiles.
class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void headerIsLittleEndianWithMagicAndCheck()
    {
        // The second argument has four different bytes, so a wrong byte order can't pass
        // unnoticed.
        const QByteArray bytes = encodeMessage({kCmdOkay, 7, 0x01020304, QByteArray("ab")});
        // The header takes 24 bytes and the payload 2.
        QCOMPARE(bytes.size(), 26);
        QCOMPARE(bytes.left(4), QByteArray("OKAY"));
        // The explicit length is needed because the text holds NUL bytes, at which a plain literal
        // would end.
        QCOMPARE(bytes.mid(4, 4), QByteArray("\x07\0\0\0", 4));
        QCOMPARE(bytes.mid(8, 4), QByteArray("\x04\x03\x02\x01", 4));
        QCOMPARE(bytes.mid(12, 4), QByteArray("\x02\0\0\0", 4));
        QCOMPARE(bytes.mid(16, 4), QByteArray("\xc3\0\0\0", 4)); // 'a' + 'b' = 0x61 + 0x62
        QCOMPARE(bytes.mid(20, 4), QByteArray("\xb0\xb4\xbe\xa6", 4)); // "OKAY" ^ 0xffffffff
        QCOMPARE(bytes.mid(24), QByteArray("ab"));
    }

    void readerReassemblesMessagesFedByteByByte()
    {
        QByteArray stream = encodeMessage({kCmdCnxn, kAdbVersion, kMaxPayload, "host::features=shell_v2"});
        // The 5000 bytes of 0x78 add up to 600000, so this check value needs more than 16 bits.
        stream += encodeMessage({kCmdWrte, 3, 1, QByteArray(5000, 'x')});
        stream += encodeMessage({kCmdClse, 3, 1, {}});
        AdbMessageReader reader;
        QList<AdbMessage> got;
        for (char c : stream) {
            // Single bytes make the reader stop at every possible split, inside headers as well as
            // payloads, and it must hand out nothing early.
            reader.feed(QByteArray(1, c));
            while (auto m = reader.next())
                got.append(*m);
        }
        QVERIFY(!reader.failed());
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].command, kCmdCnxn);
        QCOMPARE(got[0].arg1, kMaxPayload);
        QCOMPARE(got[0].data, QByteArray("host::features=shell_v2"));
        QCOMPARE(got[1].data, QByteArray(5000, 'x'));
        QCOMPARE(got[2].command, kCmdClse);
        QVERIFY(got[2].data.isEmpty());
    }

    // Each row overwrites one header byte of a valid message: the length starts at offset 12, the
    // check at 16 and the magic at 20.
    void readerAcceptsZeroCheckButRejectsBadOnes_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<char>("value");
        QTest::addColumn<bool>("fails");
        QTest::newRow("check 0, as hosts from 0x01000001 send it") << 16 << '\0' << false;
        QTest::newRow("wrong check") << 16 << '\x01' << true;
        QTest::newRow("wrong magic") << 20 << '\x00' << true;
        // Offset 15 is the highest byte of the little-endian length, so the 7-byte payload claims
        // 0x7f000007 bytes.
        QTest::newRow("length above the limit") << 15 << '\x7f' << true;
    }
    void readerAcceptsZeroCheckButRejectsBadOnes()
    {
        QFETCH(int, offset);
        QFETCH(char, value);
        QFETCH(bool, fails);
        QByteArray bytes = encodeMessage({kCmdWrte, 1, 2, "payload"});
        bytes[offset] = value;
        // The check of "payload" is 746, or 0x02ea, which fills two bytes. Clearing the upper
        // three makes the whole field equal to the row's value, 0 or 1.
        if (offset == 16)
            bytes[17] = bytes[18] = bytes[19] = '\0';
        AdbMessageReader reader;
        reader.feed(bytes);
        const auto message = reader.next();
        QCOMPARE(reader.failed(), fails);
        // A refused message must both set the failed state and yield nothing.
        QCOMPARE(message.has_value(), !fails);
        if (message)
            QCOMPARE(message->data, QByteArray("payload"));
    }

    void shellPacketsSplitAndJoined()
    {
        const QByteArray a = encodeShellPacket(ShellPacketId::Stdin, "echo hi\n");
        // Id 0 for Stdin, then the length 8 with its lowest byte first.
        QCOMPARE(a.left(5), QByteArray("\x00\x08\0\0\0", 5));
        QCOMPARE(encodeExitPacket(3), QByteArray("\x03\x01\0\0\0\x03", 6));
        QCOMPARE(encodeExitPacket(255).right(1), QByteArray("\xff"));
        const QByteArray stream = a + encodeShellPacket(ShellPacketId::CloseStdin, {});
        ShellPacketReader reader;
        // Seven bytes are the header and two of the eight data bytes, so no packet may come out
        // yet. The second feed brings the other six together with the whole CloseStdin packet.
        reader.feed(stream.left(7));
        QVERIFY(!reader.next());
        reader.feed(stream.mid(7));
        auto first = reader.next();
        QVERIFY(first);
        QCOMPARE(first->id, ShellPacketId::Stdin);
        QCOMPARE(first->data, QByteArray("echo hi\n"));
        auto second = reader.next();
        QVERIFY(second);
        // A packet without data is complete as soon as its five header bytes are there.
        QCOMPARE(second->id, ShellPacketId::CloseStdin);
        QVERIFY(!reader.next());
    }

    void serviceRequests()
    {
        // The count of 58 takes in the closing NUL, which the parser must strip from the command.
        auto r = parseServiceRequest(QByteArray("shell,v2,TERM=xterm-256color,raw:getprop ro.product.model\0", 58));
        QCOMPARE(r.kind, ServiceRequest::Kind::Shell);
        QVERIFY(r.shellV2);
        QCOMPARE(r.options, (QStringList{"v2", "TERM=xterm-256color", "raw"}));
        QCOMPARE(r.command, QStringLiteral("getprop ro.product.model"));

        // The command keeps its own colons and quotes.
        r = parseServiceRequest("shell,v2:export ANDROID_LOG_TAGS=\"''\"; exec logcat");
        QCOMPARE(r.command, QStringLiteral("export ANDROID_LOG_TAGS=\"''\"; exec logcat"));
        r = parseServiceRequest("shell:echo a:b");
        QVERIFY(!r.shellV2);
        QCOMPARE(r.command, QStringLiteral("echo a:b"));

        // The literal is split before 3000 because "\03000" would be read as the octal escape \030
        // followed by "00". Taking 1 from sizeof drops the terminator the compiler adds but keeps
        // the NUL written here.
        static const char install[] = "abb_exec:package\0install\0-S\0" "3000\0";
        r = parseServiceRequest(QByteArray(install, sizeof install - 1));
        QCOMPARE(r.kind, ServiceRequest::Kind::AbbExec);
        QCOMPARE(streamedInstallSize(r), std::optional<qint64>(3000));
        // "list" in place of "install" means there is no size to report.
        QCOMPARE(streamedInstallSize(parseServiceRequest(QByteArray("abb_exec:package\0list\0packages", 30))),
                 std::nullopt);
        // Here -S is present but "x" is no number. The 30 bytes include the literal's own
        // terminator, which the parser chops off.
        QCOMPARE(streamedInstallSize(parseServiceRequest(QByteArray("abb_exec:package\0install\0-S\0x", 30))),
                 std::nullopt);
        QCOMPARE(parseServiceRequest("sync:").kind, ServiceRequest::Kind::Unknown);
        // The word "shell" counts only with a colon or comma right after it.
        QCOMPARE(parseServiceRequest("shellfish:ls").kind, ServiceRequest::Kind::Unknown);
    }

    void logFollowers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("follows");
        QTest::newRow("adb logcat") << "export ANDROID_LOG_TAGS=\"''\"; exec logcat" << true;
        QTest::newRow("with format") << "logcat -v brief" << true;
        QTest::newRow("dump") << "exec logcat -d" << false;
        QTest::newRow("clear") << "logcat -c" << false;
        QTest::newRow("grep for logcat") << "pm list packages | grep logcat" << true;
        QTest::newRow("probe") << "dumpsys battery | grep level" << false;
        // The x after "logcat" is neither a space nor the end of the text, so the pattern doesn't
        // match.
        QTest::newRow("name inside a word") << "getprop logcatx" << false;
    }
    void logFollowers()
    {
        QFETCH(QString, command);
        QFETCH(bool, follows);
        QCOMPARE(followsLog(command), follows);
    }

    // The bench's IMEI pipe runs on the dump exactly as a phone's shell would run it.
    void imeiDumpGivesTheDigitsThroughCutAndTr_data()
    {
        // In each first row the second word is the digit count in hex, 0000000f for 15. The digits
        // follow as 16-bit characters, two to a word with the earlier one in the low half:
        // 00350033 is "3" then "5".
        QTest::addColumn<QString>("imei");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("15 digits") << "356800000000017"
                                   << "  0x00000000: 00000000 0000000f 00350033 00380036 '........3.5.6.8.'";
        QTest::newRow("14 digits") << "35693803564380"
                                   << "  0x00000000: 00000000 0000000e 00350033 00390036 '........3.5.6.9.'";
        QTest::newRow("16 digits") << "3569380356438091"
                                   << "  0x00000000: 00000000 00000010 00350033 00390036 '........3.5.6.9.'";
    }
    void imeiDumpGivesTheDigitsThroughCutAndTr()
    {
        QFETCH(QString, imei);
        QFETCH(QString, firstRow);
        const QString dump = imeiParcelDump(imei);
        QCOMPARE(dump.split('\n').value(1), firstRow);
        QProcess sh;
        // The text between the quotes starts at column 52. Columns 52 to 66 take 15 of its 16
        // characters, and the one left out is the dot after the last digit. tr then removes the
        // other dots and the line ends.
        sh.start("/bin/sh", {"-c", "cut -c 52-66 | tr -d '.[:space:]'"});
        QVERIFY(sh.waitForStarted());
        sh.write(dump.toUtf8());
        // cut reads until end of input, so without this the shell would not finish.
        sh.closeWriteChannel();
        QVERIFY(sh.waitForFinished());
        QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), imei);
    }

    void bannerCarriesNamesAndShellV2()
    {
        PhoneProfile p;
        p.properties = {{"ro.product.name", "panther"}, {"ro.product.model", "Pixel 7"}, {"ro.product.device", "pd"}};
        const QByteArray banner = deviceBanner(p);
        // The three properties must come straight after "device::" in this order, each closed by a
        // semicolon.
        QVERIFY(banner.startsWith("device::ro.product.name=panther;ro.product.model=Pixel 7;ro.product.device=pd;"));
        QVERIFY(banner.contains("features=shell_v2,"));
        // The commas on both sides make sure that abb_exec stands as a whole entry in the list.
        QVERIFY(banner.contains(",abb_exec,"));
    }

    void runHasTwentyChecksWithOverrides()
    {
        PhoneProfile p;
        // In these overrides -2 stands for an unsupported check and 0 for a failed one.
        p.checkOverrides = {{"NFC", -2}, {"Speaker", 0}};
        const auto checks = runChecks(p);
        // Overrides must replace the status of existing checks, not add entries, so the total
        // stays at 20.
        QCOMPARE(checks.size(), 20);
        int failed = 0, unsupported = 0;
        for (const auto &[name, status] : checks) {
            failed += status == 0;
            unsupported += status == -2;
        }
        // Exactly one of each also shows that no check without an override has either status.
        QCOMPARE(failed, 1);
        QCOMPARE(unsupported, 1);
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
