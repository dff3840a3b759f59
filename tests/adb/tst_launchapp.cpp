// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AdbTestSupport.h"
#include "LaunchApp.h"
#include "ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using adbtest::FakeAdb;
using adbtest::runSync;

namespace {
// Short limits for the steps that never answer, the install's twice the others', widened by
// what a run of the fake adb costs here.
adb::RunLimits stepLimits()
{
    // The expected timeout texts in stepPastItsLimit_data() come from one call and the launcher's
    // limits from another, so both calls have to yield values that print alike.
    return adbtest::shortLimits(adbtest::limit(std::chrono::milliseconds(200)),
                                adbtest::limit(std::chrono::milliseconds(400)));
}

const QString kSerial = QStringLiteral("R58N12ABCDE");
// The fake adb is given this as one string, while kCheckArgv below expects the same words as
// separate arguments after "shell".
const QString kCheck = QStringLiteral("pm list packages com.orbelquantex.dellivorn");
const QString kStart =
    QStringLiteral("am start -n com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest");
// One pair of brackets per argument, so a path or command split at a blank would show. Built from
// kSerial during static initialisation, so it has to stay below it.
const QString kCheckArgv = "[-s][" + kSerial + "][shell][pm][list][packages][com.orbelquantex.dellivorn]";
const QString kStartArgv = "[-s][" + kSerial + "][shell][am][start][-n]"
                           "[com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest]";
const QString kWindowsFixed = QStringLiteral("C:\\Users\\ornel\\Downloads");
// Serves twice: as the output the fake gives for a start that works, and as the expected result of
// launchApplication(), which hands that output back unchanged, line end included.
const QString kStarted =
    QStringLiteral("Starting: Intent { cmp=com.orbelquantex.dellivorn/.ui.activity.StartTest }\n");
// The user's Downloads folder as the desktop names it (a home of the test's own whose
// user-dirs.dirs renames it, with a blank), so the install command shows where the file is taken from.
QTemporaryDir g_home;
#ifdef Q_OS_WIN
// On Windows the user's Downloads is the known folder, whatever HOME says: the file goes beside
// the test program (the last place looked in), unless a bench put it into the fixed folder.
QString downloadedApk()
{
    // Qt gives the program's folder with forward slashes. The path is compared as text with what
    // adb was given, so it is turned into the native form first.
    const QString fixed = kWindowsFixed + QStringLiteral("\\dellivorn.apk");
    return QFileInfo::exists(fixed) ? fixed
                                    : QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/dellivorn.apk");
}
#else
// The folder name has to match the one initTestCase() writes into user-dirs.dirs. Its blank lets
// the argv checks show that the path reaches adb as one argument.
QString downloadedApk() { return g_home.filePath(QStringLiteral("My Downloads/dellivorn.apk")); }
#endif
// The folders looked in when no folder has the file.
QStringList foldersLookedIn()
{
    // Asks the code under test for the list, whose order and spelling apkFoldersPerPlatform()
    // checks on its own. Call it only after initTestCase(), since elsewhere than on Windows the
    // Downloads location depends on HOME.
    return launchapp::companionApkFolders(
#ifdef Q_OS_WIN
            launchapp::Platform::Windows,
#else
            launchapp::Platform::Other,
#endif
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), QCoreApplication::applicationDirPath());
}
// The path stands here without quotes even when it holds a blank; that it is a single argument is
// checked through installArgv().
QString installCommand() { return QStringLiteral("install ") + downloadedApk(); }
// An installation file where the bench looks for it (its content is only ever read by adb).
bool placeApk()
{
    // Opening for writing creates or empties the file but does not create its folder, so this
    // returns false while the folder is missing. The file is closed, and so written out, when apk
    // goes out of scope.
    QFile apk(downloadedApk());
    return apk.open(QIODevice::WriteOnly) && apk.write("PK\x03\x04") == 4;
}
QString installArgv() { return "[-s][" + kSerial + "][install][" + downloadedApk() + "]"; }
} // namespace

