// Test support for what draws through the dynamic vertex buffer (lens flares, halos, GUI
// textures): a buffer that keeps every chunk it hands out and a state-recording device that
// draws through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Camera/CameraSpaceEffect.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/ShaderPassTestFixture.h"

// Keeps the vertices and indices of each chunk drawn, once per draw; refuses chunks while told to.
class EffectChunkVBO : public DynamicVBO
{
public:
    struct Chunk
    {
        unsigned int channelMask;
        RenderMode mode;
        unsigned int reservedVertices;
        std::vector<CameraSpaceVertex> vertices;
        unsigned int reservedIndices = 0;
        std::vector<uint16_t> indices;
    };

    bool GetChunk(unsigned int channelMask, unsigned int vertices, unsigned int indices, RenderMode mode, void** outVertices, void** outIndices) override
    {
        if (refuse)
            return false;
        m_Pending = Chunk { channelMask, mode, vertices, {}, indices, {} };
        m_Memory.assign((size_t)vertices * sizeof(CameraSpaceVertex), 0);
        m_IndexMemory.assign(indices, 0);
        *outVertices = m_Memory.data();
        if (outIndices != nullptr)
            *outIndices = indices != 0 ? m_IndexMemory.data() : nullptr;
        return true;
    }
    void ReleaseChunk(unsigned int vertices, unsigned int indices) override
    {
        m_Pending.vertices.resize(vertices);
        if (vertices != 0)
            memcpy(m_Pending.vertices.data(), m_Memory.data(), (size_t)vertices * sizeof(CameraSpaceVertex));
        m_Pending.indices.assign(m_IndexMemory.begin(), m_IndexMemory.begin() + std::min<size_t>(indices, m_IndexMemory.size()));
    }
    void DrawChunk(const ChannelAssigns&) override { drawn.push_back(m_Pending); }

    bool refuse = false;
    std::vector<Chunk> drawn;

private:
    Chunk m_Pending {};
    std::vector<uint8_t> m_Memory;
    std::vector<uint16_t> m_IndexMemory;
};

class EffectRecordingDevice : public StateRecordingDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunks; }
    EffectChunkVBO chunks;
};

