#pragma once

// The tests' view of ChildProcesses (src/adb): how many adb processes it watches now, running
// or not yet destroyed. The application never asks.
namespace adb::childprocesses {
int count();
} // namespace adb::childprocesses