// Tests the companion app's launch from the folder search up to the card's text. The tests share
// the temporary home and the installation file in it or beside the program: initTestCase() puts
// the file there, the launch tests rely on it, and the one test that takes it away puts it back.
// Qt Test runs the slots in the order declared, and calls a _data slot once before the rows of its
// test.
class TestLaunchApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // The temporary home deletes itself at exit, but on Windows the file lies outside it and has
    // to be removed here.
    void cleanupTestCase() { QFile::remove(downloadedApk()); }
    // Runs before each data row, not just each test. The tests compare the whole list of console
    // lines, so a row must not see those of the row before.
    void init() { testing::captureConsole(); }
    void cleanup() { console::setSink(nullptr); }

    void apkFoldersPerPlatform_data();
    void apkFoldersPerPlatform();
    void firstFolderWithTheFile_data();
    void firstFolderWithTheFile();
    void noInstallationFileNoInstall();
    void launch_data();
    void launch();
    void outcome_data();
    void outcome();
    void stepPastItsLimit_data();
    void stepPastItsLimit();
    void adbMissingThrows();
};

// Gives the process a home of its own before anything asks for the Downloads location. The order
// matters: the folder for the settings file comes first, then the file, then the environment that
// points to it, and last the Downloads folder that placeApk() writes into.
void TestLaunchApp::initTestCase()
{
    QVERIFY(g_home.isValid());
    QVERIFY(QDir(g_home.path()).mkpath(QStringLiteral(".config")));
    QFile dirs(g_home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/My Downloads\"\n");
    // Closing writes the buffered line to disk; QStandardPaths reads the file by name and could
    // otherwise find it empty.
    dirs.close();
    qputenv("HOME", g_home.path().toUtf8());
    // When set, this variable takes precedence over $HOME/.config, and the user-dirs.dirs written
    // above would not be read.
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir(g_home.path()).mkpath(QStringLiteral("My Downloads")));
    QVERIFY(placeApk());
}

void TestLaunchApp::apkFoldersPerPlatform_data()
{
    QTest::addColumn<launchapp::Platform>("platform");
    QTest::addColumn<QString>("downloadFolder");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QStringList>("folders");

    using launchapp::Platform;
    const QString program = QStringLiteral("C:\\Program Files\\Dellivorn Bench\\bin");
    // The platform is a parameter, so the Windows rows run on any system. Folders go in with
    // forward slashes, as Qt gives them, and are expected back with backslashes.
    QTest::newRow("Windows: fixed, the user's Downloads, the program's folder")
        << Platform::Windows << "C:/Users/José/Downloads" << "C:/Program Files/Dellivorn Bench/bin"
        << QStringList{kWindowsFixed, "C:\\Users\\José\\Downloads", program};
    // Once the separators are changed and the last slash dropped, this differs from the fixed
    // folder only in case. It is left out as a duplicate, the fixed spelling stays, and two
    // folders remain instead of three.
    QTest::newRow("Windows: the fixed folder's own user, named once, whatever the case")
        << Platform::Windows << "c:/users/ORNEL/Downloads/" << "C:/Program Files/Dellivorn Bench/bin"
        << QStringList{kWindowsFixed, program};
    QTest::newRow("Windows: Downloads moved to another drive")
        << Platform::Windows << "D:\\Datos\\Descargas" << "C:/Program Files/Dellivorn Bench/bin"
        << QStringList{kWindowsFixed, "D:\\Datos\\Descargas", program};
    // A trailing separator is dropped from other folders but not here: "E:" without it means the
    // current folder of that drive, not its root.
    QTest::newRow("Windows: a drive's root keeps its backslash")
        << Platform::Windows << "E:/" << "C:/Program Files/Dellivorn Bench/bin"
        << QStringList{kWindowsFixed, "E:\\", program};
    // An empty location must be skipped, not added as an empty entry, which would make the search
    // look for a path without a folder.
    QTest::newRow("Windows: no Downloads known") << Platform::Windows << "" << "C:/Program Files/Dellivorn Bench/bin"
                                                 << QStringList{kWindowsFixed, program};
    QTest::newRow("elsewhere: Downloads, then the program's folder")
        << Platform::Other << "/home/bench/Téléchargements du poste/" << "/usr/bin"
        << QStringList{"/home/bench/Téléchargements du poste", "/usr/bin"};
    // The two folders differ only in case, and both are kept, where the Windows rule would have
    // merged them.
    QTest::newRow("elsewhere: no fixed folder, case counts")
        << Platform::Other << "/home/bench/downloads" << "/home/bench/Downloads"
        << QStringList{"/home/bench/downloads", "/home/bench/Downloads"};
    // Folders are compared after cleaning: "/home/bench/Downloads/./" becomes
    // "/home/bench/Downloads", which is already in the list.
    QTest::newRow("elsewhere: the program in Downloads, named once")
        << Platform::Other << "/home/bench/Downloads" << "/home/bench/Downloads/./"
        << QStringList{"/home/bench/Downloads"};
}

