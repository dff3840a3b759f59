#include "RecordsQml.h"

void registerRecordsQmlTypes()
{
}
