#include "FileDialogFallback.h"

#include <QQmlEngine>

QObject *FileDialogFallback::openIn(QObject *window) const
{
    if (!window)
        return nullptr;
    // While open, Qt Quick's dialog is a direct child of the window it shows in.
    const auto children = window->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
    for (QObject *child : children) {
        if (child->inherits("QQuickFileDialogImpl") && child->property("visible").toBool()) {
            QQmlEngine::setObjectOwnership(child, QQmlEngine::CppOwnership);
            return child;
        }
    }
    return nullptr;
}