void TestLaunchApp::apkFoldersPerPlatform()
{
    QFETCH(launchapp::Platform, platform);
    QFETCH(QString, downloadFolder);
    QFETCH(QString, programFolder);
    QFETCH(QStringList, folders);
    QCOMPARE(launchapp::companionApkFolders(platform, downloadFolder, programFolder), folders);
}

void TestLaunchApp::firstFolderWithTheFile_data()
{
    QTest::addColumn<launchapp::Platform>("platform");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QStringList>("install");

    using launchapp::Platform;
    const QStringList windows{kWindowsFixed, "C:\\Users\\José\\Downloads", "C:\\Program Files\\Dellivorn Bench\\bin"};
    const QString fixedApk = kWindowsFixed + "\\dellivorn.apk";
    const QString userApk = "C:\\Users\\José\\Downloads\\dellivorn.apk";
    const QString programApk = "C:\\Program Files\\Dellivorn Bench\\bin\\dellivorn.apk";
    // The existing files are listed in the reverse of the folder order, so a search that followed
    // the files instead of the folders would return programApk and fail.
    QTest::newRow("Windows: the fixed path first") << Platform::Windows << windows
                                                   << QStringList{programApk, userApk, fixedApk} << fixedApk
                                                   << QStringList{"-s", kSerial, "install", fixedApk};
    QTest::newRow("Windows: then the user's Downloads") << Platform::Windows << windows
                                                        << QStringList{programApk, userApk} << userApk
                                                        << QStringList{"-s", kSerial, "install", userApk};
    QTest::newRow("Windows: then beside the program") << Platform::Windows << windows << QStringList{programApk}
                                                      << programApk << QStringList{"-s", kSerial, "install", programApk};
    // The root already ends in a backslash, so joining the file name must not add another.
    QTest::newRow("Windows: a drive's root") << Platform::Windows << QStringList{"E:\\"}
                                             << QStringList{"E:\\dellivorn.apk"} << "E:\\dellivorn.apk"
                                             << QStringList{"-s", kSerial, "install", "E:\\dellivorn.apk"};
    QTest::newRow("Windows: none") << Platform::Windows << windows << QStringList{} << "" << QStringList{};
    QTest::newRow("elsewhere: a folder with blanks, one argument")
        << Platform::Other << QStringList{"/home/bench/Mis descargas", "/usr/bin"}
        << QStringList{"/usr/bin/dellivorn.apk", "/home/bench/Mis descargas/dellivorn.apk"}
        << "/home/bench/Mis descargas/dellivorn.apk"
        << QStringList{"-s", kSerial, "install", "/home/bench/Mis descargas/dellivorn.apk"};
}

void TestLaunchApp::firstFolderWithTheFile()
{
    QFETCH(launchapp::Platform, platform);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QFETCH(QStringList, install);
    // Records the candidates in the order they are tried. With the file only beside the program,
    // its index is 2 and three questions are expected; with the fixed path present, one; with no
    // file at all, one per folder, so three.
    QStringList asked;
    // The search asks this function whether a file exists, not the disk, so Windows paths can be
    // tested anywhere.
    const QString path = launchapp::firstCompanionApk(platform, folders, [&](const QString &candidate) {
        asked << candidate;
        return files.contains(candidate);
    });
    QCOMPARE(path, found);
    // Looked for in order, and no further than the first that has it.
    QCOMPARE(asked.size(), found.isEmpty() ? folders.size() : asked.indexOf(found) + 1);
    // The install column is empty in the row without a file, so that row checks the failure text
    // instead, with the folders joined by "; ".
    if (!found.isEmpty())
        QCOMPARE(launchapp::installArguments(kSerial, path), install);
    else
        QCOMPARE(launchapp::apkNotFoundResult(folders),
                 "Installation failed: dellivorn.apk not found; looked in: " + folders.join("; "));
}

