// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "AppLocalizations.h"
#include "DeviceCardState.h"
#include "LaunchApp.h"
#include "LaunchProblems.h"
#include "MyAppState.h"

#include <QTest>

using launchproblem::Problem;
using launchproblem::Reading;

// Follows a failed launch from its raw text to what the operator reads on the phone's card.
// launchapp::outcomeOf turns the launch's result into an outcome and a reason, readProblem sorts
// the reason into a Problem, and problemSentence words that in English or Spanish; MyAppState's
// cardNeed and cardNeedWords give the card's two texts. The tables check these steps singly and
// then joined, so a failing row shows which step changed. The declaration here makes Problem known
// to Qt's meta-type system, through which the data tables pass their values.
Q_DECLARE_METATYPE(launchproblem::Problem)

class TestLaunchProblems : public QObject {
    Q_OBJECT

private slots:
    // adb's and the phone's words, as the card holds them, to what went wrong.
    void readsTheReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<Problem>("problem");
        // Filled only for ApkNotFound, with the path cut out of adb's message; the other problems
        // must leave it empty, even when the message names a file.
        QTest::addColumn<QString>("places");
        // True in every row of this table, the unknown and empty ones included: readProblem is
        // given adb's or the phone's text, and the bench's own file search takes another way,
        // tested in fileSearchIsTheBenchsOwnFinding().
        QTest::addColumn<bool>("adbWords");

