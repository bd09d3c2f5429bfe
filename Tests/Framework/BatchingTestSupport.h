// Test support of dynamic batching: a recording device whose dynamic vertex buffer hands out
// chunks of plain memory, and a small mesh of interleaved position and colour vertices.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Tests/Framework/MemoryDynamicVBO.h"
#include "Tests/Framework/RecordingGfxDevice.h"

class BatchingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunk; }
    MemoryDynamicVBO chunk;
};

// Interleaved position + colour vertices: one stream, stride 16.
struct BatchTestMesh
{
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> indices;
    VertexBufferData data;
    IndexBufferData indexData;

    BatchTestMesh(int vertexCount, std::vector<uint16_t> meshIndices) : bytes((size_t)vertexCount * 16), indices(std::move(meshIndices))
    {
        memset(&data, 0, sizeof(data));
        for (int i = 0; i < vertexCount; ++i)
        {
            const float position[3] = { (float)i, (float)(i * 2), 0.5f };
            memcpy(&bytes[(size_t)i * 16], position, 12);
            const uint8_t color[4] = { (uint8_t)i, 1, 2, 3 };
            memcpy(&bytes[(size_t)i * 16 + 12], color, 4);
        }
        data.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.channels[kShaderChannelColor] = { 0, 12, kChannelFormatColor, 4 };
        data.streams[0].channelMask = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor);
        data.streams[0].stride = 16;
        data.buffer = bytes.data();
        data.bufferSize = (uint32_t)bytes.size();
        data.vertexCount = (uint32_t)vertexCount;
        indexData.indices = indices.data();
        indexData.count = (uint32_t)indices.size();
    }
};
