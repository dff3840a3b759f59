#pragma once

// Registers every C++ type that the pages use; called once before any QML is loaded,
// by the application and by the Qt Quick tests alike.
void registerBenchQmlTypes();
