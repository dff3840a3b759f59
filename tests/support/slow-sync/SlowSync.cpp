// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// Preloaded into a program under test (LD_PRELOAD), this makes every fsync and fdatasync of
// that program take SLOW_SYNC_MS milliseconds longer (default 100): a slow disk, so a test
// can stop the program while its writes are under way. Linux only.
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

void slowDown()
{
    const char *text = std::getenv("SLOW_SYNC_MS");
    const long ms = text ? std::atol(text) : 100;
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

using SyncCall = int (*)(int);

SyncCall next(const char *name)
{
    return reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int descriptor)
{
    static const SyncCall real = next("fsync");
    slowDown();
    return real(descriptor);
}

extern "C" int fdatasync(int descriptor)
{
    static const SyncCall real = next("fdatasync");
    slowDown();
    return real(descriptor);
}
