// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
// A stand-in for adb.exe used by the tests on Windows: the same scenario folder as the
// shell script tests/fixtures/fake-adb/adb (read its header for the files), answered by a
// Windows program, since a Windows program under Wine gets no exit code or output from a
// Linux one. Files are opened with every share mode so that the tests can replace them
// (write a copy, rename it over) while this polls them.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Set once in main, after the folder check and before the first call to scenarioFile, which builds
// its paths from it. It stays wide because the Win32 file calls take UTF-16.
std::wstring g_scenario;

// Converts in two passes: the first call, without a buffer, returns the size and the second fills
// the string. The length is passed explicitly, so no terminating zero is counted or written.
std::string utf8(const std::wstring &text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string &text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::wstring scenarioFile(const std::string &name)
{
    return g_scenario + L"\\" + wide(name);
}

// The caller owns the handle and must close it. Failure comes back as INVALID_HANDLE_VALUE, not as
// null.
HANDLE openShared(const std::wstring &path, DWORD access, DWORD disposition)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Asks for the attributes only, so nothing is opened; a folder of that name counts as well.
bool exists(const std::string &name)
{
    return GetFileAttributesW(scenarioFile(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole file, or nothing when it is missing.
std::optional<std::string> readFile(const std::wstring &path)
{
    HANDLE file = openShared(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string content;
    char buffer[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, hence the second condition. A failing
    // read ends the loop too, and what was read up to then is returned.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

// Appends in one write (FILE_APPEND_DATA), as ">>" does for concurrent fakes.
void appendLine(const std::string &name, const std::string &line)
{
    // OPEN_ALWAYS creates the log on its first line, so a scenario need not prepare it.
    HANDLE file = openShared(scenarioFile(name), FILE_APPEND_DATA, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(file);
}

void writeOut(FILE *stream, const std::string &bytes)
{
    // Flushed at once because output to a pipe is buffered: a track-devices or logcat run goes on
    // for a long time, and its reader would otherwise not see the bytes as they are written.
    fwrite(bytes.data(), 1, bytes.size(), stream);
    fflush(stream);
}

// Stands for a phone that never answers; bounded should a test leave it behind.
[[noreturn]] void hang()
{
    Sleep(120 * 1000);
    std::exit(0);
}

void sleepSeconds(double seconds)
{
    // Sleep takes whole milliseconds: 0.02 becomes 20, and any fraction of a millisecond is
    // dropped.
    Sleep(DWORD(seconds * 1000));
}

// printf %b: backslash escapes, \0nnn octal, \xHH, \c ends the output.
std::string unescape(const std::string &text, bool &stop)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case '\\': out += '\\'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        // What was decoded before the \c is still returned; only the text after it is lost.
        case 'c': stop = true; return out;
        // Takes up to three octal digits after the 0: \0101 gives 1 * 64 + 0 * 8 + 1 = 65, an "A".
        // A bare \0 gives a zero byte, which std::string and fwrite carry like any other.
        case '0': {
            int value = 0;
            int digits = 0;
            while (digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7') {
                value = value * 8 + (text[++i] - '0');
                ++digits;
            }
            out += char(value);
            break;
        }
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                const char h = text[++i];
                // Setting bit 0x20 turns A-F into a-f, so one formula serves both cases: \x4A
                // gives 4 * 16 + 10 = 74, a "J".
                value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            // Without a hex digit after it, \x is not an escape and both characters stay in the
            // output.
            if (digits == 0)
                out += "\\x";
            else
                out += char(value);
            break;
        }
        // An unknown escape keeps its backslash, so \d comes out as \d.
        default: out += '\\'; out += c; break;
        }
    }
    return out;
}

// A newline ends a line rather than separating two, so "a\n\nb\n" gives "a", "" and "b", with no
// empty line after the last.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops the \r of files saved with Windows line ends; otherwise the exact comparisons of
        // serials and commands would fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A missing devices.txt reads as a listing with no phones, so a scenario without one still works.
std::string devicesListing()
{
    return readFile(scenarioFile("devices.txt")).value_or("List of devices attached\n\n");
}

bool blank(const std::string &line)
{
    return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

// The device lines as (serial, state): header and blank lines skipped.
std::vector<std::pair<std::string, std::string>> deviceLines(const std::string &text)
{
    std::vector<std::pair<std::string, std::string>> devices;
    const std::vector<std::string> lines = splitLines(text);
    // Starts at 1: the first line is dropped as the header whatever it says, so a serial placed
    // there would not be seen.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (blank(line))
            continue;
        const size_t tab = line.find('\t');
        // A line without a tab is taken whole as the serial, with an empty state.
        if (tab == std::string::npos) {
            devices.emplace_back(line, std::string());
            continue;
        }
        std::string state = line.substr(tab + 1);
        // Only the first word after the tab is the state; details that may follow, as in "device
        // product:x", are cut off.
        const size_t space = state.find_first_of(" \t\r\n\v\f");
        if (space != std::string::npos)
            state.resize(space);
        devices.emplace_back(line.substr(0, tab), state);
    }
    return devices;
}

// The state is not looked at: a phone listed as offline still counts as listed.
bool serialListed(const std::string &serial)
{
    const std::optional<std::string> text = readFile(scenarioFile("devices.txt"));
    if (!text)
        return false;
    for (const auto &device : deviceLines(*text)) {
        if (device.first == serial)
            return true;
    }
    return false;
}

// Builds one message of the track-devices stream: the body's length in bytes as four hex digits,
// then the body. One line "H1\tdevice\n" is 10 bytes, so the frame is "000aH1\tdevice\n"; with no
// phones it is just "0000".
std::string trackFrame(const std::string &listing)
{
    std::string body;
    for (const auto &device : deviceLines(listing))
        body += device.first + '\t' + device.second + '\n';
    char length[16];
    std::snprintf(length, sizeof length, "%04zx", body.size());
    return length + body;
}

// Sends the current list at once, then polls about ten times a second and sends the whole list
// again when the text of devices.txt has changed. Runs until track.stop appears.
[[noreturn]] void trackDevices()
{
    if (const auto text = readFile(scenarioFile("track.stderr")))
        writeOut(stderr, *text);
    std::string last = devicesListing();
    writeOut(stdout, trackFrame(last));
    for (;;) {
        if (exists("track.stop")) {
            // Removes the request as it is obeyed, so that the next tracker does not stop on it.
            DeleteFileW(scenarioFile("track.stop").c_str());
            std::exit(0);
        }
        sleepSeconds(0.1);
        const std::string now = devicesListing();
        // Compares the raw text, not the parsed phones, so a change to the header or to blank
        // lines also sends a frame.
        if (now != last) {
            last = now;
            writeOut(stdout, trackFrame(last));
        }
    }
}

// Answers one command text from shell.tsv; no matching line: exit 1, nothing printed.
[[noreturn]] void answerCommand(const std::string &serial, const std::string &command)
{
    const std::optional<std::string> table = readFile(scenarioFile("shell.tsv"));
    if (!table)
        std::exit(1);
    for (const std::string &line : splitLines(*table)) {
        std::vector<std::string> fields;
        size_t start = 0;
        // serial, command, exit, then stdout and the rest (stderr, which may hold tabs).
        while (fields.size() < 4) {
            // Cuts off at most four tab-ended fields. After the loop start points behind the last
            // tab taken, which is where the remaining text begins.
            const size_t tab = line.find('\t', start);
            if (tab == std::string::npos)
                break;
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        // Serial, command and exit must each be followed by a tab, so blank lines and notes
        // without tabs are passed over.
        if (fields.size() < 3)
            continue;
        std::string out;
        std::string err;
        if (fields.size() == 4) {
            out = fields[3];
            err = line.substr(start);
        } else {
            // With three fields there is no tab after stdout: "*\tgetprop x\t0\tfoo" leaves "foo"
            // as stdout and nothing for stderr.
            out = line.substr(start);
        }
        // "*" answers for any serial. The first matching line wins, so a line for one phone has to
        // stand above the "*" line for the same command.
        if (fields[0] != "*" && fields[0] != serial)
            continue;
        if (fields[1] != command)
            continue;
        if (fields[2] == "hang")
            hang();
        bool stop = false;
        // A table row is a single line, so line breaks in an answer are written as \n there and
        // decoded here.
        writeOut(stdout, unescape(out, stop));
        stop = false;
        writeOut(stderr, unescape(err, stop));
        std::exit(std::atoi(fields[2].c_str()));
    }
    std::exit(1);
}

// The fallback is for a missing file only; a file that holds no number gives 0, as atof does.
double numberFile(const std::string &name, double fallback)
{
    const std::optional<std::string> text = readFile(scenarioFile(name));
    return text ? std::atof(text->c_str()) : fallback;
}

// True for a leading "MM-DD hh:mm:ss.mmm", the stamp of a logcat line.
bool isLogStamp(const std::string &stamp)
{
    static const char shape[] = "00-00 00:00:00.000";
    // sizeof counts the terminating zero, hence the - 1: a stamp is exactly 18 characters.
    if (stamp.size() != sizeof shape - 1)
        return false;
    for (size_t i = 0; i < stamp.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        // A 0 in the shape stands for any digit and every other character must match itself.
        // Ranges are not checked, so month 99 passes.
        if (shape[i] == '0' ? !digit : stamp[i] != shape[i])
            return false;
    }
    return true;
}

// The log from the first line stamped at or after `since` (compared as text, like logcat
// within one year); lines before it, stamped or not, are left out.
std::string logSince(const std::string &log, const std::string &since)
{
    size_t at = 0;
    while (at < log.size()) {
        const size_t end = log.find('\n', at);
        // May run past the end of a short line or come out shorter than 18 at the end of the log;
        // isLogStamp refuses both.
        const std::string stamp = log.substr(at, 18);
        if (isLogStamp(stamp) && stamp >= since)
            return log.substr(at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // Nothing is recent enough: logcat then prints nothing but still stays running.
    return std::string();
}

[[noreturn]] void logcat(const std::string &serial, const std::optional<std::string> &since)
{
    std::optional<std::string> log = readFile(scenarioFile("logcat\\" + serial + ".log"));
    if (log && since)
        log = logSince(*log, *since);
    if (log) {
        // At least 1, since a chunk of 0 would never move the loop forward.
        const size_t chunk = std::max<size_t>(1, size_t(numberFile("logcat.chunk", 1000)));
        const double delay = numberFile("logcat.delay", 0.02);
        for (size_t at = 0; at < log->size(); at += chunk) {
            // Pauses between pieces, not before the first: 2500 bytes in pieces of 1000 make three
            // writes and two pauses.
            if (at > 0)
                sleepSeconds(delay);
            // Pieces are cut by size, not at line ends, so the reader has to join partial lines.
            writeOut(stdout, log->substr(at, chunk));
        }
    }
    // Unlike track.stop, logcat.stop is left in place, so it ends every logcat run of the
    // scenario.
    while (!exists("logcat.stop") && serialListed(serial))
        sleepSeconds(0.1);
    std::exit(0);
}

std::string joined(const std::vector<std::string> &args, size_t from)
{
    std::string text;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from)
            text += ' ';
        text += args[i];
    }
    return text;
}

} // namespace

int main()
{
    // Bytes as they are: no \n -> \r\n on the way out.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    int argc = 0;
    // Reads the wide command line, since main's narrow arguments could lose characters outside the
    // code page. The array is one block, released with LocalFree once the arguments are copied.
    wchar_t **argvW = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8(argvW[i]));
    LocalFree(argvW);

    const wchar_t *scenario = _wgetenv(L"FAKE_ADB_SCENARIO");
    const DWORD attributes = scenario ? GetFileAttributesW(scenario) : INVALID_FILE_ATTRIBUTES;
    // INVALID_FILE_ATTRIBUTES has all bits set and would pass the folder test, so it is ruled out
    // first.
    if (!scenario || !*scenario || attributes == INVALID_FILE_ATTRIBUTES
        || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        writeOut(stderr, "fake adb: FAKE_ADB_SCENARIO is not a folder\n");
        return 2;
    }
    g_scenario = scenario;

#ifdef FAKE_ADB_ARGV_RECORDER
    // The argument recorder: the exact argument list, "[-s][R58N][shell][getprop ro.product.model]".
    std::string recorded;
    for (const std::string &arg : args)
        recorded += '[' + arg + ']';
    appendLine("argv.log", recorded + '\n');
#endif
    const std::string invocation = joined(args, 0);
    // Logged before any answer is chosen, so a call that then hangs or fails is on record too,
    // with its process id.
    appendLine("invocations.log", invocation + '\n');
    appendLine("pids.log", std::to_string(GetCurrentProcessId()) + '\t' + invocation + '\n');

    const std::string first = args.empty() ? std::string() : args[0];
    // A wedged phone: every command naming it never answers.
    if (first == "-s" && args.size() >= 2) {
        if (const auto wedged = readFile(scenarioFile("wedged.txt"))) {
            for (const std::string &line : splitLines(*wedged)) {
                if (line == args[1])
                    hang();
            }
        }
    }
    if (first == "devices") {
        const std::optional<std::string> code = readFile(scenarioFile("devices.exit"));
        // Tests the start only, so a newline after "hang" does no harm.
        if (code && code->rfind("hang", 0) == 0)
            hang();
        writeOut(stdout, devicesListing());
        // The listing is printed even when the exit code reports a failure.
        return code ? std::atoi(code->c_str()) : 0;
    }
    if (first == "track-devices")
        trackDevices();
    if (first == "-s" && args.size() >= 3) {
        const std::string &serial = args[1];
        // The remaining arguments are joined with blanks, so a command passed whole or in words
        // finds the same row of shell.tsv.
        if (args[2] == "shell")
            answerCommand(serial, joined(args, 3));
        // Installs share that table, under a command text that starts with "install", such as
        // "install -r app.apk".
        if (args[2] == "install")
            answerCommand(serial, "install " + joined(args, 3));
        if (args[2] == "logcat") {
            std::optional<std::string> since;
            // -T is recognised only directly after "logcat"; anywhere else the whole log is
            // played.
            if (args.size() >= 5 && args[3] == "-T")
                since = args[4];
            logcat(serial, since);
        }
    }
    writeOut(stderr, "fake adb: unsupported arguments: " + invocation + '\n');
    return 1;
}
