// The device's frame statistics: resets, copies between the current and the saved record,
// the counting convention of the draw paths, and the screen memory figure.
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <climits>

#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

// The numbers gather in three records (state, draw and client) that are reset and copied whole, so
// a field added to one of them is carried along without further code here. The Add methods count
// only between BeginFrameStats and one of the two End methods, which clear the enabled flag and
// add the elapsed time to the client or the render total. Screen figures and render texture bytes
// lie outside the records, so neither resets nor copies touch them. Used textures wait in a set
// until AccumulateUsedTextureUsage turns them into a count and bytes; a reset before that drops
// them.
GfxDeviceStats::GfxDeviceStats()
{
    m_ScreenWidth = m_ScreenHeight = 64;
    m_ScreenFrontBytes = m_ScreenBackBytes = m_ScreenDepthBytes = 4;
    m_AntiAliasing = 0;
    m_ScreenBytes = 64 * 64 * 12;
}

int GfxDeviceStats::SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel, int depthBytesPerPixel, int antiAliasing)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (backBytesPerPixel >= 0)
        m_ScreenBackBytes = backBytesPerPixel;
    if (frontBytesPerPixel >= 0)
        m_ScreenFrontBytes = frontBytesPerPixel;
    if (depthBytesPerPixel >= 0)
        m_ScreenDepthBytes = depthBytesPerPixel;
    if (antiAliasing >= 0)
        m_AntiAliasing = antiAliasing;
    // m_AntiAliasing keeps the value as passed, even 0; only the factor is raised to 1, as a
    // factor of 0 would drop the back and depth buffers from the sum.
    const int samples = std::max(m_AntiAliasing, 1);
    const int bytesPerPixel = m_ScreenFrontBytes + (m_ScreenBackBytes + m_ScreenDepthBytes) * samples;
    // Large screens with many samples pass 2 GB: the figure saturates instead of wrapping.
    const int64_t screenBytes = (int64_t)width * height * bytesPerPixel;
    m_ScreenBytes = (int)std::clamp<int64_t>(screenBytes, 0, INT_MAX);
    return bytesPerPixel;
}

void GfxDeviceStats::AccumulateUsedTextureUsage()
{
    m_Draw.usedTextureCount += (int)m_Draw.usedTextures.size();
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
    {
        // Without a memory profiler the count above still grows, but the bytes stay as they were.
        for (TextureID texture : m_Draw.usedTextures)
            m_Draw.usedTextureBytes += (int)MemoryProfiler::s_MemoryProfiler->GetRelatedIDMemorySize(texture);
    }
    m_Draw.usedTextures.clear();
}

void GfxDeviceStats::ResetFrame()
{
    // m_Enabled and m_FrameStartTime are left alone, so a reset inside a frame does not stop the
    // counting or the timing.
    m_State = StateStats();
    m_Draw = DrawStats();
    m_Client = ClientStats();
    m_ClientFrameTime = 0.0f;
    m_RenderFrameTime = 0.0f;
}

void GfxDeviceStats::ResetClientStats()
{
    m_Client = ClientStats();
    m_ClientFrameTime = 0.0f;
}

void GfxDeviceStats::CopyClientStats(const GfxDeviceStats& other)
{
    m_Client = other.m_Client;
    m_ClientFrameTime = other.m_ClientFrameTime;
}

void GfxDeviceStats::CopyAllDrawStats(const GfxDeviceStats& other)
{
    m_Draw = other.m_Draw;
    m_State = other.m_State;
    m_RenderFrameTime = other.m_RenderFrameTime;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_Enabled = true;
    m_FrameStartTime = GetTimeSinceStartup();
}

void GfxDeviceStats::EndClientFrameStats()
{
    m_Enabled = false;
    // Added, not assigned: several begin and end pairs sum up until the next reset.
    m_ClientFrameTime += (float)(GetTimeSinceStartup() - m_FrameStartTime);
}

void GfxDeviceStats::EndRenderFrameStats()
{
    m_Enabled = false;
    m_RenderFrameTime += (float)(GetTimeSinceStartup() - m_FrameStartTime);
}

int GfxDeviceStats::GetPrimitiveCount(GfxPrimitiveType topology, int elementCount)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return elementCount / 3;
    case kPrimitiveTriangleStrip: return std::max(elementCount - 2, 0);
    // Dividing first drops an incomplete quad: 10 elements give 2 quads and 4 triangles, where 10
    // * 2 / 4 would give 5.
    case kPrimitiveQuads: return elementCount / 4 * 2;
    case kPrimitiveLines: return elementCount / 2;
    case kPrimitiveLineStrip: return std::max(elementCount - 1, 0);
    case kPrimitivePoints: return elementCount;
    default: return 0;
    }
}

void GfxDeviceStats::AddDrawCall(GfxPrimitiveType topology, int elementCount, int vertexCount)
{
    AddDrawCallPrimitives(GetPrimitiveCount(topology, elementCount), vertexCount);
}

void GfxDeviceStats::AddDrawCallPrimitives(int primitiveCount, int vertexCount)
{
    if (!m_Enabled)
        return;
    ++m_Draw.calls;
    // Lines and points land in the triangle tallies too, since the count is of primitives of
    // whichever topology was drawn.
    m_Draw.tris += primitiveCount;
    m_Draw.trisSent += primitiveCount;
    m_Draw.verts += vertexCount;
}

void GfxDeviceStats::AddBatch(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!m_Enabled)
        return;
    ++m_Draw.batches;
    m_Draw.batchedCalls += batchedCalls;
    m_Draw.batchedTris += batchedTris;
    m_Draw.batchedVerts += batchedVerts;
}

void GfxDeviceStats::AddUsedTexture(TextureID texture)
{
    if (m_Enabled)
        m_Draw.usedTextures.insert(texture);
}
