// The matrix scope and the draw that lens flares and halos share.
#include "Runtime/Camera/CameraSpaceEffect.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"

PROFILER_INFORMATION(gCameraSpaceSubmitVBOProfile, "Mesh.SubmitVBO", kProfilerRender);

CameraSpaceScope::CameraSpaceScope()
{
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied before the identity view is set, because setting the view also
    // resets the world matrix and the old one would be lost.
    m_SavedView = Matrix4x4f(device.GetViewMatrix());
    m_SavedWorld = Matrix4x4f(device.GetWorldMatrix());
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

CameraSpaceScope::~CameraSpaceScope()
{
    GfxDevice& device = GetGfxDevice();
    // The view goes first: setting it resets the world matrix, so the other order would wipe out
    // the world matrix just restored.
    device.SetViewMatrix(m_SavedView.GetPtr());
    device.SetWorldMatrix(m_SavedWorld.GetPtr());
}

void SubmitCameraSpaceChunk(const ChannelAssigns& channels, const Object* object)
{
    PROFILER_AUTO(gCameraSpaceSubmitVBOProfile, object);
    GetGfxDevice().GetDynamicVBO().DrawChunk(channels);
    GPUProfiler::GPUTimeSample();
}
