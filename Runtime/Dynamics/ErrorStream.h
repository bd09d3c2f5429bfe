// ErrorStream: the physics kit's output stream. Kit errors become engine errors with the kit's
// own file and line, assertions engine assertions, prints log lines; the kit's debug warnings
// (code 206) are dropped.
#pragma once

#include "External/PhysicsKit/NxUserOutputStream.h"

class ErrorStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char* file, int line) override;
    NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;
};
