/*
 * Runs the shell, live, records and report registrations in turn; a static flag makes later calls
 * return at once.
 */
#include "QmlSetup.h"

#include "LiveQml.h"
#include "RecordsQml.h"
#include "ReportQml.h"
#include "ShellQml.h"

void registerBenchQmlTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerShellQmlTypes();
    registerLiveQmlTypes();
    registerRecordsQmlTypes();
    registerReportQmlTypes();
}
