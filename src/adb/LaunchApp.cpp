// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LaunchApp.h"

#include "Console.h"
#include "OnWorker.h"
#include "ProbeParsing.h"
#include "ProcessRunner.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Makes sure the companion app is on a phone and starts its test screen, with one adb run awaited
// after another: a package check, an install when the check does not find the app, then the start.
// launchApplication returns at the first step that fails, with a text whose prefix names that
// step. outcomeOf later sorts the same text by those prefixes, so the wording in the two must
// change together. The folder and path helpers take the platform as an argument and leave the disk
// to the caller's isFile.
const QString kPackageName = QStringLiteral("com.orbelquantex.dellivorn");
// Where benches were first set up to keep the installation file.
const QString kWindowsFixedFolder = QStringLiteral("C:\\Users\\ornel\\Downloads");
// Begins with the general "Installation failed: " prefix, so outcomeOf has to test for this longer
// text first.
const QString kApkNotFound = QStringLiteral("Installation failed: dellivorn.apk not found; looked in: ");
const QString kStartComponent =
    QStringLiteral("com.orbelquantex.dellivorn/com.orbelquantex.dellivorn.ui.activity.StartTest");

// Unlike the probe, these shell commands go to adb as separate arguments.
QStringList installedCheckArguments(const QString &serial)
{
    // The trailing name is a filter: pm lists only packages whose name contains it, so no match
    // means no package line.
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("pm"),
            QStringLiteral("list"), QStringLiteral("packages"), kPackageName};
}

QStringList startArguments(const QString &serial)
{
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("am"),
            QStringLiteral("start"), QStringLiteral("-n"), kStartComponent};
}

#ifdef Q_OS_WIN
constexpr launchapp::Platform kThisPlatform = launchapp::Platform::Windows;
#else
constexpr launchapp::Platform kThisPlatform = launchapp::Platform::Other;
#endif

// A folder written as the platform writes it: Windows' backslashes, no separator at the end
// (but for a drive's root), no "." or ".." steps.
QString platformFolder(launchapp::Platform platform, const QString &folder)
{
    // Elsewhere a backslash is an ordinary character of a file name and must not be turned into a
    // separator.
    if (platform != launchapp::Platform::Windows)
        return QDir::cleanPath(folder);
    // cleanPath works on forward slashes, hence the conversion there and back: "D:\Bench\..\Apps\"
    // becomes "D:/Apps", then "D:\Apps".
    QString clean = QDir::cleanPath(QString(folder).replace(u'\\', u'/'));
    // A bare "D:" means the current folder of that drive on Windows; the slash makes it the root
    // again.
    if (clean.size() == 2 && clean.at(1) == u':')
        clean += u'/';
    return clean.replace(u'/', u'\\');
}

} // namespace

QStringList launchapp::companionApkFolders(Platform platform, const QString &downloadFolder,
                                           const QString &programFolder)
{
    QStringList candidates;
    if (platform == Platform::Windows)
        candidates << kWindowsFixedFolder;
    // The order is the search order, since firstCompanionApk stops at its first hit.
    candidates << downloadFolder << programFolder;
    // Windows' file names ignore case: the fixed folder is the user's own Downloads for that user.
    const Qt::CaseSensitivity sameName = platform == Platform::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QStringList folders;
    for (const QString &candidate : std::as_const(candidates)) {
        // An empty folder would otherwise give a path at the root, such as "/dellivorn.apk".
        if (candidate.trimmed().isEmpty())
            continue;
        // Normalised before the comparison, so two spellings of one folder count as a repeat; the
        // earlier one keeps its place.
        const QString folder = platformFolder(platform, candidate);
        if (!folders.contains(folder, sameName))
            folders << folder;
    }
    return folders;
}

QString launchapp::apkPathIn(Platform platform, const QString &folder)
{
    const QChar separator = platform == Platform::Windows ? u'\\' : u'/';
    // A drive's root already ends with the separator: "D:\" gives "D:\dellivorn.apk", while
    // "D:\Bench" needs one added.
    return folder + (folder.endsWith(separator) ? QString() : QString(separator)) + QLatin1String(kApkFileName);
}

QString launchapp::firstCompanionApk(Platform platform, const QStringList &folders,
                                     const std::function<bool(const QString &)> &isFile)
{
    for (const QString &folder : folders) {
        const QString path = apkPathIn(platform, folder);
        if (isFile(path))
            return path;
    }
    return QString();
}

