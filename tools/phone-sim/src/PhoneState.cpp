// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "PhoneState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace phonesim {

namespace {

// Builds a folder that stands for one phone's file system, with shell scripts in bin that take the
// place of Android's tools and text files that hold their answers. The constructor fills it from
// the profile, and shellEnvironment puts bin first on PATH and names the folder in PHONE_STATE,
// which is how the scripts find their data. Some files change later, such as packages.txt through
// addPackage, logcat.txt through the append methods and start_requests.txt through the am script.
// Writes through writeFile throw on failure, whereas the appends give up silently.
const char kStateMarker[] = ".phone-sim-state";

// Every tool reads the phone's files through $PHONE_STATE only, and the real programs it
// calls (awk, grep, sed, tail) by absolute path where a fake of the same name exists.
const char kGetprop[] = R"SH(#!/bin/sh
# getprop [name]: build.prop holds one "name=value" a line.
props="$PHONE_STATE/system/build.prop"
if [ $# -eq 0 ]; then
  /usr/bin/awk '{ i = index($0, "="); printf "[%s]: [%s]\n", substr($0, 1, i - 1), substr($0, i + 1) }' "$props"
  exit 0
fi
/usr/bin/awk -v k="$1" 'index($0, k "=") == 1 { v = substr($0, length(k) + 2) } END { print v }' "$props"
)SH";

const char kService[] = R"SH(#!/bin/sh
# service call iphonesubinfo 1 ...: the IMEI as a parcel dump.
if [ "$1" = "call" ] && [ "$2" = "iphonesubinfo" ]; then
  exec /bin/cat "$PHONE_STATE/system/iphonesubinfo.txt"
fi
if [ "$1" = "list" ]; then
  echo "Found 1 services:"
  echo "0	iphonesubinfo: [com.android.internal.telephony.IPhoneSubInfo]"
  exit 0
fi
echo "service: unsupported arguments: $*" >&2
exit 1
)SH";

const char kDpm[] = R"SH(#!/bin/sh
# dpm list-owners
if [ "$1" = "list-owners" ]; then
  exec /bin/cat "$PHONE_STATE/system/owners.txt"
fi
echo "Error: unknown command '$1'" >&2
exit 1
)SH";

// Only the two names in the first case reach a file name; any other service gets a message on
// stderr, yet exit status 0.
const char kDumpsys[] = R"SH(#!/bin/sh
# dumpsys <service>
case "$1" in
  battery|device_policy) exec /bin/cat "$PHONE_STATE/system/dumpsys_$1.txt" ;;
  "") echo "Currently running services:"; echo "  battery"; echo "  device_policy"; exit 0 ;;
  *) echo "Can't find service: $1" >&2; exit 0 ;;
esac
)SH";

// Options are skipped rather than applied, so -3 lists the same packages as no option. The filter
// is a plain substring: "google" matches com.google.android.gms.
const char kPm[] = R"SH(#!/bin/sh
# pm list packages [-e|-d|-s|-3] [filter]
if [ "$1" = "list" ] && [ "$2" = "packages" ]; then
  shift 2
  filter=""
  for a in "$@"; do
    case "$a" in -*) ;; *) filter="$a" ;; esac
  done
  /usr/bin/awk -v f="$filter" 'f == "" || index($0, f) { print "package:" $0 }' "$PHONE_STATE/data/packages.txt"
  exit 0
fi
echo "Unknown command: $*" >&2
exit 1
)SH";

const char kCmd[] = R"SH(#!/bin/sh
# cmd package ... is pm
if [ "$1" = "package" ]; then shift; exec pm "$@"; fi
echo "cmd: Can't find service: $1" >&2
exit 20
)SH";

// The package must match a whole line literally, so com.acme isn't accepted just because
// com.acme.mdm is installed. The request is appended, not written over, because
// Phone::checkStartRequests reads on from a byte offset. The class goes unchecked here; Phone
// picks out the one it knows.
const char kAm[] = R"SH(#!/bin/sh
# am start [-W] -n <package>/<class>: the phone starts the activity of an installed package.
if [ "$1" != "start" ]; then echo "Unknown command: $1" >&2; exit 1; fi
shift
component=""
while [ $# -gt 0 ]; do
  case "$1" in -n) component="$2"; shift 2 ;; *) shift ;; esac
done
if [ -z "$component" ]; then echo "Error: no component given" >&2; exit 1; fi
package="${component%%/*}"
if ! /bin/grep -qxF -- "$package" "$PHONE_STATE/data/packages.txt"; then
  echo "Starting: Intent { cmp=$component }"
  echo "Error type 3" >&2
  echo "Error: Activity class {$component} does not exist." >&2
  exit 1
fi
echo "Starting: Intent { cmp=$component }"
echo "$component" >> "$PHONE_STATE/data/start_requests.txt"
)SH";

