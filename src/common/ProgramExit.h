// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#pragma once

// Ends the program with `code` once it has finished its own work: its windows closed, its
// files written, its log closed.
//
// On Windows the process ends at once, without the libraries' exit-time clean-up. That clean-up
// runs after Windows has stopped every other thread wherever it was, and the MinGW runtime's
// (libstdc++ deleting its thread keys) waits for a lock that such a thread may have held: the
// program would then never end, its window gone and its files still locked. Nothing of ours is
// left for that clean-up. Elsewhere this returns `code` for main to return.
int exitProgram(int code);
