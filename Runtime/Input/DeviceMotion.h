// Device orientation, accelerometer events and the gyroscopes: services of mobile devices that
// a desktop answers with fixed values (no events, zero vectors, the identity attitude), so that
// scripts written for devices run unchanged.
#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct Acceleration
{
    Vector3f acc;
    float deltaTime;
};

int GetOrientation();
int GetAccelerationCount();
// Leaves the record untouched: there are no events to read.
void GetAcceleration(int index, Acceleration& acceleration);
Vector3f GetAcceleration(int index);
Vector3f GetRotation(int index);
Vector3f GetPosition(int index);
void SetActuator(int actuator, unsigned int value);

bool IsCompensatingSensors();
void SetCompensatingSensors(bool compensate);
// Also the answer to whether the system supports a gyroscope.
bool IsGyroAvailable();
// The index of the main gyroscope.
int GetGyro();
Vector3f GetGyroRotationRate(int gyro);
Vector3f GetGyroRotationRateUnbiased(int gyro);
Vector3f GetGravity(int gyro);
Vector3f GetUserAcceleration(int gyro);
Quaternionf GetAttitude(int gyro);
bool IsGyroEnabled(int gyro);
void SetGyroEnabled(int gyro, bool enabled);
void SetGyroUpdateInterval(int gyro, float interval);
float GetGyroUpdateInterval(int gyro);
