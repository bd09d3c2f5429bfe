// The location service and compass of mobile devices as a desktop answers them: never running,
// enabled by the user, and all-zero data.
#pragma once

struct LocationInfo
{
    double timestamp;
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

struct HeadingInfo
{
    float magneticHeading;
    float trueHeading;
    float raw[3];
    double timestamp;
};

class LocationService
{
public:
    enum { kLocationServiceStopped = 0, kLocationServiceRunning = 2 };

    static LocationInfo GetLastLocation();
    static int GetLocationStatus();
    static bool IsServiceEnabledByUser();
    static void StartUpdatingLocation() {}
    static void StopUpdatingLocation() {}
    static void SetDesiredAccuracy(float) {}
    static void SetDistanceFilter(float) {}
    static void SetHeadingUpdatesEnabled(bool) {}
    static bool IsHeadingUpdatesEnabled() { return false; }
    static int GetHeadingStatus() { return 0; }
    static bool IsHeadingAvailable() { return false; }
    // One shared record, the same on every call.
    static const HeadingInfo& GetLastHeading();
};
