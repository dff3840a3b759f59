#include "ReportQml.h"

void registerReportQmlTypes()
{
}
