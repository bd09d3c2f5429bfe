// MemoryStream: the engine's growable byte stream that collision cooking writes into, handed to
// the physics kit as its NxStream when the cooked mesh is made.
#pragma once

#include "External/PhysicsKit/NxStream.h"

class MemoryStream : public NxStream
{
};
