// The OpenGL device: draws with the fixed-function pipeline, ARB programs and GLSL program objects
// on the main OpenGL context and shadows the GL state it sets in DeviceStateGL, calling GL only
// when a value changes. Vertex buffers, programs, render surfaces and texture uploads live in
// their own files beside it; timer queries answer null until the GPU profiler exists.
#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/DeviceStateGL.h"

class DynamicNullVBO;

class GfxDeviceGL : public GfxThreadableDevice
{
public:
    GfxDeviceGL();
    ~GfxDeviceGL() override;

    void InvalidateState() override;
    void Clear(unsigned int clearFlags, const float* color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool) override {}
    bool GetInvertProjectionMatrix() const override { return false; }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_State.wireframe; }

    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float outMatrix[16]) const override;
    const float* GetWorldMatrix() const override { return m_State.worldMatrix.GetPtr(); }
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override;
    const float* GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], const float shininess) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* values) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(int values[4]) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix) override;
    void SetTextureName(TextureID, const char*) override {}
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Tintcraft::SubProgram* subprogram) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, const int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim, RenderTextureFormat format, unsigned int createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim, DepthBufferFormat depthFormat, unsigned int createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    using GfxDevice::SetRenderTargets;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void SetSurfaceFlags(RenderSurfaceHandle, unsigned int, unsigned int) override {}

    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, unsigned int format, int mipCount, unsigned int uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, unsigned int format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, unsigned int format, int mipCount, unsigned int uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, unsigned int format, int mipCount, unsigned int uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    PresentMode GetPresentMode() override { return kPresentBeforeUpdate; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height) override;

    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }

    // Timer queries exist only with the capability; without it these do nothing.
    GfxTimerQuery* CreateTimerQuery() override;
    void DeleteTimerQuery(GfxTimerQuery* query) override;
    void BeginTimerQueries() override;
    void EndTimerQueries() override;
    bool TimerQueriesIsActive() override;
    void UnbindObjects() override;

    void* GetNativeTexturePointer(TextureID texture) override;
    // A texture name that has been bound on this context (or one sharing its objects).
    bool IsNativeTexture(intptr_t nativeTexture) override;

    void OnDeviceCreated(bool callingFromRenderThread) override;
    // A context is current on one thread at a time: releasing flushes the context current on the
    // calling thread and detaches it; acquiring makes that context (the main context when none
    // was released) current on the calling thread.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    // The context activation has already done its own work: only the switch is left.
    void SetActiveContext(void* context) override;
    bool IsCombineModeSupported(unsigned int combiner) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData, const Vector4f* texColors) override;
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount], const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    void CreateShaderParameters(Tintcraft::SubProgram* subprogram, FogMode fog) override;

    DeviceStateGL& GetState() { return m_State; }

private:
    void AppendImmediate(const void* data, size_t size);
    // The shared render-target framebuffer and the copy framebuffer, made at their first use.
    void EnsureFramebuffersGL();

    // Sets the per-draw built-ins the active programs use: world, model-view and their inverses,
    // and the scale vector.
    void SetInstanceBuiltinsGL();
    void ApplyMaterialPropertyBlockGL();

    DeviceStateGL m_State;
    DynamicNullVBO* m_DynamicVBO = nullptr;
    struct CGLContextRecord* m_ReleasedContext = nullptr;
};

// Makes the main context (and the master context) when there is none, reads the capabilities
// from it and returns the device; null, logged, when no context can be made.
GfxDevice* CreateGLGfxDevice();
// Turns fixed-function texturing off on one unit.
void ClearTextureUnitGL(DeviceStateGL& state, int unit);
// Reads pixels of the current framebuffer; from the framebuffer that stands for the back buffer
// through a copy, which needs framebuffer blits.
void GLReadPixelsWrapper(int x, int y, int width, int height, unsigned int format, unsigned int type, void* destination);