// No folder has the file: adb install is not run, the result names every folder looked in, and
// so does the card's reason.
void TestLaunchApp::noInstallationFileNoInstall()
{
    // Has to come before the launch, as initTestCase() has put the file in place.
    QFile::remove(downloadedApk());
    FakeAdb fake(true);
    // A check that succeeds with no output means the app is not installed, which sends the launch
    // to the install step.
    fake.answer(kSerial, kCheck, 0, QString());
    // The start gets an answer although it must not run: a launch that went on regardless would
    // show up in the argv compared below.
    fake.answer(kSerial, kStart, 0, kStarted);
    LaunchApp launcher;
    const QString result = runSync(launcher.launchApplication(kSerial));
    const QStringList folders = foldersLookedIn();
    QCOMPARE(result, "Installation failed: dellivorn.apk not found; looked in: " + folders.join("; "));
    // The line appears although no install follows, so it is printed before the missing file ends
    // the launch.
    QCOMPARE(testing::consoleLines(), QStringList{"Installing app..."});
    QCOMPARE(fake.argv(), QStringList{kCheckArgv});
    // Feeds the real result text, not a copy, to outcomeOf(), so the message and the code that
    // reads it cannot drift apart unnoticed.
    const launchapp::LaunchOutcome outcome = launchapp::outcomeOf(result);
    QCOMPARE(outcome.outcome, launchapp::Outcome::AppFileMissing);
    QCOMPARE(outcome.reason, folders.join("; "));
#ifndef Q_OS_WIN
    // Shows that the redirected home took effect. Windows is left out because its Downloads folder
    // does not follow HOME.
    QCOMPARE(folders.first(), g_home.filePath(QStringLiteral("My Downloads")));
#endif
    // The launch tests that follow need the file again.
    QVERIFY(placeApk());
}

void TestLaunchApp::launch_data()
{
    // Answers of the phone: exit code and output of the check, install and start (-1: no answer).
    QTest::addColumn<int>("checkExit");
    QTest::addColumn<QString>("checkOut");
    QTest::addColumn<int>("installExit");
    QTest::addColumn<QString>("installErr");
    QTest::addColumn<int>("startExit");
    QTest::addColumn<QString>("startErr");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("argv");

    const QString installed = QStringLiteral("package:com.orbelquantex.dellivorn\n");
    QTest::newRow("already installed") << 0 << installed << -1 << "" << 0 << "" << kStarted
                                       << QStringList{"App is already installed.", "Launching app..."}
                                       << QStringList{kCheckArgv, kStartArgv};
    // Only the output decides: with exit code 1 but the package line present, the app still counts
    // as installed and no install runs.
    QTest::newRow("check's exit code not looked at") << 1 << installed << -1 << "" << 0 << "" << kStarted
                                                     << QStringList{"App is already installed.", "Launching app..."}
                                                     << QStringList{kCheckArgv, kStartArgv};
    // The package is looked for as part of the output, so
    // "package:com.orbelquantex.dellivorn.debug" matches because it begins with the wanted text.
    QTest::newRow("longer package name counts") << 0 << "package:com.orbelquantex.dellivorn.debug\n" << -1 << ""
                                                << 0 << "" << kStarted
                                                << QStringList{"App is already installed.", "Launching app..."}
                                                << QStringList{kCheckArgv, kStartArgv};
    QTest::newRow("not installed") << 0 << "" << 0 << "" << 0 << "" << kStarted
                                   << QStringList{"Installing app...", "App installed successfully.", "Launching app..."}
                                   << QStringList{kCheckArgv, installArgv(), kStartArgv};
    // The fake also prints "Performing Streamed Install" to standard output, yet the result holds
    // only the error output after its prefix. The argv ends with the install, so a failed install
    // stops the launch.
    QTest::newRow("install failing, no start")
        << 1 << "" << 1 << "adb: failed to stat " + downloadedApk() + ": No such file\n" << -1
        << "" << "Installation failed: adb: failed to stat " + downloadedApk() + ": No such file\n"
        << QStringList{"Installing app..."} << QStringList{kCheckArgv, installArgv()};
    QTest::newRow("start failing") << 0 << installed << -1 << "" << 1 << "Error: Activity class does not exist.\n"
                                   << "Launch failed: Error: Activity class does not exist.\n"
                                   << QStringList{"App is already installed.", "Launching app..."}
                                   << QStringList{kCheckArgv, kStartArgv};
}

