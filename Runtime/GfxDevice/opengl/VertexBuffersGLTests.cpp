// Mesh buffers and the chunk buffer on the OpenGL device: what they upload, how long index lists
// are split into draw calls, and what they draw, read back from the pixels.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"
#include "Runtime/GfxDevice/opengl/GLCallLog.h"
#include "Runtime/GfxDevice/opengl/MeshGLTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
typedef MeshGLTest VertexBuffersGL;

// The count and byte offset of every glDrawElements call recorded.
std::vector<std::pair<intptr_t, intptr_t>> DrawElementsCalls()
{
    // glDrawElements takes mode, count, type and indices, so entries 1 and 3 are the count and the
    // pointer. With an index buffer bound, GL reads that pointer as a byte offset.
    std::vector<std::pair<intptr_t, intptr_t>> calls;
    for (const std::vector<intptr_t>& arguments : GLCallLog::Arguments("glDrawElements"))
        calls.emplace_back(arguments[1], arguments[3]);
    return calls;
}
}

TEST_F(VertexBuffersGL, TrianglesFromABufferObjectReachThePixels)
{
    std::vector<Vertex> vertices = Rectangle(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 255, 128, 0);
    VBO* vbo = MakeVBO(vertices, { 0, 1, 2, 0, 2, 3 });
    ClearTo(0, 0, 0, 1);
    device->GetFrameStats().BeginFrameStats();
    // The arguments run first index byte, index count, topology, first vertex, vertex count: six
    // indices from byte 0 over vertices 0 to 3.
    vbo->DrawVBO(FixedFunctionChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectPixel(16, 32, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f, "inside the left half");
    ExpectPixel(48, 32, 0.0f, 0.0f, 0.0f, 1.0f, "outside");
    // Both buffers count towards the size: four vertices, plus six 16-bit indices at 2 bytes each,
    // which gives the 12.
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), (int)(4 * sizeof(Vertex) + 12));
}

TEST_F(VertexBuffersGL, LongIndexListsAreSplitWithoutLosingAPrimitiveAtTheSeam)
{
    // Every primitive is degenerate except the one that starts at the seam's last shared index,
    // which only a correct second piece draws.
    const struct
    {
        const char* name;
        GfxPrimitiveType topology;
        // Position of the first index of the second piece. A triangle list shares nothing, since
        // 63000 divides by 3; a triangle strip repeats two indices (63000 - 2 = 62998) and a line
        // strip one (62999). The second count is 70000 minus this value, and the byte offset is
        // twice it.
        unsigned int seamStart;
        std::vector<std::pair<intptr_t, intptr_t>> calls;
    } cases[] = {
        { "triangle list", kPrimitiveTriangles, 63000, { { 63000, 0 }, { 7000, 126000 } } },
        { "triangle strip", kPrimitiveTriangleStrip, 62998, { { 63000, 0 }, { 7002, 2 * 62998 } } },
        { "line strip", kPrimitiveLineStrip, 62999, { { 63000, 0 }, { 7001, 2 * 62999 } } },
    };
    for (const auto& row : cases)
    {
        // Vertices 0 to 2 make a triangle over the left half; 3 and 4 a line along the middle row.
        std::vector<Vertex> vertices = {
            { -1.0f, -1.0f, 0.0f, { 0, 255, 0, 255 } }, { 0.0f, -1.0f, 0.0f, { 0, 255, 0, 255 } }, { -1.0f, 1.0f, 0.0f, { 0, 255, 0, 255 } },
            { -1.0f, 1.0f / 64.0f, 0.0f, { 0, 255, 0, 255 } }, { 1.0f, 1.0f / 64.0f, 0.0f, { 0, 255, 0, 255 } },
        };
        // With all indices zero, each primitive collapses to a point at vertex 0 and covers no
        // pixel, so only the indices set below can colour the probe.
        std::vector<uint16_t> indices(70000, 0);
        if (row.topology == kPrimitiveLineStrip)
        {
            // The step from index 62999 to 63000 runs from vertex 3 to vertex 4 and crosses the
            // middle row; the steps after it stay on vertex 4. If the second piece began at 63000,
            // that line would be missing.
            indices[row.seamStart] = 3;
            for (size_t i = row.seamStart + 1; i < indices.size(); ++i)
                indices[i] = 4;
        }
        else
        {
            // For the strip this puts 0, 1, 2 at positions 62998 to 63000. A second piece starting
            // at 63000 would read 2, 0, 0 and draw nothing.
            indices[row.seamStart + 1] = 1;
            indices[row.seamStart + 2] = 2;
        }
        VBO* vbo = MakeVBO(vertices, indices);
        ClearTo(0, 0, 0, 1);
        GLCallLog::Start();
        vbo->DrawVBO(FixedFunctionChannels(), 0, 70000, row.topology, 0, 5);
        GLCallLog::Stop();
        EXPECT_EQ(DrawElementsCalls(), row.calls) << row.name;
        // The triangle narrows upwards: in row 32 it ends near x = -0.51. On a target 64 pixels
        // wide, column 8 (about -0.73) is inside while column 16 (about -0.48) just misses. The
        // line strip is probed at 48, far from its short step up the left edge.
        const int x = row.topology == kPrimitiveLineStrip ? 48 : 8;
        ExpectPixel(x, 32, 0.0f, 1.0f, 0.0f, 1.0f, row.name);
    }
}

