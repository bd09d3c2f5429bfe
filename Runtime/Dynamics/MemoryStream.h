// MemoryStream: the engine's growable byte stream that collision cooking writes into, handed to
// the physics kit as its NxStream when the cooked mesh is made. Reading and storing keep their
// own positions, so a stream just filled reads from its start; values are in the machine's byte
// order, without any header.
#pragma once

#include "External/PhysicsKit/NxStream.h"

class MemoryStream : public NxStream
{
public:
    // With a buffer the stream reads those bytes without owning them; with none it owns a new
    // buffer of the size. The engine makes its streams empty.
    explicit MemoryStream(NxU8* buffer = nullptr, NxU32 size = 0);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // A read past the stored bytes copies nothing, leaves the position and yields zero.
    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    void readBuffer(void* destination, NxU32 size) const override;

    NxStream& storeByte(NxU8 value) override;
    NxStream& storeWord(NxU16 value) override;
    NxStream& storeDword(NxU32 value) override;
    NxStream& storeFloat(float value) override;
    NxStream& storeDouble(double value) override;
    NxStream& storeBuffer(const void* source, NxU32 size) override;

    NxU32 getRemainingBytes() const override { return m_Length - m_ReadPosition; }

    NxU32 GetReadPosition() const { return m_ReadPosition; }
    NxU32 GetLength() const { return m_Length; }
    NxU32 GetCapacity() const { return m_Capacity; }
    const NxU8* GetData() const { return m_Buffer; }

private:
    template<class T>
    T ReadValue() const
    {
        T value {};
        readBuffer(&value, sizeof(value));
        return value;
    }

    bool m_OwnsBuffer;
    mutable NxU32 m_ReadPosition;
    NxU32 m_Length;
    NxU32 m_Capacity;
    NxU8* m_Buffer;
};