void TestLaunchApp::launch()
{
    QFETCH(int, checkExit);
    QFETCH(QString, checkOut);
    QFETCH(int, installExit);
    QFETCH(QString, installErr);
    QFETCH(int, startExit);
    QFETCH(QString, startErr);
    QFETCH(QString, result);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, argv);

    FakeAdb fake(true);
    fake.answer(kSerial, kCheck, checkExit, checkOut);
    // With -1 nothing is registered for the step, since the row expects that it is never reached;
    // the argv comparison at the end confirms it.
    if (installExit >= 0)
        fake.answer(kSerial, installCommand(), installExit, QStringLiteral("Performing Streamed Install\n"), installErr);
    // A failing start gets empty standard output, so the text after "Launch failed: " can only
    // come from the error output.
    if (startExit >= 0)
        fake.answer(kSerial, kStart, startExit, startExit == 0 ? kStarted : QString(), startErr);

    LaunchApp launcher;
    QCOMPARE(runSync(launcher.launchApplication(kSerial)), result);
    QCOMPARE(testing::consoleLines(), lines);
    QCOMPARE(fake.argv(), argv);
}

// What the card says after a launch, read from the launch's result text.
void TestLaunchApp::outcome_data()
{
    using launchapp::Outcome;
    QTest::addColumn<QString>("result");
    // The enum is carried as an int, hence the casts in the rows and in outcome().
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("started") << "Starting: Intent { cmp=com.orbelquantex.dellivorn/.ui.activity.StartTest }\n"
                             << int(Outcome::Started) << "";
    // The prefix alone selects InstallFailed. The reason is what follows it, without the line end.
    QTest::newRow("no installation file")
            << "Installation failed: adb: failed to stat /home/op/Downloads/dellivorn.apk: No such file or directory\n"
            << int(Outcome::InstallFailed) << "adb: failed to stat /home/op/Downloads/dellivorn.apk: No such file or directory";
    // Shares the "Installation failed: " prefix with the row above; the words "dellivorn.apk not
    // found; looked in: " after it are what turn the outcome into AppFileMissing. Only the folder
    // list is left as the reason.
    QTest::newRow("installation file not on the PC: the folders, whole")
            << "Installation failed: dellivorn.apk not found; looked in: C:\\Users\\ornel\\Downloads; "
               "C:\\Users\\José\\Downloads; C:\\Program Files\\Dellivorn Bench\\bin"
            << int(Outcome::AppFileMissing)
            << "C:\\Users\\ornel\\Downloads; C:\\Users\\José\\Downloads; C:\\Program Files\\Dellivorn Bench\\bin";
    QTest::newRow("installation file not on the PC: long folders not cut at the reason's length")
            << "Installation failed: dellivorn.apk not found; looked in: /" + QString(300, u'd')
            << int(Outcome::AppFileMissing) << "/" + QString(300, u'd');
    // The first line with visible text is taken: the empty one and the one of two blanks are
    // passed over, and "adb: failed to install" further down is not used.
    QTest::newRow("reason after blank lines, \r\n")
            << "Installation failed: \r\n  \r\nPerforming Streamed Install\r\nadb: failed to install\r\n"
            << int(Outcome::InstallFailed) << "Performing Streamed Install";
    QTest::newRow("install failed, nothing said") << "Installation failed: " << int(Outcome::InstallFailed) << "";
    // The escape character and the tab are removed, not replaced, so "[31m" stays as plain text
    // and "!" follows "</b>" directly. The markup is kept as it is.
    QTest::newRow("control characters and markup stay text")
            << "Installation failed: \x1b[31m<b>boom</b>\t!\n" << int(Outcome::InstallFailed) << "[31m<b>boom</b>!";
    QTest::newRow("start refused by adb") << "Launch failed: error: device offline\n" << int(Outcome::StartFailed)
                                          << "error: device offline";
    // Without a "Launch failed: " prefix the text begins like a successful start, so the later
    // lines have to be looked at. "Error type 3" is passed over, and the line beginning "Error: "
    // becomes the reason.
    QTest::newRow("activity manager refused")
            << "Starting: Intent { cmp=x/y }\nError type 3\nError: Activity class {x/y} does not exist.\n"
            << int(Outcome::StartFailed) << "Error: Activity class {x/y} does not exist.";
    // The ellipsis counts towards the limit: kReasonLength - 1 characters and the ellipsis make
    // exactly kReasonLength.
    QTest::newRow("long reason cut") << "Launch failed: " + QString(300, u'x') << int(Outcome::StartFailed)
                                     << QString(launchapp::kReasonLength - 1, u'x') + QChar(0x2026);
}

