#pragma once

#include <QObject>

// Where the platform offers no native file dialog, Qt Quick shows its own, as a popup
// inside the window that is neither modal nor kept open by a click outside it. The page
// reaches that popup through this to make it behave as a native dialog does.
class FileDialogFallback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The Qt Quick file dialog open in `window`, or null when none is open there (a
    // native dialog is in use, or none is shown).
    Q_INVOKABLE QObject *openIn(QObject *window) const;
};
