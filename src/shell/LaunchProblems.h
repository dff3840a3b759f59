// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class AppLocalizations;

// What an operator should do about a phone the test app could not be installed on or started
// on, read from the reason the card holds (the one line launchapp::outcomeOf keeps of adb's
// words). Pure functions, no event loop.
namespace launchproblem {

enum class Problem {
    Unknown,           // said as adb said it
    ApkNotFound,       // the installation file is not on this PC
    InstallsRefused,   // INSTALL_FAILED_USER_RESTRICTED: installs over USB not allowed
    InstallDeclined,   // INSTALL_FAILED_ABORTED: declined on the phone's screen
    NoSpace,           // INSTALL_FAILED_INSUFFICIENT_STORAGE
    OtherVersion,      // another version in the way (downgrade, other signature, already there)
    AndroidTooOld,     // INSTALL_FAILED_OLDER_SDK
    ApkDamaged,        // the file is no installable app (INSTALL_PARSE_FAILED_..., INVALID_APK)
    TestScreenMissing, // the app on the phone has no such screen to start
    StartRefused,      // the phone refused to start the screen (a security exception)
};

struct Reading {
    Problem problem = Problem::Unknown;
    // ApkNotFound: where the file was looked for, as given ("; " between places).
    QString places;
    // Whether the reason is adb's or the phone's own words, kept below the sentence; the
    // bench's own finding that the file is on none of its folders (the card's AppFileMissing,
    // the folders its detail) is said whole by the sentence.
    bool adbWords = true;
    bool operator==(const Reading &) const = default;
};

// Reads one reason adb or the phone gave for an install or a start that failed, e.g.
//   "adb: failed to stat /home/op/Downloads/dellivorn.apk: No such file or directory"
//   "adb: failed to install /x/dellivorn.apk: Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]"
//   "Error: Activity class {com.orbelquantex.dellivorn/...StartTest} does not exist."
Reading readProblem(const QString &reason);

// The sentence the card shows: what went wrong and what to do, in the text set's language.
// An unknown reason gives the plain failure ("The test app could not be installed"), with
// adb's words below it. `install` tells an install from a start.
QString problemSentence(const Reading &reading, bool install, const AppLocalizations &texts);

} // namespace launchproblem
