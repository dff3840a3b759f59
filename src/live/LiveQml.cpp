#include "LiveQml.h"

void registerLiveQmlTypes()
{
}
