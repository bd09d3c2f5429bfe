// A dynamic vertex buffer whose chunks are plain memory the tests read back: indices past the
// requested room hold a guard value, every request and release is recorded, each drawn chunk's
// vertices are kept, and it can refuse chunks (all of them, or those after the first few).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"

class MemoryDynamicVBO : public DynamicVBO
{
public:
    static constexpr uint16_t kGuard = 0xBEEF;
    static constexpr size_t kGuardCount = 16;

    struct ChunkRequest
    {
        unsigned int channelMask;
        unsigned int vertices;
        unsigned int indices;
        RenderMode mode;
    };

    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode renderMode, void** outVertices, void** outIndices) override
    {
        ++chunks;
        requestedMask = channelMask;
        requestedVertices = maxVertices;
        requestedIndices = maxIndices;
        mode = renderMode;
        requests.push_back({ channelMask, maxVertices, maxIndices, renderMode });
        if (refuse || (grantedBeforeRefusing >= 0 && chunks > grantedBeforeRefusing))
            return false;
        vertices.assign((size_t)maxVertices * VBO::GetDefaultVertexStride(channelMask) + 64, 0xCD);
        indices.assign(maxIndices + kGuardCount, kGuard);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(unsigned int actualVertices, unsigned int actualIndices) override
    {
        releasedVertices = actualVertices;
        releasedIndices = actualIndices;
        released.push_back({ actualVertices, actualIndices });
        ++releases;
    }
    void DrawChunk(const ChannelAssigns& channels) override
    {
        drawnChannels = channels;
        if (keepDrawnVertices)
            drawnVertices.push_back(std::vector<uint8_t>(vertices.begin(), vertices.begin() + (size_t)releasedVertices * VBO::GetDefaultVertexStride(requestedMask)));
        ++draws;
    }

    bool GuardIntact() const
    {
        for (size_t i = requestedIndices; i < indices.size(); ++i)
            if (indices[i] != kGuard)
                return false;
        return true;
    }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    unsigned int requestedMask = 0, requestedVertices = 0, requestedIndices = 0;
    unsigned int releasedVertices = 0, releasedIndices = 0;
    RenderMode mode = kDrawIndexedTriangles;
    int chunks = 0, releases = 0, draws = 0;
    bool refuse = false;
    // With a count of 0 or more, requests after that many are refused.
    int grantedBeforeRefusing = -1;
    ChannelAssigns drawnChannels;
    std::vector<ChunkRequest> requests;
    // (vertices, indices) of every release.
    std::vector<std::pair<unsigned int, unsigned int>> released;
    bool keepDrawnVertices = false;
    std::vector<std::vector<uint8_t>> drawnVertices;
};
