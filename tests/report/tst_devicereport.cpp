#include <QTest>
class TestDeviceReport : public QObject { Q_OBJECT };
QTEST_MAIN(TestDeviceReport)
#include "tst_devicereport.moc"
