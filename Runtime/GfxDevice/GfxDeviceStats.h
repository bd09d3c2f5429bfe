// GfxDeviceStats: what the current frame cost the device (draws, batches, uploads, used
// textures, screen memory, frame times). Draw paths add to it only while it is enabled; the
// profiler reads it when it collects a frame, and the device keeps a saved copy beside it.
#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceStats
{
public:
    struct StateStats
    {
        int renderTexture = 0;
        int vboUploads = 0;
        int vboUploadBytes = 0;
        int ibUploads = 0;
        int ibUploadBytes = 0;
    };

    typedef std::set<TextureID, std::less<TextureID>, stl_allocator<TextureID, kMemProfilerId> > TextureIDSet;

    struct DrawStats
    {
        int calls = 0;
        int tris = 0;
        // Every draw path adds the same amount to both triangle tallies.
        int trisSent = 0;
        int verts = 0;
        int batches = 0;
        int batchedCalls = 0;
        int batchedTris = 0;
        int batchedVerts = 0;
        int64_t totalAvailable = 0;
        int64_t batchTime = 0;
        int usedTextureCount = 0;
        int usedTextureBytes = 0;
        TextureIDSet usedTextures;
    };

    struct ClientStats
    {
        int shadowCasters = 0;
        int64_t totalAvailable = 0;
        int64_t clearTime = 0;
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() {}

    // Returns bytes per pixel: front + (back + depth) * samples, a sample count below 1 counting
    // as 1. A negative byte count or sample count keeps the stored one.
    virtual int SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel, int depthBytesPerPixel, int antiAliasing);
    // Folds the textures used since the last call into the used-texture count and bytes.
    virtual void AccumulateUsedTextureUsage();

    void ResetFrame();
    void ResetClientStats();
    void CopyClientStats(const GfxDeviceStats& other);
    void CopyAllDrawStats(const GfxDeviceStats& other);

    void BeginFrameStats();
    void EndClientFrameStats();
    void EndRenderFrameStats();

    // A draw of elementCount indices (or vertices) of the given topology touching vertexCount vertices.
    void AddDrawCall(GfxPrimitiveType topology, int elementCount, int vertexCount);
    // A draw whose primitive count is already known.
    void AddDrawCallPrimitives(int primitiveCount, int vertexCount);
    void AddBatch(int batchedTris, int batchedVerts, int batchedCalls);
    void AddUsedTexture(TextureID texture);
    void AddRenderTextureChange() { if (m_Enabled) ++m_State.renderTexture; }
    void AddUploadVBO(int bytes) { if (m_Enabled) { ++m_State.vboUploads; m_State.vboUploadBytes += bytes; } }
    void AddUploadIB(int bytes) { if (m_Enabled) { ++m_State.ibUploads; m_State.ibUploadBytes += bytes; } }
    void AddShadowCasters(int count) { if (m_Enabled) m_Client.shadowCasters += count; }
    void AddClearTime(int64_t ticks) { if (m_Enabled) m_Client.clearTime += ticks; }
    void AddBatchTime(int64_t ticks) { if (m_Enabled) m_Draw.batchTime += ticks; }
    void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }
    // Takes time the main thread spent blocked on the render thread out of its frame time.
    void SubtractClientFrameTime(float seconds) { m_ClientFrameTime = m_ClientFrameTime > seconds ? m_ClientFrameTime - seconds : 0.0f; }

    bool IsEnabled() const { return m_Enabled; }
    const StateStats& GetStateStats() const { return m_State; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    const ClientStats& GetClientStats() const { return m_Client; }
    int GetScreenWidth() const { return m_ScreenWidth; }
    int GetScreenHeight() const { return m_ScreenHeight; }
    int GetScreenBytes() const { return m_ScreenBytes; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    float GetRenderFrameTime() const { return m_RenderFrameTime; }

    // Primitives drawn by elementCount indices or vertices of this topology.
    static int GetPrimitiveCount(GfxPrimitiveType topology, int elementCount);

private:
    StateStats m_State;
    DrawStats m_Draw;
    ClientStats m_Client;
    int m_ScreenWidth;
    int m_ScreenHeight;
    int m_ScreenFrontBytes;
    int m_ScreenBackBytes;
    int m_ScreenDepthBytes;
    int m_AntiAliasing;
    int m_ScreenBytes;
    int64_t m_RenderTextureBytes = 0;
    double m_FrameStartTime = 0.0;
    float m_ClientFrameTime = 0.0f;
    float m_RenderFrameTime = 0.0f;
    bool m_Enabled = false;
};
