// The desktop's location service: nothing starts, so the status stays stopped.
#include "Runtime/Input/LocationService.h"

namespace
{
const HeadingInfo kNoHeading = {};
}

LocationInfo LocationService::GetLastLocation()
{
    return LocationInfo {};
}

int LocationService::GetLocationStatus()
{
    return kLocationServiceStopped;
}

bool LocationService::IsServiceEnabledByUser()
{
    return true;
}

const HeadingInfo& LocationService::GetLastHeading()
{
    return kNoHeading;
}
