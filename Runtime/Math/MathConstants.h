// Angle constants shared by the math code, as the nearest floats.
#pragma once

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 6.28318530717958647692f;
