// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// One simulated phone on a loopback port, spoken to as an adb server would: the payload limit
// a host announces in its CNXN.
#include "AdbMessage.h"
#include "Phone.h"
#include "ShellProtocol.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace phonesim;

namespace {

// The host side of one connection: sends messages, collects what the phone answers.
class Host {
public:
    // The handler is attached before the connection starts, so no answer is missed. It empties the
    // reader on each arrival, since one read may hold several messages or only part of one.
    explicit Host(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            m_reader.feed(m_socket.readAll());
            while (auto message = m_reader.next())
                m_received.append(*message);
        });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() { return m_socket.waitForConnected(5000); }
    void send(const AdbMessage &message) { m_socket.write(encodeMessage(message)); }
    // A failed connection attempt leaves the same state, so the tests check connected() first.
    bool closedByPhone() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    // The reference is writable so that a test can take messages out as it handles them.
    QList<AdbMessage> &received() { return m_received; }
    bool readerFailed() const { return m_reader.failed(); }

private:
    QTcpSocket m_socket;
    AdbMessageReader m_reader;
    QList<AdbMessage> m_received;
};

// The name matters to the tests, because it appears in the status lines they compare, such as
// "log-ended test".
PhoneProfile testProfile()
{
    PhoneProfile profile;
    profile.name = QStringLiteral("test");
    profile.properties = {{"ro.product.name", "t"}, {"ro.product.model", "T1"}, {"ro.product.device", "t"}};
    return profile;
}

} // namespace

// Phone and Host live in the same thread, so neither makes progress unless the event loop runs.
// The QTRY macros run it while they wait, and a plain check in their place would look before the
// other side had acted.
class TestTransport : public QObject {
    Q_OBJECT
private slots:
    // 0 used to leave the phone sending empty WRTEs for as long as the host acknowledged them.
    void payloadBelowTheSmallestMessageClosesTheConnection_data()
    {
        QTest::addColumn<uint32_t>("maxPayload");
        QTest::newRow("0") << uint32_t(0);
        // The highest refused value. The next test announces kMinHostPayload itself, so the two
        // fix the limit to the byte.
        QTest::newRow("one below an exit packet") << kMinHostPayload - 1;
    }
    void payloadBelowTheSmallestMessageClosesTheConnection()
    {
        QFETCH(uint32_t, maxPayload);
        QTemporaryDir dir;
        // Declared before the phone, whose callback writes to it, so that it outlives the phone.
        QStringList lines;
        Phone phone(testProfile(), dir.filePath("state"), [&](const QString &line) { lines << line; });
        QVERIFY(phone.plug(0));
        Host host(phone.port());
        QVERIFY(host.connected());
        host.send({kCmdCnxn, kAdbVersion, maxPayload, "host::features=shell_v2"});
        QTRY_VERIFY(host.closedByPhone());
        // The phone must hang up without even answering the CNXN.
        QVERIFY(host.received().isEmpty());
        QCOMPARE(lines, QStringList(QStringLiteral("note test transport error: host's maximum payload of %1 bytes is below %2")
                                        .arg(maxPayload)
                                        .arg(kMinHostPayload)));
    }

