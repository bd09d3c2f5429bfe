// Test support for the kit's own tests: an output stream that keeps every report's message.
#pragma once

#include <string>
#include <vector>

#include "External/PhysicsKit/NxUserOutputStream.h"

class NxRecordingErrorStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode, const char* message, const char*, int) override { errors.push_back(message); }
    NxAssertResponse reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(message);
        return NX_AR_CONTINUE;
    }
    void print(const char*) override {}

    std::vector<std::string> errors;
};
