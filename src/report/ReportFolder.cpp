// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "ReportFolder.h"

#include <QUrl>

namespace report {

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both separators are refused on every platform. Dots inside a longer name pass, so "a..b" is
    // plain.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == QChar::Null)
            return false;
    }
    return true;
}

QString dellivornFolder(const QString &workingDir)
{
    return workingDir + QStringLiteral("/dellivorn");
}

PathChoice reportFolder(const QString &workingDir, const QVariant &iemi)
{
    const QString base = dellivornFolder(workingDir);
    // This comes before the type test, since an invalid or null value need not have the QString
    // type and would be refused there.
    if (!iemi.isValid() || iemi.isNull())
        return {base, {}};
    // A number is refused rather than converted, even if its digits would make a plain name.
    if (iemi.metaType().id() != QMetaType::QString)
        return {{}, QStringLiteral("IMEI is not a text: ") + iemi.toString()};
    const QString name = iemi.toString();
    if (name.isEmpty())
        return {base, {}};
    if (!isPlainName(name))
        return {{}, QStringLiteral("IMEI is not a plain folder name: ") + name};
    // With "/w" and "123" this gives "/w/dellivorn/123".
    return {base + u'/' + name, {}};
}

PathChoice chosenFileName(const QString &dialogAnswer)
{
    QString path = dialogAnswer;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(dialogAnswer).toLocalFile();
    // Both separators count, whichever platform the dialog ran on.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // Without a separator cut is -1, so the whole text is kept. "/tmp/r.pdf" has cut 4 and gives
    // "r.pdf"; a trailing separator leaves an empty name, refused below.
    const QString name = path.mid(cut + 1);
    if (!isPlainName(name))
        return {{}, QStringLiteral("Not a plain file name: ") + dialogAnswer};
    return {name, {}};
}

} // namespace report
