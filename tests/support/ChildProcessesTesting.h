// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

// The tests' view of ChildProcesses (src/adb): how many adb processes it watches now, running
// or not yet destroyed. The application never asks.
namespace adb::childprocesses {
int count();
} // namespace adb::childprocesses
