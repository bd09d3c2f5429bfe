// GraphicsCaps: the one record of what the graphics hardware and driver can do, filled from the
// current OpenGL context when the OpenGL device is created, with the driver workarounds, and the
// test of whether the GPU is good enough for the player. Everything else only reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum
{
    kGraphicsCapsTextureFormatCount = 60,
    kGraphicsCapsRenderTextureFormatCount = 21
};

// What the machine says about its graphics hardware beside the GL driver: the display GPU's PCI
// ids, the renderers with their video memory, and the operating-system version the workarounds
// are keyed by (binary-coded decimal digits, 0x1067 for 10.6.7).
struct GraphicsPlatformFacts
{
    struct Renderer
    {
        bool accelerated = false;
        uint64_t videoMemoryBytes = 0;
    };

    int vendorID = 0;
    int rendererID = 0;
    // False when the renderer query failed; the renderers in the order the system lists them.
    bool rendererQuerySucceeded = false;
    std::vector<Renderer> renderers;
    int osVersion = 0;
};

// Everything InitGL reads from the current OpenGL context, so the rules that turn it into the
// record also run on answers a test makes up.
struct GLDriverAnswers
{
    // Null when the driver gave no text.
    const char* version = nullptr;
    const char* renderer = nullptr;
    const char* vendor = nullptr;
    const char* extensions = nullptr;

    int maxLights = 0;
    float maxAnisotropy = 1.0f;
    int maxTextureImageUnits = 0;
    int maxTextureCoords = 1;
    int maxTextureUnits = 1;
    int maxTextureSize = 0;
    int maxCubeMapSize = 0;
    int maxDrawBuffers = 0;
    int maxSamples = 0;
    int vertexProgramMaxAttribs = 0;
    int vertexProgramMaxNativeInstructions = 0;
    int fragmentProgramMaxNativeInstructions = 0;
    int fragmentProgramMaxNativeTexInstructions = 0;
    int fragmentProgramMaxNativeAluInstructions = 0;
    int fragmentProgramMaxNativeTemporaries = 0;
    std::vector<int> compressedFormats;
    // The 8x8 framebuffer checks of RGB 5:6:5, RGBA 4:4:4:4 and RGBA 5:5:5:1.
    bool framebufferRGB565 = false;
    bool framebufferARGB4444 = false;
    bool framebufferARGB1555 = false;
};

struct GraphicsCaps
{
    // Identification.
    std::string rendererString;
    std::string vendorString;
    std::string driverVersionString;
    // "OpenGL %d.%d [%s]": the version after adjustment and the driver's own text; the version
    // scripts and the hardware report see.
    std::string fixedVersionString;
    std::string driverLibraryString;
    int vendorID = 0;
    int rendererID = 0;
    int shaderLevel = 20;
    // Video memory in megabytes; anti-aliasing budgets are shares of it.
    float videoMemoryMB = 16.0f;
    int maxVSyncInterval = 0;

    // Limits.
    int maxLights = 8;
    int maxAnisoLevel = 1;
    int maxTexImageUnits = 8;
    int maxTexCoords = 1;
    int maxTexUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;

