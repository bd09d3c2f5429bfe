// Test double of the terrain tests: a device whose buffers keep what was uploaded last and count
// uploads and draws, so a test sees which patch filled what and when.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Tests/Framework/RecordingGfxDevice.h"

// A buffer that keeps what was uploaded last and counts uploads and draws.
class PatchVBO : public RecordingVBO
{
public:
    explicit PatchVBO(std::vector<std::string>& trace) : RecordingVBO(trace, "patch") {}
    void UpdateVertexData(const VertexBufferData& data) override
    {
        ++vertexUploads;
        vertices = data;
        bytes.assign(data.buffer, data.buffer + data.bufferSize);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        ++indexUploads;
        const uint16_t* first = static_cast<const uint16_t*>(data.indices);
        indices.assign(first, first + data.count);
        topologies = data.hasTopologies;
    }
    void DrawVBO(const ChannelAssigns&, unsigned int, unsigned int indexCount, GfxPrimitiveType topology, unsigned int, unsigned int vertexCount) override
    {
        ++draws;
        drawnIndices = indexCount;
        drawnTopology = topology;
        drawnVertices = vertexCount;
    }

    // Vertex i * 17 + j: position, normal, uv.
    const float* Vertex(int index) const { return reinterpret_cast<const float*>(bytes.data() + 32 * (size_t)index); }

    int vertexUploads = 0, indexUploads = 0, draws = 0;
    VertexBufferData vertices = {};
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> indices;
    uint32_t topologies = 0;
    unsigned int drawnIndices = 0, drawnVertices = 0;
    GfxPrimitiveType drawnTopology = kPrimitiveTriangles;
};

class PatchDevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        ++created;
        PatchVBO* vbo = new PatchVBO(trace);
        OnCreateVBO(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        ++deleted;
        OnDeleteVBO(vbo);
        delete vbo;
    }
    int created = 0;
    int deleted = 0;
};