TEST_F(VertexBuffersGL, BuffersWithoutIndicesDrawNothingAndReuploadsGoDynamic)
{
    std::vector<Vertex> vertices = Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 255, 255, 255);
    GLCallLog::Start();
    // The log is started before the buffer is made, so the first upload is recorded too and can be
    // compared with the second.
    VBO* vbo = MakeVBO(vertices, {});
    vbo->UpdateVertexData(Describe(vertices));
    vbo->DrawVBO(FixedFunctionChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    GLCallLog::Stop();
    EXPECT_EQ(GLCallLog::Count("glDrawElements"), 0);
    const auto& uploads = GLCallLog::Arguments("glBufferData");
    // An assert rather than an expect, because the next lines index both entries. Exactly two
    // uploads also means that the empty index list led to no glBufferData call.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0][3], (intptr_t)GL_STATIC_DRAW);
    EXPECT_EQ(uploads[1][3], (intptr_t)GL_DYNAMIC_DRAW) << "a second upload of a stream of mode 0";
}

TEST_F(VertexBuffersGL, AFailedIndexMapIsReportedAndDrawsNothingUntilTheNextUpload)
{
    std::vector<Vertex> vertices = Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 255, 0, 0);
    VBO* vbo = MakeVBO(vertices, {});
    const std::vector<uint16_t> indices = { 0, 1, 2, 0, 2, 3 };
    // Holds a pointer into the vector above, which therefore has to live until the second upload
    // further down.
    IndexBufferData indexData = { indices.data(), 6 };
    {
        TestLogCapture log;
        // The failure is armed before the upload, because filling the index buffer goes through
        // glMapBuffer.
        GLCallLog::FailNext("glMapBuffer");
        vbo->UpdateIndexData(indexData);
        EXPECT_EQ(log.Count("Failed to map the index buffer"), 1);
    }
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    ClearTo(0, 0, 0, 1);
    GLCallLog::Start();
    // Asks for the same six indices that a healthy buffer would draw; the lost state alone has to
    // keep glDrawElements from being called.
    vbo->DrawVBO(FixedFunctionChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    GLCallLog::Stop();
    EXPECT_EQ(GLCallLog::Count("glDrawElements"), 0);

    // The same data is uploaded again, so the red pixel below shows that a successful map clears
    // the lost state.
    vbo->UpdateIndexData(indexData);
    EXPECT_FALSE(vbo->IsIndexBufferLost());
    vbo->DrawVBO(FixedFunctionChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectPixel(32, 32, 1.0f, 0.0f, 0.0f, 1.0f, "after the next upload");
}

TEST_F(VertexBuffersGL, MappedStreamsWriteTheBufferAndAFailedMapLeavesNoStreamMapped)
{
    std::vector<Vertex> vertices = Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 255, 0, 0);
    VBO* vbo = MakeVBO(vertices, { 0, 1, 2, 0, 2, 3 });
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);

    // One map call is made to fail; the second attempt below, with the same arguments, has to
    // succeed.
    GLCallLog::FailNext("glMapBuffer");
    VertexStreamData mapped;
    EXPECT_FALSE(vbo->MapVertexStream(mapped, 0));
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));

    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    EXPECT_TRUE(vbo->IsVertexStreamMapped(0));
    EXPECT_EQ(mapped.stride, sizeof(Vertex));
    EXPECT_EQ(mapped.vertexCount, 4u);
    std::vector<Vertex> blue = Rectangle(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0, 0, 255);
    // Replaces the four red vertices with blue ones through the mapped pointer, so a blue pixel
    // can come only from this write.
    memcpy(mapped.buffer, blue.data(), blue.size() * sizeof(Vertex));
    // Unmapping has to come before the draw, since GL does not draw from a buffer that is mapped
    // in the ordinary way.
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsAnyStreamMapped());
    ClearTo(0, 0, 0, 1);
    vbo->DrawVBO(FixedFunctionChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectPixel(32, 32, 0.0f, 0.0f, 1.0f, 1.0f, "the mapped write");
}

