// SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
// SPDX-License-Identifier: Apache-2.0
#include "CheckedWrite.h"

#include <QSaveFile>
#include <cerrno>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace checkedwrite {

// Qt has no checked sync of an open file (QSaveFile syncs, but ignores the outcome), so the
// descriptor Qt hands out is synced here.
bool syncToDisk(QFileDevice &file, QString &error)
{
    const int descriptor = file.handle();
    if (descriptor < 0) {
        error = QStringLiteral("cannot sync: no file handle");
        return false;
    }
#if defined(Q_OS_WIN)
    const int rc = ::_commit(descriptor);
#else
    int rc = 0;
    do {
        rc = ::fsync(descriptor);
    } while (rc != 0 && errno == EINTR);
#endif
    if (rc == 0)
        return true;
    error = QStringLiteral("cannot sync to disk: ") + qt_error_string(errno);
    return false;
}

QString replaceFile(const QString &path, QByteArrayView content)
{
    // Unbuffered: each write reaches the system at once, so a full disk is seen by the
    // write that meets it rather than by a flush at the close.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();

    const auto failed = [&file](const QString &why) {
        file.cancelWriting();
        return why;
    };
    qint64 written = 0;
    while (written < content.size()) {
        const qint64 n = file.write(content.data() + written, content.size() - written);
        if (n <= 0)
            return failed(file.errorString());
        written += n;
    }
    if (!file.flush())
        return failed(file.errorString());
    QString syncError;
    if (!syncToDisk(file, syncError))
        return failed(syncError);
    if (const qint64 onDisk = file.size(); onDisk != content.size()) {
        return failed(QStringLiteral("wrote %1 of %2 bytes").arg(onDisk).arg(content.size()));
    }
    // Nothing is buffered and the data is synced: what commit() can still do wrong is the
    // rename, and that it reports.
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace checkedwrite
