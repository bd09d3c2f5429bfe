// NxStream: the physics kit's byte-stream interface, through which cooked collision meshes are
// written and read back. Reads are const (a stream handed to the SDK is only read); stores
// append and return the stream.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"

typedef uint8_t NxU8;
typedef uint16_t NxU16;

class NxStream
{
public:
    virtual ~NxStream() = default;

    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual float readFloat() const = 0;
    virtual double readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;

    virtual NxStream& storeByte(NxU8 value) = 0;
    virtual NxStream& storeWord(NxU16 value) = 0;
    virtual NxStream& storeDword(NxU32 value) = 0;
    virtual NxStream& storeFloat(float value) = 0;
    virtual NxStream& storeDouble(double value) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;

    // The bytes a read can still take: the kit bounds every count it reads by them, since cooked
    // streams also come from data files.
    virtual NxU32 getRemainingBytes() const = 0;
};