QString launchapp::apkNotFoundResult(const QStringList &folders)
{
    return kApkNotFound + folders.join(QStringLiteral("; "));
}

QStringList launchapp::installArguments(const QString &serial, const QString &apkPath)
{
    // install is a command of adb itself, not of the phone's shell, so apkPath names a file on
    // this computer.
    return {QStringLiteral("-s"), serial, QStringLiteral("install"), apkPath};
}

QString launchapp::oneLineReason(const QString &text, qsizetype limit)
{
    for (const QString &line : adb::splitLines(text)) {
        QString clean;
        for (const QChar c : line)
            if (!c.isNonCharacter() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
                clean.append(c);
        // Trimmed after the dropping, so a line made only of control characters counts as blank
        // and the next one is tried.
        clean = clean.trimmed();
        if (clean.isEmpty())
            continue;
        // The ellipsis counts towards the limit: with 200, a line of 250 characters keeps 199 and
        // the mark.
        if (clean.size() > limit)
            clean = clean.left(limit - 1) + QChar(0x2026);
        return clean;
    }
    return QString();
}

launchapp::LaunchOutcome launchapp::outcomeOf(const QString &result)
{
    static const QString installFailed = QStringLiteral("Installation failed: ");
    static const QString launchFailed = QStringLiteral("Launch failed: ");
    // Tested before the general install prefix, which would match too and report InstallFailed.
    if (result.startsWith(kApkNotFound))
        return {Outcome::AppFileMissing, oneLineReason(result.mid(kApkNotFound.size()), kFoldersLength)};
    if (result.startsWith(installFailed))
        return {Outcome::InstallFailed, oneLineReason(result.mid(installFailed.size()))};
    if (result.startsWith(launchFailed))
        return {Outcome::StartFailed, oneLineReason(result.mid(launchFailed.size()))};
    // The activity manager reports a start it refused on its output, the reason on the line
    // "Error: ..." (after a line "Error type 3", say).
    const QStringList lines = adb::splitLines(result);
    // The mark is the outer loop, so an "Error:" line anywhere wins over an earlier "Error type
    // 3"; the bare "Error" is only the fallback.
    for (const char *mark : {"Error:", "Error"})
        for (const QString &line : lines)
            if (line.trimmed().startsWith(QLatin1String(mark)))
                return {Outcome::StartFailed, oneLineReason(line)};
    // The default outcome is Started with no reason, which an empty text gets as well.
    return {};
}

// serial is taken by value because the coroutine still needs it after each suspension; the
// LaunchApp must outlive the task too, as m_limits is read between the runs.
QCoro::Task<QString> LaunchApp::launchApplication(QString serial)
{
    // The exit code is not looked at: a phone that refuses prints nothing, so the install is tried.
    const adb::ProcessResult check =
            co_await adb::runAdb(installedCheckArguments(serial), m_limits.command, m_limits.afterKill);
    if (check.standardOutput.contains(kPackageName)) {
        console::phoneLine(serial, QStringLiteral("App is already installed."));
    } else {
        console::phoneLine(serial, QStringLiteral("Installing app..."));
        const QStringList folders = launchapp::companionApkFolders(
                kThisPlatform, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                QCoreApplication::applicationDirPath());
        // A folder on a network share may keep the disk busy for a while: asked off the UI thread.
        QFuture<QString> looking = onWorker([folders] {
            return launchapp::firstCompanionApk(kThisPlatform, folders,
                                                [](const QString &path) { return QFileInfo(path).isFile(); });
        });
        const QString apkPath = co_await looking;
        if (apkPath.isEmpty())
            co_return launchapp::apkNotFoundResult(folders);
        // The install runs under its own limit, apart from the one for the short shell commands.
        const adb::ProcessResult install =
                co_await adb::runAdb(launchapp::installArguments(serial, apkPath), m_limits.install,
                                     m_limits.afterKill);
        if (install.exitCode != 0)
            co_return QStringLiteral("Installation failed: ") + install.standardError;
        console::phoneLine(serial, QStringLiteral("App installed successfully."));
    }

    console::phoneLine(serial, QStringLiteral("Launching app..."));
    const adb::ProcessResult start =
            co_await adb::runAdb(startArguments(serial), m_limits.command, m_limits.afterKill);
    if (start.exitCode != 0)
        co_return QStringLiteral("Launch failed: ") + start.standardError;
    // The start's output is handed back unjudged, because a refusal can come with a zero exit
    // code; outcomeOf finds it in the text.
    co_return start.standardOutput;
}