    // Features.
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasFixedFunction = true;
    bool hasMultiSample = false;
    bool hasMultiSampleRenderTexture = false;
    bool hasBlendSquare = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasS3TCCompression = false;
    bool hasTimerQuery = false;
    bool hasAutoMipMapGeneration = false;
    // Indexed by texture format and render texture format number.
    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount] = { true, true, true, true, true, true, true, true, true, true, true, true, true, true };
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount] = { false, false, false, false, false, false, false, true, false, true };
    bool has3DTexture = false;
    // 0 none, 1 restricted, 2 full non-power-of-two textures (and render textures).
    int npot = 0;
    int npotRT = 0;
    bool hasSRGBReadWrite = false;
    bool hasComputeShader = false;
    bool hasInstancing = false;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3DTexture = false;
    bool hasStencil = false;
    bool hasPackedDepthStencil = false;
    bool hasNativeDepthTexture = false;
    bool hasStencilInDepthTexture = false;
    bool hasNativeShadowMap = false;
    bool hasShadowCollectorPass = true;
    bool hasTwoSidedStencil = false;
    // With more than two texture units RGBM lightmaps are decoded while drawing, not on upload.
    bool hasLightmapDecoding = true;
    bool has16BitFloatVertex = false;
    bool needsToSwizzleVertexColors = false;
    bool disableSubTextureUpload = false;
    bool warnDrawCallRenderTargets = false;
    bool hasGrabPass = true;
    bool hasPrePassRenderLoop = false;
    bool disableSoftShadows = false;
    bool noCameraRenderToCubemap = false;
    bool buggyStencilInRenderTextureDepth = false;
    // Dynamic batching skips meshes with a tangent channel.
    bool buggyTangentBatching = false;
    bool noMipMappedCubeRenderTextures = false;
    bool noMipMapped3DRenderTextures = false;
    bool noShadowMapBilinearFilter = false;
    bool noSpotNativeShadowMap = false;
    // Set by the timer queries when a result reaches 2^32 nanoseconds; GPU samples stop then.
    bool buggyTimerQuery = false;

    // The OpenGL part, filled only by InitGL and the workarounds.
    // The OpenGL version as major * 10 + minor (45 for 4.5); 0 until a context was read.
    int glVersion = 0;
    int maxVertexAttribs = 0;
    int vertexProgramMaxNativeInstructions = 0;
    int fragmentProgramMaxNativeInstructions = 0;
    int fragmentProgramMaxNativeTexInstructions = 0;
    int fragmentProgramMaxNativeAluInstructions = 0;
    int fragmentProgramMaxNativeTemporaries = 0;
    int maxSamples = 0;
    bool hasGLSL = false;
    bool hasTextureEnvCombine3ATI = false;
    bool hasTextureEnvCombine4NV = false;
    bool hasMapBufferRange = false;
    bool hasAppleFence = false;
    bool hasAppleFlushBufferRange = false;
    bool hasFrameBufferBlit = false;
    // ARB programs lose their "OPTION ARB_precision_hint_fastest" lines.
    bool buggyARBPrecisionHint = false;
    // ARB fragment programs read their parameters from environment parameters.
    bool fragmentProgramsUseEnvParams = false;
    // A depth-only render surface gets an 8-bit RGBA colour renderbuffer.
    bool depthRTNeedsColorBuffer = false;
    // A 16-bit depth request gets a 24-bit depth format.
    bool force24BitDepth = false;
    // Render surfaces avoid packed depth-stencil textures; deferred lighting takes its slow path.
    bool buggyPackedDepthStencil = false;

    // The device kind that filled the record (GfxDeviceRenderer) and whether one did.
    int renderer = 0;
    bool isDeviceMade = false;
    // The extension text the record was filled from: the driver's kept text (QueryExtensionGL).
    std::string extensions;

    // Fills the record from the OpenGL context current on the calling thread and the machine's
    // graphics facts. Called once by the OpenGL device's creation.
    void InitGL();
    // The same rules on given answers; InitGL reads them from the driver.
    void InitGL(const GLDriverAnswers& driver, const GraphicsPlatformFacts& platform);
    // Corrects a misreported version (old SiS drivers).
    void AdjustBuggyVersionGL(int& version, int& major, int& minor) const;
    void DetectDriverBugsGL(int version);
    void DetectDriverBugsGL(int version, int osVersion);
    // Derives hasPrePassRenderLoop, after the workarounds, for any device.
    void SharedCapsPostInitialize();
    void SharedCapsPostInitialize(int physicalMemoryMB);
    // Empty when the GPU is supported, else the one reason.
    std::string CheckGPUSupported() const;
    // Whole-word test on this record's extension text.
    bool HasExtension(const char* name) const;
};

// The one record of the process, made with the defaults above before main runs.
extern GraphicsCaps gGraphicsCaps;
GraphicsCaps& GetGraphicsCaps();

class ColorRGBA32;
// A colour with its bytes in the device's vertex colour order (red and blue exchanged), for
// devices whose caps ask for swizzled vertex colours; its own inverse.
ColorRGBA32 SwizzleColorForPlatform(ColorRGBA32 color);

// Whether `name` occurs in the space-separated `extensions` as a whole word; false for a null or
// empty name, a name with a space, or a null list.
bool FindGLExtension(const char* extensions, const char* name);
// FindGLExtension on the driver's extension text, read at the first query and kept for the life
// of the process.
bool QueryExtensionGL(const char* name);
// Major * 10 + minor of a GL_VERSION text: digits, a ".", one minor digit; 0 without a leading digit.
int ParseGLVersion(const char* text, int& major, int& minor);

// The 8x8 render-to-texture check of one colour format against a bound framebuffer object.
class FBColorFormatCheckerGL
{
public:
    FBColorFormatCheckerGL();
    ~FBColorFormatCheckerGL();
    bool CheckFormatSupported(unsigned int internalFormat, unsigned int format, unsigned int type);

private:
    unsigned int m_Framebuffer = 0;
    unsigned int m_Depth = 0;
    unsigned int m_Texture = 0;
};
