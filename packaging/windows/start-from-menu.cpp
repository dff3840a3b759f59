// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// What the Start-menu shortcut runs: makes the user's "Documents\Dellivorn Bench" when it is
// missing and starts dellivorn-bench.exe (beside this program) in it, since the bench writes
// below its working folder and the installation folder is not writable. The folder is the
// user's who clicks, not the installing administrator's: a shortcut's own working folder is
// fixed when it is made, for every user alike. Exits once the bench has started; with no
// console to write to, a failure goes to the debugger output and the exit code.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace {

int fail(const std::wstring &what)
{
    const std::wstring line = L"start-from-menu: " + what + L" (error " + std::to_wstring(GetLastError()) + L")\n";
    OutputDebugStringW(line.c_str());
    return 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    PWSTR documents = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents)))
        return fail(L"the Documents folder is unknown");
    const std::wstring folder = std::wstring(documents) + L"\\Dellivorn Bench";
    CoTaskMemFree(documents);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return fail(L"cannot make " + folder);

    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
        if (length == 0)
            return fail(L"cannot tell where this program is");
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    program.resize(program.find_last_of(L'\\') + 1);
    program += L"dellivorn-bench.exe";

    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return fail(L"cannot start " + program);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
