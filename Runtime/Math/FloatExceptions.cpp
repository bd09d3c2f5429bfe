// The player leaves the platform's floating-point environment alone.
#include "Runtime/Math/FloatExceptions.h"

void InitFloatExceptions()
{
}