TEST_F(VertexBuffersGL, ChunksGrowOnDemandAndQuadsTakeNoIndexMemory)
{
    DynamicNullVBO& chunks = static_cast<DynamicNullVBO&>(device->GetDynamicVBO());
    // Position and colour take 16 bytes a vertex: three floats and four colour bytes. The
    // capacities below are in bytes, so 8 vertices give 128 and 100 give 1600.
    const unsigned int positionAndColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(chunks.GetChunk(positionAndColor, 0, 0, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    EXPECT_EQ(chunks.GetVertexCapacity(), 8u * 16u) << "no vertices asked: room for 8";
    // Each chunk is released before the next is requested, even when nothing was written to it.
    chunks.ReleaseChunk(0, 0);

    // Six indices are requested on purpose: for quads the request is ignored, so the index pointer
    // stays null and the index capacity 0.
    ASSERT_TRUE(chunks.GetChunk(positionAndColor, 100, 6, DynamicVBO::kDrawQuads, &vertices, &indices));
    EXPECT_EQ(chunks.GetVertexCapacity(), 1600u);
    EXPECT_EQ(indices, nullptr) << "quads are not indexed";
    EXPECT_EQ(chunks.GetIndexCapacity(), 0u);
    chunks.ReleaseChunk(0, 0);
    void* smaller = nullptr;
    // Ten vertices need 160 bytes and fit into the 1600 already there, so the address has to stay
    // the same.
    ASSERT_TRUE(chunks.GetChunk(positionAndColor, 10, 0, DynamicVBO::kDrawQuads, &smaller, &indices));
    EXPECT_EQ(smaller, vertices) << "a smaller chunk reuses the memory";

    // A quad in interleaved position-colour vertices.
    std::vector<Vertex> quad = Rectangle(0.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0, 255, 255);
    memcpy(smaller, quad.data(), quad.size() * sizeof(Vertex));
    // Release states what was really written: 4 of the 10 vertices requested, which is one quad.
    chunks.ReleaseChunk(4, 0);
    ClearTo(0, 0, 0, 1);
    device->GetFrameStats().BeginFrameStats();
    GLCallLog::Start();
    chunks.DrawChunk(FixedFunctionChannels());
    GLCallLog::Stop();
    EXPECT_EQ(GLCallLog::Count("glDrawArrays"), 1);
    ExpectPixel(48, 32, 0.0f, 1.0f, 1.0f, 1.0f, "the quad chunk");
    ExpectPixel(16, 32, 0.0f, 0.0f, 0.0f, 1.0f, "beside it");
}

TEST_F(VertexBuffersGL, AnIndexedChunkWithoutIndicesDrawsNothing)
{
    DynamicVBO& chunks = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(chunks.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 12, 12, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    ASSERT_NE(indices, nullptr);
    memset(vertices, 0, 12 * sizeof(Vertex));
    // Twelve indices were requested but none is reported as written, and the count given here
    // decides. The expected total of 0 rules out every recorded GL call, not just the draw.
    chunks.ReleaseChunk(12, 0);
    GLCallLog::Start();
    chunks.DrawChunk(FixedFunctionChannels());
    GLCallLog::Stop();
    EXPECT_EQ(GLCallLog::Total(), 0);
}

TEST_F(VertexBuffersGL, IndexedChunksDrawTheirIndices)
{
    DynamicVBO& chunks = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(chunks.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    std::vector<Vertex> quad = Rectangle(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 255, 255, 0);
    memcpy(vertices, quad.data(), quad.size() * sizeof(Vertex));
    // Indices count from the chunk's own first vertex; two triangles share the diagonal from 0 to
    // 2.
    const uint16_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
    memcpy(indices, triangles, sizeof(triangles));
    chunks.ReleaseChunk(4, 6);
    ClearTo(0, 0, 0, 1);
    chunks.DrawChunk(FixedFunctionChannels());
    ExpectPixel(16, 32, 1.0f, 1.0f, 0.0f, 1.0f, "the indexed chunk");
    ExpectPixel(48, 32, 0.0f, 0.0f, 0.0f, 1.0f, "beside it");
}

TEST_F(VertexBuffersGL, CustomIndicesComeFromClientMemoryWithTheBuffersVertices)
{
    std::vector<Vertex> vertices = Rectangle(0.0f, -1.0f, 1.0f, 1.0f, 0.0f, 255, 0, 255);
    // The buffer's own indices form a degenerate triangle, so drawing from them by mistake would
    // leave the right half black.
    VBO* vbo = MakeVBO(vertices, { 0, 0, 0 });
    uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    ClearTo(0, 0, 0, 1);
    vbo->DrawCustomIndexed(FixedFunctionChannels(), indices, 6, kPrimitiveTriangles, 0, 4, 4);
    // Starts at -1 so that a query that writes nothing cannot pass for the expected 0.
    GLint boundIndices = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &boundIndices);
    // With an index buffer still bound, GL would take the client pointer for an offset into that
    // buffer.
    EXPECT_EQ(boundIndices, 0);
    ExpectPixel(48, 32, 1.0f, 0.0f, 1.0f, 1.0f, "the right half");
    ExpectPixel(16, 32, 0.0f, 0.0f, 0.0f, 1.0f, "the left half");
}
