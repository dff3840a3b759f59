// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "LaunchProblems.h"

#include "AppLocalizations.h"

#include <QRegularExpression>

namespace launchproblem {

namespace {

// The install's failure codes (Android's PackageManager names) and what they mean here.
struct CodeMeaning {
    const char *code;
    Problem problem;
};
constexpr CodeMeaning kInstallCodes[] = {
    {"INSTALL_FAILED_USER_RESTRICTED", Problem::InstallsRefused},
    {"INSTALL_FAILED_ABORTED", Problem::InstallDeclined},
    {"INSTALL_FAILED_INSUFFICIENT_STORAGE", Problem::NoSpace},
    {"INSTALL_FAILED_VERSION_DOWNGRADE", Problem::OtherVersion},
    {"INSTALL_FAILED_UPDATE_INCOMPATIBLE", Problem::OtherVersion},
    {"INSTALL_FAILED_ALREADY_EXISTS", Problem::OtherVersion},
    {"INSTALL_FAILED_DUPLICATE_PACKAGE", Problem::OtherVersion},
    // Older phones say a signature differs this way.
    {"INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES", Problem::OtherVersion},
    {"INSTALL_FAILED_OLDER_SDK", Problem::AndroidTooOld},
    {"INSTALL_FAILED_INVALID_APK", Problem::ApkDamaged},
};
// Any other INSTALL_PARSE_FAILED_... code: the file is not an app the phone can read.
const QString kParseFailed = QStringLiteral("INSTALL_PARSE_FAILED_");

} // namespace

Reading readProblem(const QString &reason)
{
    // "adb: failed to stat C:\Users\ornel\Downloads\dellivorn.apk: No such file or directory"
    // (older adb: "cannot stat 'x.apk': No such file or directory").
    static const QRegularExpression stat(
        QStringLiteral(R"((?:failed to|cannot) stat '?(.+?)'?: No such file or directory)"));
    if (const QRegularExpressionMatch match = stat.match(reason); match.hasMatch())
        return {Problem::ApkNotFound, match.captured(1), true};

    static const QRegularExpression code(QStringLiteral(R"(INSTALL_[A-Z_]+)"));
    if (const QRegularExpressionMatch match = code.match(reason); match.hasMatch()) {
        const QString found = match.captured(0);
        for (const CodeMeaning &meaning : kInstallCodes)
            if (found == QLatin1String(meaning.code))
                return {meaning.problem, {}, true};
        if (found.startsWith(kParseFailed))
            return {Problem::ApkDamaged, {}, true};
        return {};
    }

    // The activity manager's refusals ("Error: Activity class {...} does not exist.",
    // "Error: Activity not started, unable to resolve Intent { ... }", a SecurityException
    // or "Permission Denial", which it reports after "Exception occurred while executing 'start':").
    if (reason.contains(QLatin1String("does not exist"), Qt::CaseInsensitive)
        || reason.contains(QLatin1String("unable to resolve Intent"), Qt::CaseInsensitive))
        return {Problem::TestScreenMissing, {}, true};
    if (reason.contains(QLatin1String("SecurityException"))
        || reason.contains(QLatin1String("Security exception"), Qt::CaseInsensitive)
        || reason.contains(QLatin1String("Permission Denial"), Qt::CaseInsensitive)
        || reason.contains(QLatin1String("Exception occurred while executing 'start'"), Qt::CaseInsensitive))
        return {Problem::StartRefused, {}, true};
    return {};
}

QString problemSentence(const Reading &reading, bool install, const AppLocalizations &texts)
{
    switch (reading.problem) {
    case Problem::Unknown:
        break;
    case Problem::ApkNotFound:
        return texts.apkNotFound(reading.places);
    case Problem::InstallsRefused:
        return texts.installsRefused();
    case Problem::InstallDeclined:
        return texts.installDeclined();
    case Problem::NoSpace:
        return texts.noSpaceOnPhone();
    case Problem::OtherVersion:
        return texts.otherVersionInstalled();
    case Problem::AndroidTooOld:
        return texts.androidTooOld();
    case Problem::ApkDamaged:
        return texts.apkDamaged();
    case Problem::TestScreenMissing:
        return texts.testScreenMissing();
    case Problem::StartRefused:
        return texts.startRefused();
    }
    return install ? texts.appNotInstalled() : texts.appNotStarted();
}

} // namespace launchproblem
