// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

// Where a test finds the tree's files and the programs it runs. The folders live in one small
// source the build generates (bench_testpaths), not in each test's compile line: they differ
// from one clone to another, and a compile line naming them would keep the compiler cache that
// clones share from ever reusing a test's objects.
namespace testpaths {

// A file or folder of the source tree, by its path there ("packaging/central/schema.sql").
QString source(const QString &relative);
// A file or folder below tests/fixtures ("logcat/session.log"); the folder itself for "".
QString fixture(const QString &relative = QString());
// The folders of the fake adb and of its argument recorder (Windows programs in the Windows
// test build, shell scripts elsewhere).
QString fakeAdbDir();
QString fakeAdbArgvDir();
// Programs of this build ("" where the build has none): the application, the simulated
// phones, the library that slows file syncs down.
QString benchApp();
QString phoneSim();
QString slowSyncLibrary();

} // namespace testpaths
