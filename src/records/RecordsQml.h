#pragma once

// Makes this subsystem's C++ types known to QML under the import "Bench".
void registerRecordsQmlTypes();
