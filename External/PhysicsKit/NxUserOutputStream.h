// The physics kit's message hook: errors and warnings of the kit arrive here as text with the
// kit's code, source file and line; assertions ask whether to go on.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"

class NxUserOutputStream
{
public:
    virtual ~NxUserOutputStream() = default;

    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    virtual NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};
