// A desktop has no accelerometer, no gyroscope and no orientation: every answer is fixed, and
// nothing is kept.
#include "Runtime/Input/DeviceMotion.h"

// Answers each motion query with a constant and gives the setters empty bodies, so no call affects
// a later one and any index is accepted, since none is read.
int GetOrientation()
{
    return 0;
}

int GetAccelerationCount()
{
    return 0;
}

void GetAcceleration(int, Acceleration&)
{
}

Vector3f GetAcceleration(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetRotation(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetPosition(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

void SetActuator(int, unsigned int)
{
}

bool IsCompensatingSensors()
{
    return false;
}

void SetCompensatingSensors(bool)
{
}

bool IsGyroAvailable()
{
    return false;
}

int GetGyro()
{
    return 0;
}

Vector3f GetGyroRotationRate(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetGyroRotationRateUnbiased(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetGravity(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f GetUserAcceleration(int)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf GetAttitude(int)
{
    // The identity needs w = 1: four zeros would not be a rotation and could not be normalized.
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

bool IsGyroEnabled(int)
{
    return false;
}

// The request is dropped, so IsGyroEnabled still answers false after a call with true.
void SetGyroEnabled(int, bool)
{
}

void SetGyroUpdateInterval(int, float)
{
}

float GetGyroUpdateInterval(int)
{
    return 0.0f;
}
