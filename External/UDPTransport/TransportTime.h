// The transport clock: milliseconds since the process first asked for the time, from the wall
// clock at microsecond resolution. Each process has its own zero point; time stamps that cross
// the wire are shifted into the receiver's clock. Tests may put a clock of their own in its place.
#pragma once

#include <cstdint>

namespace UDPTransport
{
typedef uint64_t (*TransportClockFunction)();

uint64_t GetTime();
// Null puts the wall clock back.
void SetTransportClock(TransportClockFunction clock);
// The clock's own reading, whatever clock a test set.
uint64_t GetWallClockTime();
void TransportSleep(uint32_t milliseconds);
} // namespace UDPTransport
