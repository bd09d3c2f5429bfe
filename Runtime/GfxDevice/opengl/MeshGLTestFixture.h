// Test support for drawing meshes on the OpenGL device: interleaved position-and-colour vertex
// data, a buffer made through the device, and the channel assignment of the fixed pipeline.
#pragma once

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

class MeshGLTest : public GfxDeviceGLTest
{
protected:
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };

    void TearDown() override
    {
        for (VBO* vbo : vbos)
            device->DeleteVBO(vbo);
        vbos.clear();
        GfxDeviceGLTest::TearDown();
    }

    // One stream of position (12 bytes) and colour (4 bytes).
    static VertexBufferData Describe(std::vector<Vertex>& vertices)
    {
        VertexBufferData data;
        memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.channels[kShaderChannelColor] = { 0, 12, kChannelFormatColor, 1 };
        data.streams[0] = { (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, (uint8_t)sizeof(Vertex) };
        data.buffer = (uint8_t*)vertices.data();
        data.bufferSize = (uint32_t)(vertices.size() * sizeof(Vertex));
        data.vertexCount = (uint32_t)vertices.size();
        return data;
    }

    // The corners of a rectangle, clockwise from the lower left (the triangles 0, 1, 2 and
    // 0, 2, 3 are front faces), all of one colour.
    static std::vector<Vertex> Rectangle(float x0, float y0, float x1, float y1, float z, uint8_t r, uint8_t g, uint8_t b)
    {
        return { { x0, y0, z, { r, g, b, 255 } }, { x0, y1, z, { r, g, b, 255 } }, { x1, y1, z, { r, g, b, 255 } }, { x1, y0, z, { r, g, b, 255 } } };
    }

    VBO* MakeVBO(std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices)
    {
        VBO* vbo = device->CreateVBO();
        vbos.push_back(vbo);
        vbo->UpdateVertexData(Describe(vertices));
        IndexBufferData indexData = { indices.empty() ? nullptr : indices.data(), (uint32_t)indices.size() };
        vbo->UpdateIndexData(indexData);
        return vbo;
    }

    static ChannelAssigns FixedFunctionChannels()
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        return channels;
    }

    std::vector<VBO*> vbos;
};