        QTest::newRow("stat on Linux")
            << "adb: failed to stat /home/op/Downloads/dellivorn.apk: No such file or directory"
            << Problem::ApkNotFound << "/home/op/Downloads/dellivorn.apk" << true;
        // The path has a colon of its own, so the place cannot end at the first colon after
        // "stat": that would leave just "C".
        QTest::newRow("stat on Windows")
            << R"(adb: failed to stat C:\Users\ornel\Downloads\dellivorn.apk: No such file or directory)"
            << Problem::ApkNotFound << R"(C:\Users\ornel\Downloads\dellivorn.apk)" << true;
        // The older wording puts the path in quotes, which must not end up in the place.
        QTest::newRow("older adb's stat") << "error: cannot stat 'dellivorn.apk': No such file or directory"
                                          << Problem::ApkNotFound << "dellivorn.apk" << true;
        // The code is found behind adb's own prefix and file path. The path is not reported as a
        // place, since the file was there and it was the phone that refused it.
        QTest::newRow("installs over USB refused")
            << "adb: failed to install /x/dellivorn.apk: Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled "
               "by user]"
            << Problem::InstallsRefused << "" << true;
        // The same code without adb's prefix must read the same, so the reading cannot depend on
        // how the line begins.
        QTest::newRow("old adb's Failure line") << "Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]"
                                                << Problem::InstallsRefused << "" << true;
        // The code decides, not the words after it: the restricted rows above also say "canceled
        // by user", yet they call for a phone setting to be changed, while this one only needs the
        // operator to accept.
        QTest::newRow("declined on the phone")
            << "adb: failed to install a.apk: Failure [INSTALL_FAILED_ABORTED: User rejected permissions]"
            << Problem::InstallDeclined << "" << true;
        // Here the code is closed by the bracket at once, with no colon and explanation after it;
        // both endings must be recognised.
        QTest::newRow("no space") << "adb: failed to install a.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"
                                  << Problem::NoSpace << "" << true;
        // A downgrade, a foreign signature and an app that already exists share one Problem
        // because the operator's remedy is the same: uninstall what is on the phone.
        QTest::newRow("newer one there")
            << "Failure [INSTALL_FAILED_VERSION_DOWNGRADE: Downgrade detected: Update version code 3 is older than "
               "current 5]"
            << Problem::OtherVersion << "" << true;
        QTest::newRow("other signature")
            << "Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: Package com.orbelquantex.dellivorn signatures do not "
               "match previously installed version; ignoring!]"
            << Problem::OtherVersion << "" << true;
        QTest::newRow("already there") << "Failure [INSTALL_FAILED_ALREADY_EXISTS]" << Problem::OtherVersion << ""
                                       << true;
        // This code begins with INSTALL_PARSE_FAILED instead of INSTALL_FAILED, so a match on the
        // commoner prefix alone would miss it. NOT_APK below has the same prefix but another
        // meaning, so the prefix does not settle the problem either.
        QTest::newRow("old phones' signature check")
            << "Failure [INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES]" << Problem::OtherVersion << "" << true;
        QTest::newRow("android too old")
            << "Failure [INSTALL_FAILED_OLDER_SDK: Requires newer sdk version #30 (current version is #28)]"
            << Problem::AndroidTooOld << "" << true;
        QTest::newRow("not an app") << "Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed to parse /data/app/vmdl.tmp]"
                                    << Problem::ApkDamaged << "" << true;
        QTest::newRow("invalid apk") << "Failure [INSTALL_FAILED_INVALID_APK: Split null was defined multiple times]"
                                     << Problem::ApkDamaged << "" << true;
        // A well-formed code that has no Problem of its own falls back to Unknown instead of being
        // forced into the nearest one.
        QTest::newRow("unknown code") << "Failure [INSTALL_FAILED_VERIFICATION_FAILURE]" << Problem::Unknown << ""
                                      << true;
        // Codes are matched in capitals only; this lower-case word must not be taken for a storage
        // failure although it speaks of no space.
        QTest::newRow("code-like word is not a code") << "Failure [install_failed_no_space]" << Problem::Unknown
                                                      << "" << true;
        // The activity manager reports a missing screen in two wordings, one for a class it cannot
        // find and one for an intent it cannot resolve. Both mean that the installed app lacks the
        // test screen.
        QTest::newRow("no test screen")
            << "Error: Activity class {com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest} "
               "does not exist."
            << Problem::TestScreenMissing << "" << true;
        QTest::newRow("intent unresolved")
            << "Error: Activity not started, unable to resolve Intent { flg=0x10000000 "
               "cmp=com.orbelquantex.dellivorn/.ui.activity.StartTest }"
            << Problem::TestScreenMissing << "" << true;
        // This line and the permission denial below usually come together, but each must be enough
        // by itself, as the reason may hold only one of them.
        QTest::newRow("start refused: exception line")
            << "Exception occurred while executing 'start':" << Problem::StartRefused << "" << true;
        QTest::newRow("start refused: permission denial")
            << "java.lang.SecurityException: Permission Denial: starting Intent { cmp=com.orbelquantex.dellivorn/"
               ".ui.activity.StartTest } from null (pid=1, uid=2000) not exported from uid 10123"
            << Problem::StartRefused << "" << true;
        QTest::newRow("offline phone") << "adb: device offline" << Problem::Unknown << "" << true;
        // Ends in the same "No such file or directory" as the stat rows, but here it is adb itself
        // that could not be started. Matching on that ending alone would wrongly report the
        // installation file as missing.
        QTest::newRow("adb cannot start") << "Failed to start adb process: No such file or directory"
                                          << Problem::Unknown << "" << true;
        // An empty reason is valid input and reads as Unknown, so a launch that failed without a
        // word still gets the plain failure sentence.
        QTest::newRow("empty") << "" << Problem::Unknown << "" << true;
    }
    void readsTheReason()
    {
        QFETCH(QString, reason);
        QFETCH(Problem, problem);
        QFETCH(QString, places);
        QFETCH(bool, adbWords);
        // All three fields are compared, so a row also fails when the problem is right but a path
        // was picked up by mistake.
        const Reading reading = launchproblem::readProblem(reason);
        QCOMPARE(reading.problem, problem);
        QCOMPARE(reading.places, places);
        QCOMPARE(reading.adbWords, adbWords);
    }

    // The reason as the card gets it: the launch's result text through launchapp::outcomeOf.
    void readsWhatTheLaunchGives_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<Problem>("problem");

        // Unlike the rows of readsTheReason_data(), these texts carry the launch's own
        // "Installation failed: " in front and a line end behind, as outcomeOf receives them.
        QTest::newRow("stat") << "Installation failed: adb: failed to stat /home/op/Downloads/dellivorn.apk: No such "
                                 "file or directory\n"
                              << Problem::ApkNotFound;
        QTest::newRow("restricted")
            << "Installation failed: adb: failed to install /home/op/Downloads/dellivorn.apk: Failure "
               "[INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]\n"
            << Problem::InstallsRefused;
        // No "failed" prefix here: the text opens with the ordinary "Starting:" line and the
        // telling error comes only on the third line. outcomeOf must still see a failure and keep
        // that line in the reason.
        QTest::newRow("activity class") << "Starting: Intent { cmp=com.orbelquantex.dellivorn/.ui.activity.StartTest }\n"
                                           "Error type 3\nError: Activity class "
                                           "{com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity."
                                           "StartTest} does not exist.\n"
                                        << Problem::TestScreenMissing;
        // The reason spans two lines, either of which is enough for StartRefused, so the row holds
        // whether outcomeOf keeps one or both.
        QTest::newRow("security exception")
            << "Launch failed: Exception occurred while executing 'start':\njava.lang.SecurityException: Permission "
               "Denial\n"
            << Problem::StartRefused;
    }
    void readsWhatTheLaunchGives()
    {
        QFETCH(QString, result);
        QFETCH(Problem, problem);
        // Only the problem is compared: the exact cutting of the reason may change as long as
        // readProblem still finds what it needs in it.
        QCOMPARE(launchproblem::readProblem(launchapp::outcomeOf(result).reason).problem, problem);
    }

    // The bench's own search for the file is no adb failure: the launch's result gives the card
    // its own need with the folders looked in, which the card's sentence names whole, with
    // nothing below it.
    void fileSearchIsTheBenchsOwnFinding_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("sentence");

        // The part after "looked in: " becomes the outcome's reason unchanged, semicolons and
        // backslashes included, and then stands between the brackets of the sentence. Raw strings
        // keep the backslashes single; the sentence is split in two literals only for its length.
        QTest::newRow("file search found nothing")
            << R"(Installation failed: dellivorn.apk not found; looked in: C:\Users\ornel\Downloads; D:\apk)"
            << R"(C:\Users\ornel\Downloads; D:\apk)"
            << R"(The test app's installation file, dellivorn.apk, is not on this PC (looked in: C:\Users\ornel\Downloads; )"
               R"(D:\apk). Copy it there, then plug the phone in again.)";
        // With nothing after "looked in: " the sentence loses its brackets, and "Copy it there"
        // becomes "Copy it to the Downloads folder", because "there" would refer to nothing.
        QTest::newRow("file search, no places")
            << "Installation failed: dellivorn.apk not found; looked in: " << ""
            << "The test app's installation file, dellivorn.apk, is not on this PC. Copy it to the Downloads folder, "
               "then plug the phone in again.";
    }
    void fileSearchIsTheBenchsOwnFinding()
    {
        QFETCH(QString, result);
        QFETCH(QString, places);
        QFETCH(QString, sentence);
        // One result text is followed through every step: the outcome and its reason, the need the
        // card derives from the outcome, then the sentence and the words below it. The reason is
        // handed on as outcomeOf gave it, so a change in its form shows up in the sentence too.
        const launchapp::LaunchOutcome outcome = launchapp::outcomeOf(result);
        QCOMPARE(outcome.outcome, launchapp::Outcome::AppFileMissing);
        QCOMPARE(outcome.reason, places);
        QCOMPARE(card::needForLaunch(outcome.outcome), card::Need::AppFileMissing);
        MyAppState state(nullptr);
        QCOMPARE(state.cardNeed(DeviceCardState::AppFileMissing, outcome.reason, QStringLiteral("en")), sentence);
        // Nothing may stand below the sentence, as it already names the folders and there are no
        // words of adb to quote.
        QCOMPARE(state.cardNeedWords(DeviceCardState::AppFileMissing, outcome.reason, QStringLiteral("en")), QString());
    }

    // Every problem has its sentence in both languages; an unknown one is the plain failure.
    void sentences_data()
    {
        QTest::addColumn<Reading>("reading");
        // Tells a failed installation from a failed start. It matters for Unknown, where the same
        // reading gives two different sentences; the other rows carry the step in which their
        // problem arises.
        QTest::addColumn<bool>("install");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");

        QTest::newRow("file, places") << Reading{Problem::ApkNotFound, "C:\\apk; D:\\x", false} << true
            << "The test app's installation file, dellivorn.apk, is not on this PC (looked in: C:\\apk; D:\\x). Copy "
               "it there, then plug the phone in again."
            << "El archivo de instalación de la aplicación de pruebas, dellivorn.apk, no está en este PC (buscado "
               "en: C:\\apk; D:\\x). Cópielo allí y vuelva a conectar el teléfono.";
        // A place holding "%1" is put in as it stands.
        QTest::newRow("file, place with %1") << Reading{Problem::ApkNotFound, "/tmp/%1", true} << true
            << "The test app's installation file, dellivorn.apk, is not on this PC (looked in: /tmp/%1). Copy it "
               "there, then plug the phone in again."
            << "El archivo de instalación de la aplicación de pruebas, dellivorn.apk, no está en este PC (buscado "
               "en: /tmp/%1). Cópielo allí y vuelva a conectar el teléfono.";
        // The fallback wording when no folder is known, in Spanish as in English: it sends the
        // operator to the Downloads folder instead of to the places listed.
        QTest::newRow("file, no places") << Reading{Problem::ApkNotFound, "", false} << true
            << "The test app's installation file, dellivorn.apk, is not on this PC. Copy it to the Downloads folder, "
               "then plug the phone in again."
            << "El archivo de instalación de la aplicación de pruebas, dellivorn.apk, no está en este PC. Cópielo en "
               "la carpeta Descargas y vuelva a conectar el teléfono.";
        QTest::newRow("installs refused") << Reading{Problem::InstallsRefused, "", true} << true
            << "The phone does not allow installing apps over USB: allow it in the phone's developer options "
               "(Install via USB), then plug the phone in again."
            << "El teléfono no permite instalar aplicaciones por USB: permítalo en las opciones de desarrollador del "
               "teléfono (Instalar vía USB) y vuelva a conectarlo.";
        QTest::newRow("declined") << Reading{Problem::InstallDeclined, "", true} << true
            << "The installation was declined on the phone: plug the phone in again and accept the installation on "
               "its screen."
            << "La instalación se rechazó en el teléfono: vuelva a conectarlo y acepte la instalación en su pantalla.";
        QTest::newRow("no space") << Reading{Problem::NoSpace, "", true} << true
            << "Not enough free space on the phone for the test app: free some space, then plug the phone in again."
            << "No hay espacio libre suficiente en el teléfono para la aplicación de pruebas: libere espacio y "
               "vuelva a conectarlo.";
        QTest::newRow("other version") << Reading{Problem::OtherVersion, "", true} << true
            << "Another version of the test app is already on the phone: uninstall it, then plug the phone in again."
            << "Ya hay otra versión de la aplicación de pruebas en el teléfono: desinstálela y vuelva a conectar el "
               "teléfono.";
        // The one known problem whose sentence gives no next step: plugging the phone in again
        // would not help.
        QTest::newRow("android too old") << Reading{Problem::AndroidTooOld, "", true} << true
            << "The phone's Android version is too old for the test app."
            << "La versión de Android del teléfono es demasiado antigua para la aplicación de pruebas.";
        QTest::newRow("damaged file") << Reading{Problem::ApkDamaged, "", true} << true
            << "The test app's installation file on this PC is damaged: copy dellivorn.apk again, then plug the "
               "phone in again."
            << "El archivo de instalación de la aplicación de pruebas en este PC está dañado: vuelva a copiar "
               "dellivorn.apk y vuelva a conectar el teléfono.";
        QTest::newRow("no test screen") << Reading{Problem::TestScreenMissing, "", true} << false
            << "The test app on the phone has no test screen (another version?): uninstall it, then plug the phone "
               "in again."
            << "La aplicación de pruebas del teléfono no tiene la pantalla de pruebas (¿otra versión?): desinstálela "
               "y vuelva a conectar el teléfono.";
        QTest::newRow("start refused") << Reading{Problem::StartRefused, "", true} << false
            << "The phone did not allow the test app to start: unlock the phone, then plug it in again."
            << "El teléfono no permitió iniciar la aplicación de pruebas: desbloquee el teléfono y vuelva a "
               "conectarlo.";
        // A default-made Reading must mean Unknown. Its sentences have no full stop at the end,
        // unlike those of the known problems, and the comparison is exact.
        QTest::newRow("unknown install") << Reading{} << true << "The test app could not be installed"
                                         << "No se pudo instalar la aplicación de pruebas";
        QTest::newRow("unknown start") << Reading{} << false << "The test app could not be started"
                                       << "No se pudo iniciar la aplicación de pruebas";
    }
    void sentences()
    {
        QFETCH(Reading, reading);
        QFETCH(bool, install);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        // The same reading goes through both languages, so a sentence changed in one of them alone
        // fails its row. The localization is passed in directly, which keeps this test free of any
        // application state and its current locale.
        QCOMPARE(launchproblem::problemSentence(reading, install, AppLocalizationsEn()), english);
        QCOMPARE(launchproblem::problemSentence(reading, install, AppLocalizationsEs()), spanish);
    }

    // What the card shows: the sentence, and below it adb's words when they are adb's.
    void cardTexts()
    {
        MyAppState state(nullptr);
        // The complete message, path and code included, because the card must show it below the
        // sentence exactly as adb gave it.
        const QString restricted = QStringLiteral(
            "adb: failed to install /x/dellivorn.apk: Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]");
        // Compared with the localization's own text, so this checks which sentence is chosen; its
        // exact wording is held by the "installs refused" row of sentences_data().
        QCOMPARE(state.cardNeed(DeviceCardState::InstallFailed, restricted, QStringLiteral("en")),
                 AppLocalizationsEn().installsRefused());
        QCOMPARE(state.cardNeedWords(DeviceCardState::InstallFailed, restricted, QStringLiteral("en")), restricted);
        // Unknown: the plain failure, adb's words as adb said them, markup and all.
        QCOMPARE(state.cardNeed(DeviceCardState::StartFailed, QStringLiteral("adb: <i>closed</i>"), QStringLiteral("en")),
                 QStringLiteral("The test app could not be started"));
        // The tags come back as they are, neither stripped nor escaped, so the text returned here
        // is still raw.
        QCOMPARE(state.cardNeedWords(DeviceCardState::StartFailed, QStringLiteral("adb: <i>closed</i>"),
                                     QStringLiteral("en")),
                 QStringLiteral("adb: <i>closed</i>"));
        // The bench's own file search (the card's detail: the folders looked in) is said whole by
        // the sentence.
        const QString search = QStringLiteral("/home/op/Downloads");
        // Only the bracketed part is looked for, which shows that the detail reaches the sentence;
        // the full wording is checked in fileSearchIsTheBenchsOwnFinding().
        QVERIFY(state.cardNeed(DeviceCardState::AppFileMissing, search, QStringLiteral("en"))
                    .contains(QStringLiteral("(looked in: /home/op/Downloads)")));
        QCOMPARE(state.cardNeedWords(DeviceCardState::AppFileMissing, search, QStringLiteral("en")), QString());
        // The phone's own states keep their texts, with nothing below.
        QCOMPARE(state.cardNeed(DeviceCardState::NotReady, QStringLiteral("recovery"), QStringLiteral("en")),
                 QStringLiteral("The phone is not ready: recovery"));
        // The detail is already part of the sentence above, so repeating it below would show
        // "recovery" twice.
        QCOMPARE(state.cardNeedWords(DeviceCardState::NotReady, QStringLiteral("recovery"), QStringLiteral("en")),
                 QString());
        // A card without a need has no detail, and asking for its words must give an empty text.
        QCOMPARE(state.cardNeedWords(DeviceCardState::None, QString(), QStringLiteral("en")), QString());
        // The state's locale is changed together with the language passed to cardNeed, so the two
        // agree in the check that follows. It comes last because the checks above all ask for
        // English.
        state._setLocale(kSpanishES);
        QCOMPARE(state.cardNeed(DeviceCardState::InstallFailed, restricted, QStringLiteral("es")),
                 AppLocalizationsEs().installsRefused());
    }
};

// The guiless main makes a QCoreApplication but no GUI application, so these tests run without a
// display.
QTEST_GUILESS_MAIN(TestLaunchProblems)
#include "tst_launchproblems.moc"