const char kDf[] = R"SH(#!/bin/sh
# df [-h]: the profile's filesystems.
exec /bin/cat "$PHONE_STATE/system/df.txt"
)SH";

// realpath resolves ".." and links before the comparison, and -m lets it do so for paths that
// don't exist. A file that is refused or can't be read sets the exit status to 1, but the ones
// after it are still printed.
const char kCat[] = R"SH(#!/bin/sh
# cat: /proc/meminfo comes from the profile; other files only from inside the phone.
[ $# -eq 0 ] && exec /bin/cat
status=0
for f in "$@"; do
  case "$f" in
    /proc/meminfo) /bin/cat "$PHONE_STATE/proc/meminfo" ;;
    -) /bin/cat ;;
    *)
      real=$(/usr/bin/realpath -m -- "$f")
      case "$real" in
        "$PHONE_STATE"/*) /bin/cat -- "$real" || status=1 ;;
        *) echo "cat: $f: No such file or directory" >&2; status=1 ;;
      esac ;;
  esac
done
exit $status
)SH";

// With -T, awk prints the number of the first line stamped late enough; if none is, NR + 1 starts
// tail just past the end: three older lines give 4, so only new ones appear. tail -F keeps
// following after -c has emptied the file, and its notices go to /dev/null.
const char kLogcat[] = R"SH(#!/bin/sh
# logcat: prints the log buffer, then follows it; -d dumps, -c clears; -T 'MM-DD hh:mm:ss.mmm'
# starts at the first line stamped at or after that time (compared as text, within one year).
log="$PHONE_STATE/log/logcat.txt"
since=""
while [ $# -gt 0 ]; do
  case "$1" in
    -c) : > "$log"; exit 0 ;;
    -d) exec /bin/cat "$log" ;;
    -T) since="$2"; shift 2 ;;
    *) shift ;;
  esac
done
first=1
if [ -n "$since" ]; then
  first=$(/usr/bin/awk -v t="$since" 'substr($0, 1, 18) >= t { print NR; found = 1; exit } END { if (!found) print NR + 1 }' "$log")
fi
exec /usr/bin/tail -n +"$first" -F "$log" 2>/dev/null
)SH";

// Each line gets its newline, the last one too, so text appended later starts on a line of its
// own. An empty list gives an empty file.
QByteArray lines(const QStringList &list)
{
    QByteArray out;
    for (const QString &line : list)
        out += line.toUtf8() + '\n';
    return out;
}

} // namespace

// Starts the phone afresh on each construction: a folder that carries the marker is deleted with
// its contents, and an existing one without it, even if empty, makes the constructor throw. The
// root is made absolute because the scripts use it from whatever directory they run in.
PhoneState::PhoneState(const QString &root, const PhoneProfile &profile) : m_root(QDir(root).absolutePath())
{
    QDir dir(m_root);
    if (dir.exists()) {
        // Only a folder this program made is wiped; anything else is left alone.
        if (!QFileInfo::exists(dir.filePath(kStateMarker)))
            throw std::runtime_error(("state folder exists and is not a phone's: " + m_root).toStdString());
        if (!dir.removeRecursively())
            throw std::runtime_error(("cannot clear state folder " + m_root).toStdString());
    }
    for (const char *sub : {"bin", "system", "proc", "data/app", "log", "tmp"})
        if (!QDir().mkpath(dir.filePath(QString::fromLatin1(sub))))
            throw std::runtime_error(("cannot create " + dir.filePath(QString::fromLatin1(sub))).toStdString());
    // Written before the scripts and data, so that a folder left half filled by a failure below is
    // recognised and cleared next time.
    writeFile(kStateMarker, profile.name.toUtf8() + '\n');

    writeFile("bin/getprop", kGetprop, true);
    writeFile("bin/service", kService, true);
    writeFile("bin/dpm", kDpm, true);
    writeFile("bin/dumpsys", kDumpsys, true);
    writeFile("bin/pm", kPm, true);
    writeFile("bin/cmd", kCmd, true);
    writeFile("bin/am", kAm, true);
    writeFile("bin/df", kDf, true);
    writeFile("bin/cat", kCat, true);
    writeFile("bin/logcat", kLogcat, true);

    // A "@adb-serial" value goes in as it stands; Phone::plug rewrites this file once the port is
    // known.
    writeProperties(profile.properties);
    writeFile("system/iphonesubinfo.txt", imeiParcelDump(profile.imei).toUtf8());

    // "User  0: admin=com.acme.mdm/.AdminReceiver,DeviceOwner,Affiliated"
    QStringList owners;
    for (const QString &admin : profile.deviceOwners)
        owners << QStringLiteral("User  0: admin=%1,DeviceOwner,Affiliated").arg(admin);
    for (const QString &admin : profile.profileOwners)
        owners << QStringLiteral("User 10: admin=%1,ProfileOwner").arg(admin);
    if (owners.isEmpty())
        owners << QStringLiteral("no owners");
    else
        owners.prepend(QStringLiteral("%1 owner%2:").arg(owners.size()).arg(owners.size() > 1 ? "s" : ""));
    writeFile("system/owners.txt", lines(owners));

    QStringList policy{QStringLiteral("Current Device Policy Manager state:")};
    for (const QString &admin : profile.activeAdmins)
        policy << QStringLiteral("  Enabled Device Admins (User 0, provisioningState: 3):")
               << QStringLiteral("    %1:").arg(admin)
               << QStringLiteral("      Active admin: ComponentInfo{%1}").arg(admin);
    writeFile("system/dumpsys_device_policy.txt", lines(policy));

    writeFile("system/dumpsys_battery.txt",
              lines({QStringLiteral("Current Battery Service state:"), QStringLiteral("  AC powered: false"),
                     QStringLiteral("  USB powered: true"), QStringLiteral("  status: 2"),
                     QStringLiteral("  health: 2"), QStringLiteral("  present: true"),
                     QStringLiteral("  level: %1").arg(profile.batteryLevel), QStringLiteral("  scale: 100"),
                     QStringLiteral("  voltage: 4123"), QStringLiteral("  temperature: 285"),
                     QStringLiteral("  technology: Li-ion")}));

    QStringList df{QStringLiteral("Filesystem            Size  Used Avail Use% Mounted on")};
    df << QStringLiteral("tmpfs                 3.7G  1.6M  3.7G   1% /dev") << profile.dfLines;
    writeFile("system/df.txt", lines(df));

    // Integer division: 8000000 kB in total gives 1000000 free and 2666666 available.
    writeFile("proc/meminfo",
              lines({QStringLiteral("MemTotal:       %1 kB").arg(profile.memTotalKb),
                     QStringLiteral("MemFree:         %1 kB").arg(profile.memTotalKb / 8),
                     QStringLiteral("MemAvailable:   %1 kB").arg(profile.memTotalKb / 3)}));
    writeFile("data/packages.txt", lines(profile.packages));
    writeFile("data/start_requests.txt", {});
    writeFile("log/logcat.txt", lines(profile.logBuffer));
}

QString PhoneState::logFile() const { return m_root + QStringLiteral("/log/logcat.txt"); }
QString PhoneState::startRequestsFile() const { return m_root + QStringLiteral("/data/start_requests.txt"); }
QString PhoneState::packagesFile() const { return m_root + QStringLiteral("/data/packages.txt"); }

QProcessEnvironment PhoneState::shellEnvironment() const
{
    // A clean environment: nothing of the PC's leaks into the phone's shell.
    QProcessEnvironment env;
    // bin comes first so the scripts shadow the PC's programs of the same name; /usr/bin and /bin
    // supply the rest.
    env.insert("PATH", m_root + QStringLiteral("/bin:/usr/bin:/bin"));
    env.insert("PHONE_STATE", m_root);
    env.insert("HOME", m_root);
    env.insert("TMPDIR", m_root + QStringLiteral("/tmp"));
    env.insert("LANG", "C");
    env.insert("LC_ALL", "C");
    return env;
}

bool PhoneState::isInstalled(const QString &package) const
{
    QFile file(packagesFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (QString::fromUtf8(line.trimmed()) == package)
            return true;
    return false;
}

void PhoneState::addPackage(const QString &package)
{
    // An empty name, as from a profile that sets no install package, would add a blank line; a
    // name already listed would show twice in pm.
    if (package.isEmpty() || isInstalled(package))
        return;
    QFile file(packagesFile());
    if (file.open(QIODevice::Append))
        file.write(package.toUtf8() + '\n');
}

void PhoneState::appendLog(const QString &line)
{
    // Append mode writes at the file's current end, also right after logcat -c has emptied it, and
    // closing the file on return hands the line to the tail that follows it.
    QFile file(logFile());
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

void PhoneState::appendLogLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    QFile file(logFile());
    if (file.open(QIODevice::Append))
        file.write(bytes);
}

void PhoneState::storeApk(const QByteArray &bytes)
{
    QFile file(m_root + QStringLiteral("/data/app/base.apk"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void PhoneState::writeFile(const QString &relative, const QByteArray &content, bool executable) const
{
    // A short write counts as a failure too, so a cut-off script or data file doesn't go
    // unnoticed.
    QFile file(m_root + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error(("cannot write " + file.fileName()).toStdString());
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                            | QFile::ExeGroup);
}

// Replaces the whole file, so callers pass the full list. A value may contain '=', since getprop
// splits at the first one; a key may not.
void PhoneState::writeProperties(const QList<QPair<QString, QString>> &properties) const
{
    QStringList props;
    for (const auto &[k, v] : properties)
        props << k + QLatin1Char('=') + v;
    writeFile("system/build.prop", lines(props));
}

} // namespace phonesim