void TestLaunchApp::outcome()
{
    QFETCH(QString, result);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    const launchapp::LaunchOutcome got = launchapp::outcomeOf(result);
    QCOMPARE(int(got.outcome), outcome);
    QCOMPARE(got.reason, reason);
}

void TestLaunchApp::stepPastItsLimit_data()
{
    QTest::addColumn<QString>("hangs");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("lines");

    const adb::RunLimits limits = stepLimits();
    const QString timedOut = QStringLiteral("ADB command timed out after ");
    // Common start of the console line for the check and the start, which share one limit; the row
    // adds " shell " and the command that hung.
    const QString command = timedOut + adbtest::secondsText(limits.command) + " s: adb -s " + kSerial;
    // A check that never answers gives no output: the install is tried, as for a refusing phone.
    QTest::newRow("installed check") << kCheck << true << kStarted
                                     << QStringList{command + " shell " + kCheck, "Installing app...",
                                                    "App installed successfully.", "Launching app..."};
    // The install has a limit of its own.
    QTest::newRow("install") << installCommand() << false << "Installation failed: "
                             << QStringList{"Installing app...", timedOut + adbtest::secondsText(limits.install)
                                                                     + " s: adb -s " + kSerial + " " + installCommand()};
    // A step that runs out of time leaves no error output, so the result is the bare prefix and
    // the time limit is told only on the console.
    QTest::newRow("start") << kStart << true << "Launch failed: "
                           << QStringList{"App is already installed.", "Launching app...", command + " shell " + kStart};
}

void TestLaunchApp::stepPastItsLimit()
{
    QFETCH(QString, hangs);
    QFETCH(bool, installed);
    QFETCH(QString, result);
    QFETCH(QStringList, lines);
    const adb::RunLimits limits = stepLimits();
    FakeAdb fake;
    fake.hang(kSerial, hangs); // the first matching answer wins
    // In the row where the check hangs, this answer is never reached. The app then counts as not
    // installed although the column says otherwise, and the install below is run.
    fake.answer(kSerial, kCheck, 0, installed ? QStringLiteral("package:com.orbelquantex.dellivorn\n") : QString());
    fake.answer(kSerial, installCommand(), 0, QStringLiteral("Success\n"));
    fake.answer(kSerial, kStart, 0, kStarted);

    // Takes the short limits so that a hanging step ends soon; the other tests use the launcher's
    // defaults.
    LaunchApp launcher(limits);
    QCOMPARE(runSync(launcher.launchApplication(kSerial)), result);
    QCOMPARE(testing::consoleLines(), lines);
}

void TestLaunchApp::adbMissingThrows()
{
    // Has to stay in scope until the launch has been tried. A missing adb is the one failure here
    // that leaves launchApplication() as an exception; a failed or timed-out step becomes result
    // text.
    adbtest::NoAdbOnPath noAdb;
    LaunchApp launcher;
    QVERIFY_THROWS_EXCEPTION(adb::ProcessStartError, runSync(launcher.launchApplication(kSerial)));
    // The check is the first step and already fails to start, so the launch ends before it has
    // printed a line.
    QVERIFY(testing::consoleLines().isEmpty());
}

// Creates a QCoreApplication without a GUI, which applicationDirPath() needs. The .moc include
// after it is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestLaunchApp)
#include "tst_launchapp.moc"
