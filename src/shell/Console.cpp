#include "Console.h"

#include <QByteArray>
#include <QMutex>
#include <cstdio>

namespace console {
namespace {
QMutex g_mutex;
Sink g_sink = nullptr;
} // namespace

void line(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // One console line stays one line even when a detail carries line ends.
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    bytes.append('\n');
    QMutexLocker lock(&g_mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    if (g_sink)
        g_sink(text);
}

void setSink(Sink sink)
{
    QMutexLocker lock(&g_mutex);
    g_sink = sink;
}

} // namespace console
