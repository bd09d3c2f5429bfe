// The codec of replicated state and RPC arguments: typed values over a bit stream, plain or
// delta-coded against the state last exchanged for the same view. In delta mode an unchanged
// value costs one bit, and the state now in effect is built into the new state buffer.
#pragma once

#include "Runtime/Containers/stl_allocator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace UDPTransport { class BitStream; }
class Vector3f;
class Quaternionf;
struct NetworkViewID;

// A state buffer: value records in serialization order, host byte order, no padding.
typedef std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > PackState;

class BitstreamPacker
{
public:
    BitstreamPacker(UDPTransport::BitStream& stream, bool reading);
    BitstreamPacker(UDPTransport::BitStream& stream, PackState* writeState, const uint8_t* prevState, int prevStateSize, bool reading);
    void Init(UDPTransport::BitStream& stream, PackState* writeState, const uint8_t* prevState, int prevStateSize, bool reading);

    void Serialize(bool& value);
    void Serialize(unsigned char& value);
    void Serialize(short& value);
    void Serialize(unsigned int& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // Plain mode only: the bytes raw, the count not written.
    void Serialize(char* data, int& length);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    bool HasChanged() const { return m_IsDifferent; }
    bool HasReadNoErrors() const { return m_NoErrors; }

    // Records of the previous and the new state buffer.
    void ReadPackState(bool& value) { ReadRecord(&value, sizeof(value)); }
    void ReadPackState(unsigned char& value) { ReadRecord(&value, sizeof(value)); }
    void ReadPackState(short& value) { ReadRecord(&value, sizeof(value)); }
    void ReadPackState(unsigned int& value) { ReadRecord(&value, sizeof(value)); }
    void ReadPackState(float& value) { ReadRecord(&value, sizeof(value)); }
    void ReadPackState(NetworkViewID& value);
    void ReadPackState(std::string& value);
    void WritePackState(bool value) { WriteRecord(&value, sizeof(value)); }
    void WritePackState(unsigned char value) { WriteRecord(&value, sizeof(value)); }
    void WritePackState(short value) { WriteRecord(&value, sizeof(value)); }
    void WritePackState(unsigned int value) { WriteRecord(&value, sizeof(value)); }
    void WritePackState(float value) { WriteRecord(&value, sizeof(value)); }
    void WritePackState(const NetworkViewID& value);
    void WritePackState(const std::string& value);

private:
    template<class T, class WriteFn, class ReadFn, class ChangedFn> void SerializeValue(T& value, WriteFn writePlain, ReadFn readPlain, ChangedFn changed);
    template<class T> void SerializeInteger(T& value);
    void ReadRecord(void* value, size_t size);
    void WriteRecord(const void* value, size_t size);
    bool IsDelta() const { return m_WriteState != nullptr; }

    UDPTransport::BitStream* m_BitStream = nullptr;
    int m_ReadPos = 0;
    const uint8_t* m_PrevState = nullptr;
    int m_PrevStateSize = 0;
    PackState* m_WriteState = nullptr;
    int m_WritePos = 0;
    bool m_IsDifferent = false;
    bool m_IsReading = false;
    bool m_NoErrors = true;
};