    // At the smallest limit a command's output still arrives whole, in WRTEs that keep to it.
    void smallestPayloadStillCarriesAWholeCommand()
    {
        QTemporaryDir dir;
        Phone phone(testProfile(), dir.filePath("state"), [](const QString &) {});
        QVERIFY(phone.plug(0));
        Host host(phone.port());
        QVERIFY(host.connected());
        host.send({kCmdCnxn, kAdbVersion, kMinHostPayload, "host::features=shell_v2"});
        QTRY_COMPARE(host.received().size(), 1);
        QCOMPARE(host.received()[0].command, kCmdCnxn);
        // The phone answers with the host's lower limit.
        QCOMPARE(host.received()[0].arg1, kMinHostPayload);

        const uint32_t hostId = 7;
        // The host names its own stream id and sends 0 for the phone's, which it doesn't know yet.
        // The 30 bytes include the closing NUL.
        host.send({kCmdOpen, hostId, 0, QByteArray("shell,v2,raw:echo hello-phone\0", 30)});
        QByteArray stream;
        bool closed = false;
        bool outsideLimit = false;
        // The lambda runs again on every retry, so what it gathers is kept outside it. A WRTE that
        // breaks the limit returns true at once, which ends the wait and leaves the verdict to the
        // check below.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            // Index 0 keeps the CNXN answer; later messages are taken from index 1, and OKAYs are
            // dropped.
            while (host.received().size() > 1) {
                const AdbMessage m = host.received().takeAt(1);
                if (m.command == kCmdWrte) {
                    if (m.data.isEmpty() || m.data.size() > qsizetype(kMinHostPayload)) {
                        outsideLimit = true;
                        return true;
                    }
                    stream += m.data;
                    // The phone's stream id comes from arg0 of its WRTE. Without this OKAY the
                    // phone would hold back the next piece.
                    host.send({kCmdOkay, hostId, m.arg0, {}});
                } else if (m.command == kCmdClse) {
                    closed = true;
                }
            }
            return closed;
        }()), 10000);
        QVERIFY2(!outsideLimit, "a WRTE empty or above the host's limit");
        QVERIFY(!host.readerFailed());
        QVERIFY(closed);
        // Compared only after joining, as packets may be cut anywhere between WRTEs: 17 bytes of
        // output packet, then 6 of exit packet.
        QCOMPARE(stream, encodeShellPacket(ShellPacketId::Stdout, "hello-phone\n") + encodeExitPacket(0));
    }

    // A phone with other apps' traffic logs it from its plug, and a reader of its log sees it;
    // ending the phone's log streams closes the reader's stream while the connection stays.
    void chatterIsReadUntilTheLogStreamIsEnded()
    {
        QTemporaryDir dir;
        QStringList reported;
        Phone phone(testProfile(), dir.filePath("state"), [&reported](const QString &line) { reported << line; });
        // Set before plug, since the chatter starts with it.
        phone.setChatter(200);
        QVERIFY(phone.plug(0));
        Host host(phone.port());
        QVERIFY(host.connected());
        host.send({kCmdCnxn, kAdbVersion, 4096, "host::features=shell_v2"});
        QTRY_COMPARE(host.received().size(), 1);

        const uint32_t hostId = 9;
        // This command has no end of its own, so a CLSE before endLogStreams would be an error.
        host.send({kCmdOpen, hostId, 0, QByteArray("shell,v2,raw:logcat\0", 20)});
        QByteArray stream;
        bool closed = false;
        const auto drain = [&] {
            while (host.received().size() > 1) {
                const AdbMessage m = host.received().takeAt(1);
                if (m.command == kCmdWrte) {
                    stream += m.data;
                    host.send({kCmdOkay, hostId, m.arg0, {}});
                } else if (m.command == kCmdClse) {
                    closed = true;
                }
            }
        };
        // The comma operator drains first and then counts, on every retry. The outer parentheses
        // keep the macro from taking the comma as an argument separator.
        QTRY_VERIFY_WITH_TIMEOUT((drain(), stream.count("WifiStateMachine: CMD_RSSI_POLL") >= 3), 10000);
        QVERIFY(stream.contains(" I ActivityManager: Start proc "));
        // Other apps' lines must carry neither the result tag nor the reset marker, or they could
        // be taken for a run.
        QVERIFY(!stream.contains(Phone::kResultTag.toUtf8()));
        QVERIFY(!stream.contains(Phone::kResetMarker.toUtf8()));
        QVERIFY(!closed);

        phone.endLogStreams();
        // Draining goes on here, because lines already under way still need their OKAY and the
        // CLSE has to be picked up.
        QTRY_VERIFY_WITH_TIMEOUT((drain(), closed), 10000);
        QVERIFY(!host.closedByPhone());
        // Only membership is tested, as the phone may report other events too.
        QVERIFY(reported.contains(QStringLiteral("log-ended test")));
    }
};

// Supplies a QCoreApplication, whose event loop the sockets need, without requiring a display.
QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
