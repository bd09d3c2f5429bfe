// The capability record: the driver's answers read from the current OpenGL context, the rules that
// turn them into limits and feature flags, the driver workarounds and the GPU support test.
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PlatformDependent/Linux/GLExtensions.h"
#include "PlatformDependent/Linux/GraphicsRendererInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Turns what an OpenGL driver and the platform report into one process-wide record of limits and
// feature flags. InitGL reads the raw answers from the current context, then hands them to an
// overload that makes no GL calls and derives the record from plain data. That overload corrects
// the version first, sets flags and limits next, and lets DetectDriverBugsGL overwrite them for
// particular drivers. SharedCapsPostInitialize and CheckGPUSupported read the finished record, so
// they belong after InitGL. FBColorFormatCheckerGL probes color formats by attaching small
// textures to a framebuffer.
GraphicsCaps gGraphicsCaps;

namespace
{
// DXT1 RGB, DXT3 and DXT5, ended by -1: all must be listed for S3TC support.
const int kRequiredCompressedFormats[] = { 0x83F0, 0x83F2, 0x83F3, -1 };

// The driver's extension text, read at the first query and kept for the life of the process.
std::string gKeptExtensions;
// Kept apart from the string because an empty text is also a valid answer and must not cause
// another query.
bool gKeptExtensionsRead = false;

// The first call needs a current context: its answer, even a null stored as empty text, is not
// read again.
const std::string& KeptExtensionsGL()
{
    if (!gKeptExtensionsRead)
    {
        const GLubyte* text = glGetString(GL_EXTENSIONS);
        gKeptExtensions = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        gKeptExtensionsRead = true;
    }
    return gKeptExtensions;
}

// Only "yes" in any letter case counts; "1" or "true" leaves the workarounds on. Both the version
// correction and the driver bug rules ask here.
bool WorkaroundsDisabled()
{
    const char* value = getenv("KORVA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
    return value != nullptr && strcasecmp(value, "yes") == 0;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool BeginsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares as unequal, so empty strings need no check of their
    // own.
    return text.compare(0, strlen(prefix), prefix) == 0;
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// A GL query that fails leaves its output untouched, so the caller's initial value is the
// fallback.
int GetInteger(GLenum name, int initial)
{
    GLint value = initial;
    glGetIntegerv(name, &value);
    return value;
}

// Gives 0 when the entry point is not loaded or the query writes nothing, which the rules in
// InitGL then treat as a very low limit.
int GetProgramLimit(GLenum target, GLenum name)
{
    GLint value = 0;
    if (KORVAGL_glGetProgramivARB != nullptr)
        KORVAGL_glGetProgramivARB(target, name, &value);
    return value;
}

// Collects raw answers without judging them. Queries that belong to an extension are made only if
// it is listed, since an unknown enum raises a GL error; a skipped query leaves the field at its
// default.
GLDriverAnswers ReadDriverAnswersGL()
{
    GLDriverAnswers answers;
    answers.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    answers.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    answers.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    // The pointer stays valid because the kept text lives as long as the process and is not
    // changed after its first read.
    answers.extensions = KeptExtensionsGL().c_str();
    const char* extensions = answers.extensions;

    answers.maxLights = GetInteger(GL_MAX_LIGHTS, 0);
    if (FindGLExtension(extensions, "GL_EXT_texture_filter_anisotropic"))
    {
        GLfloat anisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        answers.maxAnisotropy = anisotropy;
    }
    // The unit counts start at 1, so a query that writes nothing leaves 1.
    answers.maxTextureImageUnits = GetInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 1);
    answers.maxTextureCoords = GetInteger(GL_MAX_TEXTURE_COORDS, 1);
    answers.maxTextureUnits = GetInteger(GL_MAX_TEXTURE_UNITS, 1);
    answers.maxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE, 0);
    answers.maxCubeMapSize = GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 0);
    if (FindGLExtension(extensions, "GL_ARB_draw_buffers"))
        answers.maxDrawBuffers = GetInteger(GL_MAX_DRAW_BUFFERS_ARB, 0);
    // The same two extensions decide hasMultiSample in InitGL, so the limit is queried exactly
    // when it will be used.
    if (FindGLExtension(extensions, "GL_ARB_multisample") && FindGLExtension(extensions, "GL_EXT_framebuffer_multisample"))
        answers.maxSamples = GetInteger(GL_MAX_SAMPLES_EXT, 0);

    answers.vertexProgramMaxAttribs = GetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_ATTRIBS_ARB);
    answers.vertexProgramMaxNativeInstructions = GetProgramLimit(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
    answers.fragmentProgramMaxNativeInstructions = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
    answers.fragmentProgramMaxNativeTexInstructions = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB);
    answers.fragmentProgramMaxNativeAluInstructions = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB);
    answers.fragmentProgramMaxNativeTemporaries = GetProgramLimit(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);

    if (FindGLExtension(extensions, "GL_EXT_texture_compression_s3tc"))
    {
        const int count = GetInteger(GL_NUM_COMPRESSED_TEXTURE_FORMATS, 0);
        if (count > 0)
        {
            // The second query writes as many integers as the count says, so the vector must have
            // that size beforehand.
            answers.compressedFormats.resize((size_t)count);
            glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, answers.compressedFormats.data());
        }
    }

    // The checker calls through framebuffer entry points, so both the extension name and a loaded
    // pointer are required before it is built.
    if (FindGLExtension(extensions, "GL_EXT_framebuffer_object") && KORVAGL_glGenFramebuffersEXT != nullptr)
    {
        // One checker serves all three probes; its destructor at the end of this block releases
        // the GL objects.
        FBColorFormatCheckerGL checker;
        answers.framebufferRGB565 = checker.CheckFormatSupported(GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        answers.framebufferARGB4444 = checker.CheckFormatSupported(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4);
        answers.framebufferARGB1555 = checker.CheckFormatSupported(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1);
    }
    return answers;
}

// The required list must end with -1. A driver that lists 0x83F0 and 0x83F3 but not 0x83F2 fails
// on the second entry, and an empty driver list fails on the first.
bool HoldsEveryFormat(const std::vector<int>& formats, const int* required)
{
    for (const int* wanted = required; *wanted != -1; ++wanted)
    {
        bool found = false;
        for (int format : formats)
            found = found || format == *wanted;
        if (!found)
            return false;
    }
    return true;
}
}

GraphicsCaps& GetGraphicsCaps()
{
    return gGraphicsCaps;
}

// Swaps red and blue and keeps green and alpha: (10, 20, 30, 255) becomes (30, 20, 10, 255).
// Applying it twice gives the first color back.
ColorRGBA32 SwizzleColorForPlatform(ColorRGBA32 color)
{
    return ColorRGBA32(color.b, color.g, color.r, color.a);
}

// Matches whole words only. Looking for GL_EXT_texture in "GL_EXT_texture3D GL_EXT_texture", the
// first hit is followed by '3' and rejected; the search resumes one character further and accepts
// the second, which ends the text.
bool FindGLExtension(const char* extensions, const char* name)
{
    // An empty name would match at any position and a name with a space could span two entries, so
    // both are refused. A null list holds no extensions.
    if (name == nullptr || name[0] == '\0' || strchr(name, ' ') != nullptr || extensions == nullptr)
        return false;
    const size_t length = strlen(name);
    for (const char* found = strstr(extensions, name); found != nullptr; found = strstr(found + 1, name))
    {
        // The character before the hit is read only when the hit is not at the start of the text.
        const bool startsWord = found == extensions || found[-1] == ' ';
        const char after = found[length];
        if (startsWord && (after == ' ' || after == '\0'))
            return true;
    }
    return false;
}

// Asks the driver's kept text, whereas HasExtension asks the text stored in the record.
bool QueryExtensionGL(const char* name)
{
    return FindGLExtension(KeptExtensionsGL().c_str(), name);
}

// Returns major * 10 + minor, reading only from the start of the text: "2.1 ATI-1.5.28" gives 21
// and "3" gives 30. Null, or a text that starts with a letter, gives 0.
int ParseGLVersion(const char* text, int& major, int& minor)
{
    major = 0;
    minor = 0;
    if (text == nullptr)
        return 0;
    bool inMinor = false;
    for (const char* cursor = text; *cursor != '\0'; ++cursor)
    {
        const unsigned char c = (unsigned char)*cursor;
        if (c >= '0' && c <= '9')
        {
            if (inMinor)
            {
                // One minor digit is taken, so that the result keeps its two-part form: "1.10"
                // reads as 1.1 and gives 11.
                minor = c - '0';
                break;
            }
            // A version has a few digits; more are not a version the rules know.
            if (major > 100000)
                break;
            // The check above lets major reach at most 100000 * 10 + 9, so neither this nor the
            // final multiplication overflows an int.
            major = major * 10 + (c - '0');
        }
        else if (c == '.' && !inMinor)
        {
            inMinor = true;
        }
        else
        {
            break;
        }
    }
    return major * 10 + minor;
}

// Needs a current context. Extension entry points are loaded first because the program limits and
// the framebuffer probes call through them. The renderer is set here rather than in the overload,
// and CheckGPUSupported applies its OpenGL tests only once it is.
void GraphicsCaps::InitGL()
{
    if (!AreGLExtensionsLoaded())
        InitGLExtensions();
    InitGL(ReadDriverAnswersGL(), QueryGraphicsPlatformFacts());
    renderer = kGfxRendererOpenGL;
    isDeviceMade = true;
}

// Derives the whole record from the two arguments, so it can run without a context. The order
// counts: identification strings come first because HasExtension and the workarounds read them,
// and DetectDriverBugsGL comes after the flags and limits it overrides.
void GraphicsCaps::InitGL(const GLDriverAnswers& driver, const GraphicsPlatformFacts& platform)
{
    // Identification and the version, corrected for drivers that misreport it.
    driverVersionString = driver.version != nullptr ? driver.version : "";
    rendererString = driver.renderer != nullptr ? driver.renderer : "";
    vendorString = driver.vendor != nullptr ? driver.vendor : "";
    extensions = driver.extensions != nullptr ? driver.extensions : "";
    int major = 0;
    int minor = 0;
    int version = ParseGLVersion(driverVersionString.c_str(), major, minor);
    // Corrects the three numbers before anything is derived from them. The raw driver text is
    // kept, so the fixed string can read "OpenGL 1.1 [2.0 ...]".
    AdjustBuggyVersionGL(version, major, minor);
    glVersion = version;
    char fixedVersion[200];
    // A long driver text is cut to fit the buffer and still terminated.
    snprintf(fixedVersion, sizeof(fixedVersion), "OpenGL %d.%d [%s]", major, minor, driverVersionString.c_str());
    fixedVersionString = fixedVersion;

    vendorID = platform.vendorID;
    rendererID = platform.rendererID;
    // This default stands when the platform query failed, no renderer is accelerated, or the
    // chosen one reports 0 bytes.
    videoMemoryMB = 64.0f;
    if (platform.rendererQuerySucceeded)
    {
        for (const GraphicsPlatformFacts::Renderer& candidate : platform.renderers)
        {
            if (!candidate.accelerated)
                continue;
            if (candidate.videoMemoryBytes != 0)
                videoMemoryMB = (float)(candidate.videoMemoryBytes / 1024 / 1024);
            // The first accelerated renderer decides, even if it reports no memory. 268435456
            // bytes become 256 MB.
            break;
        }
    }

    driverLibraryString = driverVersionString;
    printf_console("OpenGL:\n");
    printf_console("    Version:  %s\n", fixedVersionString.c_str());
    printf_console("    Renderer: %s\n", rendererString.c_str());
    printf_console("    Vendor:   %s\n", vendorString.c_str());
    printf_console("    VRAM:     %i MB\n", (int)videoMemoryMB);
    printf_console("    Extensions: %s\n", extensions.c_str());

    maxVSyncInterval = 4;

    // Feature flags that the extension text and the version decide.
    hasAnisoFilter = HasExtension("GL_EXT_texture_filter_anisotropic");
    // Versions compare as major * 10 + minor, so 14 is OpenGL 1.4. A new enough version stands in
    // for the extension.
    hasMipLevelBias = glVersion >= 14 || HasExtension("GL_EXT_texture_lod_bias");
    hasMultiSample = HasExtension("GL_ARB_multisample") && HasExtension("GL_EXT_framebuffer_multisample");
    hasBlendSquare = HasExtension("GL_NV_blend_square");
    hasSeparateAlphaBlend = HasExtension("GL_EXT_blend_func_separate");
    // Where alpha can have its own blend factors, the blend equation must be separable too before
    // subtract or min/max is offered. Without separate alpha factors there is nothing to match, so
    // the condition holds.
    const bool separateEquations = !hasSeparateAlphaBlend || HasExtension("GL_EXT_blend_equation_separate");
    hasBlendSub = HasExtension("GL_EXT_blend_subtract") && separateEquations;
    hasBlendMinMax = HasExtension("GL_EXT_blend_minmax") && separateEquations;
    hasTimerQuery = HasExtension("GL_EXT_timer_query") || HasExtension("GL_ARB_timer_query");
    hasAutoMipMapGeneration = glVersion >= 14 || HasExtension("GL_SGIS_generate_mipmap");
    has3DTexture = glVersion >= 12 || HasExtension("GL_EXT_texture3D");
    hasSRGBReadWrite = HasExtension("GL_EXT_texture_sRGB") && HasExtension("GL_EXT_framebuffer_sRGB");
    hasRenderToTexture = HasExtension("GL_EXT_framebuffer_object");
    hasRenderToCubemap = hasRenderToTexture;
    hasStencil = true;
    hasPackedDepthStencil = HasExtension("GL_EXT_packed_depth_stencil");
    hasNativeDepthTexture = true;
    hasStencilInDepthTexture = true;
    hasTwoSidedStencil = glVersion >= 20;
    has16BitFloatVertex = HasExtension("GL_ARB_half_float_vertex");
    needsToSwizzleVertexColors = false;

    hasGLSL = HasExtension("GL_ARB_shader_objects") && HasExtension("GL_ARB_vertex_shader") && HasExtension("GL_ARB_fragment_shader");
    hasTextureEnvCombine3ATI = HasExtension("GL_ATI_texture_env_combine3");
    hasTextureEnvCombine4NV = HasExtension("GL_NV_texture_env_combine4");
    hasMapBufferRange = HasExtension("GL_ARB_map_buffer_range");
    hasAppleFence = HasExtension("GL_APPLE_fence");
    hasAppleFlushBufferRange = HasExtension("GL_APPLE_flush_buffer_range");
    hasFrameBufferBlit = HasExtension("GL_EXT_framebuffer_blit");

    // Limits.
    maxLights = Clamp(driver.maxLights, 0, 8);
    maxAnisoLevel = hasAnisoFilter ? (int)driver.maxAnisotropy : 1;
    // Only the upper end is limited here; the lower end comes from the driver answer, whose query
    // starts at 1.
    maxTexImageUnits = driver.maxTextureImageUnits < 16 ? driver.maxTextureImageUnits : 16;
    maxTexCoords = driver.maxTextureCoords < 8 ? driver.maxTextureCoords : 8;
    maxTexUnits = Clamp(driver.maxTextureUnits, 1, 16);
    maxTextureSize = driver.maxTextureSize;
    maxCubeMapSize = driver.maxCubeMapSize;
    maxRenderTextureSize = maxTextureSize;
    // A driver reporting 8 draw buffers gives 4, one reporting 0 gives 1, and without the
    // extension the answer is not looked at.
    maxMRTs = HasExtension("GL_ARB_draw_buffers") ? Clamp(driver.maxDrawBuffers, 1, 4) : 1;
    maxSamples = hasMultiSample ? driver.maxSamples : 1;

    maxVertexAttribs = driver.vertexProgramMaxAttribs < 16 ? driver.vertexProgramMaxAttribs : 16;
    vertexProgramMaxNativeInstructions = driver.vertexProgramMaxNativeInstructions;
    fragmentProgramMaxNativeInstructions = driver.fragmentProgramMaxNativeInstructions;
    fragmentProgramMaxNativeTexInstructions = driver.fragmentProgramMaxNativeTexInstructions;
    fragmentProgramMaxNativeAluInstructions = driver.fragmentProgramMaxNativeAluInstructions;
    fragmentProgramMaxNativeTemporaries = driver.fragmentProgramMaxNativeTemporaries;

    // The extension name alone is not enough: the driver must also list all three formats.
    hasS3TCCompression = HasExtension("GL_EXT_texture_compression_s3tc") && HoldsEveryFormat(driver.compressedFormats, kRequiredCompressedFormats);

    // Full non-power-of-two support needs fragment programs longer than 4095 instructions.
    if (HasExtension("GL_ARB_texture_non_power_of_two"))
        npot = fragmentProgramMaxNativeInstructions <= 4095 ? 1 : 2;
    else
        npot = 0;
    // The value is 0 for no support, 1 for limited and 2 for full: an instruction limit of 4095
    // gives 1, 4096 gives 2. Render textures follow the same value.
    npotRT = npot;

    // Render texture formats.
    const bool halfFloatTextures = HasExtension("GL_ARB_texture_float") && HasExtension("GL_ARB_half_float_pixel");
    const bool floatTextures = HasExtension("GL_ARB_texture_float") && (HasExtension("GL_ARB_color_buffer_float") || HasExtension("GL_APPLE_float_pixels"));
    const bool textureRG = HasExtension("GL_ARB_texture_rg");
    // An alias for the member array, indexed by render texture format, so each write below changes
    // the record itself.
    bool* rt = supportsRenderTextureFormat;
    rt[0] = hasRenderToTexture;
    rt[1] = HasExtension("GL_ARB_depth_texture");
    rt[2] = halfFloatTextures && hasRenderToTexture;
    rt[4] = hasRenderToTexture && driver.framebufferRGB565;
    rt[5] = hasRenderToTexture && driver.framebufferARGB4444;
    rt[6] = hasRenderToTexture && driver.framebufferARGB1555;
    rt[7] = hasRenderToTexture;
    rt[8] = false;
    rt[10] = false;
    rt[11] = floatTextures && hasRenderToTexture;
    rt[12] = floatTextures && hasRenderToTexture && textureRG;
    rt[13] = halfFloatTextures && hasRenderToTexture && textureRG;
    rt[14] = floatTextures && hasRenderToTexture && textureRG;
    rt[15] = halfFloatTextures && hasRenderToTexture && textureRG;
    rt[16] = hasRenderToTexture && textureRG;
    for (int index = 17; index < kGraphicsCapsRenderTextureFormatCount; ++index)
        rt[index] = false;
    // Computed after the table because it builds on slot 1, depth textures; slot 3 then takes the
    // result.
    hasNativeShadowMap = rt[1] && HasExtension("GL_ARB_fragment_program_shadow") && platform.osVersion >= 0x1067;
    rt[3] = hasNativeShadowMap;

    // Must follow the rules above, since the workarounds overwrite their results and would
    // otherwise be overwritten themselves.
    DetectDriverBugsGL(glVersion, platform.osVersion);

    // All four limits must be met: 1024, 512, 512 and 32 give level 30, while 31 temporaries alone
    // drop it to 20. A limit that could not be queried is 0 and also gives 20.
    const bool shaderModel3 = fragmentProgramMaxNativeInstructions >= 1024 && fragmentProgramMaxNativeTexInstructions >= 512
        && fragmentProgramMaxNativeAluInstructions >= 512 && fragmentProgramMaxNativeTemporaries >= 32;
    shaderLevel = shaderModel3 ? 30 : 20;
}

// Reads vendorString and rendererString, so both must be set beforehand. The version and its two
// parts change together, because the caller stores one and prints the others.
void GraphicsCaps::AdjustBuggyVersionGL(int& version, int& major, int& minor) const
{
    if (WorkaroundsDisabled())
    {
        printf_console("GL: disabling graphics workarounds\n");
        return;
    }
    if (BeginsWith(vendorString, "SiS") && version >= 20 && (Contains(rendererString, "Compatible VGA") || Contains(rendererString, "630/730")))
    {
        printf_console("GL: Wrong GL version reported, treating as GL 1.1\n");
        version = 11;
        major = 1;
        minor = 1;
    }
}

void GraphicsCaps::DetectDriverBugsGL(int version)
{
    DetectDriverBugsGL(version, kGraphicsOSVersion);
}

// Works on a record InitGL has already filled; the first parameter is not read. The five flags
// below start afresh on each call, but other fields are only overwritten, so calling again does
// not bring back a feature that was turned off.
void GraphicsCaps::DetectDriverBugsGL(int, int osVersion)
{
    buggyARBPrecisionHint = false;
    fragmentProgramsUseEnvParams = false;
    depthRTNeedsColorBuffer = false;
    force24BitDepth = false;
    buggyPackedDepthStencil = false;

    const bool isNVIDIA = Contains(vendorString, "NVIDIA") || Contains(vendorString, "Nvidia");
    const bool isRadeon = Contains(rendererString, "RADEON") || Contains(rendererString, "Radeon");

    // Comes after the reset, so with workarounds disabled the five flags are false rather than
    // left over from an earlier call.
    if (WorkaroundsDisabled())
    {
        printf_console("GL: disabling graphics workarounds\n");
        return;
    }

    if (isNVIDIA && hasGLSL)
        hasTimerQuery = false;
    if (osVersion <= 0x1067)
        buggyTangentBatching = true;
    if (rendererString == "NVIDIA GeForce 8600M GT OpenGL Engine")
    {
        printf_console("GL: disabling mip map calculation on Render Textures due to memory leak on NVIDIA GeForce 8600 graphics drivers.\n");
        hasAutoMipMapGeneration = false;
    }
    if (osVersion <= 0x1061)
        force24BitDepth = true;
    if (hasPackedDepthStencil && isRadeon)
    {
        printf_console("GL: buggy packed depth stencil; Deferred rendering will use slower rendering path\n");
        // hasPackedDepthStencil stays set here, so SharedCapsPostInitialize can still choose
        // deferred lighting; the flags only mark the feature as buggy.
        buggyPackedDepthStencil = true;
        buggyStencilInRenderTextureDepth = true;
    }
    if (isRadeon)
        has16BitFloatVertex = false;
    // Pre-DX10 GeForce cards.
    if (isNVIDIA && maxTextureSize <= 8191)
    {
        // The size test separates the cards: 4096 enters, 8192 does not. It has to run before the
        // GeForce GT 650M cap further down, which lowers maxTextureSize to 4096 and would make
        // that card look like an old one.
        if (hasPackedDepthStencil)
        {
            printf_console("GL: disabling deferred lighting (buggy packed depth stencil on pre-DX10 GeForce cards)\n");
            // Clearing this is what turns deferred lighting off, since SharedCapsPostInitialize
            // requires it.
            hasPackedDepthStencil = false;
            buggyStencilInRenderTextureDepth = true;
            force24BitDepth = true;
        }
        if (osVersion <= 0x1061)
        {
            printf_console("GL: disabling anti-aliasing (buggy drivers on OS X 10.5 on pre-DX10 GeForce cards)\n");
            hasMultiSample = false;
        }
    }
    if (rendererString == "Intel GMA X3100 OpenGL Engine" && osVersion <= 0x1052)
    {
        // OS versions are hex with one digit for each later part: 0x1052 is 10.5.2, the last one
        // before the 10.5.3 named in the messages.
        if (hasRenderToTexture)
            depthRTNeedsColorBuffer = true;
        printf_console("GL: disabling shadows (buggy on GMA X3100 pre-10.5.3)\n");
        // Slot 1 is depth texture support. SharedCapsPostInitialize needs it as well, so deferred
        // lighting goes along with shadows.
        supportsRenderTextureFormat[1] = false;
        printf_console("GL: disabling render to cubemap (buggy on GMA X3100 pre-10.5.3)\n");
        hasRenderToCubemap = false;
    }
    if (Contains(rendererString, "ATI Radeon X1") && osVersion >= 0x1053)
    {
        int build = 0;
        // Takes the build from the end of the version text: "2.0 ATI-1.5.28" gives 28. A text of
        // another shape gives 0, which matches neither build below. A match is only reported; no
        // flag changes.
        if (sscanf(driverVersionString.c_str(), "2.0 ATI-1.5.%i", &build) != 1)
            build = 0;
        if (build == 28 || build == 29)
            ErrorString("GL: broken Radeon X1xxx driver, shadows and render textures might behave funny. Wait for Apple to fix it...");
    }
    depthRTNeedsColorBuffer = true;
    if (rendererString == "NVIDIA GeForce GT 650M OpenGL Engine")
        maxTextureSize = 4096;
    if (Contains(rendererString, "NVIDIA NV34MAP OpenGL Engine") || Contains(rendererString, "NVIDIA GeForce FX 5200"))
        buggyARBPrecisionHint = true;
    if (rendererString == "Intel GMA 950 OpenGL Engine")
    {
        printf_console("GL: Disabling soft shadows because of GMA950 driver bugs\n");
        disableSoftShadows = true;
        printf_console("GL: disabling mip map calculation on Render Textures due to GMA950 driver bugs\n");
        hasAutoMipMapGeneration = false;
        // As with the old GeForce cards, this also rules out deferred lighting.
        hasPackedDepthStencil = false;
        buggyStencilInRenderTextureDepth = true;
    }
    fragmentProgramsUseEnvParams = Contains(vendorString, "ATI Technologies");
    // A version of 12 or more sets has3DTexture without the extension; for this vendor the
    // extension is required as well. The space in the prefix keeps longer words starting with S3
    // from matching.
    if (BeginsWith(vendorString, "S3 ") && !HasExtension("GL_EXT_texture3D"))
    {
        printf_console("GL: Disabling 3D textures because the card does not actually have them\n");
        has3DTexture = false;
    }
    // Raises a low reading to the minimum, so 16 becomes 32; the default of 64 set in InitGL is
    // left alone.
    if (videoMemoryMB < 32.0f)
    {
        printf_console("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
        videoMemoryMB = 32.0f;
    }
}

void GraphicsCaps::SharedCapsPostInitialize()
{
    SharedCapsPostInitialize(systeminfo::GetPhysicalMemoryMB());
}

// Reads flags that InitGL sets and the workarounds may clear, so it must run after both. With
// everything else present, 450 MB allows deferred lighting, 449 does not, and 0 does.
void GraphicsCaps::SharedCapsPostInitialize(int physicalMemoryMB)
{
    // 0 means the amount is not known, which does not hold deferred lighting back.
    const bool enoughMemory = physicalMemoryMB > 449 || physicalMemoryMB == 0;
    hasPrePassRenderLoop = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[1] && hasPackedDepthStencil
        && hasTwoSidedStencil && enoughMemory;
}

// Searches the record's own text, so the rules give the same result for supplied answers as for a
// live driver.
bool GraphicsCaps::HasExtension(const char* name) const
{
    return FindGLExtension(extensions.c_str(), name);
}

// An empty string means supported; otherwise the text names the first requirement that failed. A
// record whose renderer is not OpenGL passes without any test.
std::string GraphicsCaps::CheckGPUSupported() const
{
    if (renderer != kGfxRendererOpenGL)
        return std::string();
    const char* name = rendererString.c_str();
    // Splits the version back into its parts: 11 prints as 1.1. A version text that could not be
    // parsed is 0, so it is refused here as 0.0.
    if (glVersion <= 11)
        return Format("OpenGL 1.2 is required. Your GPU (%s) only supports OpenGL %i.%i", name, glVersion / 10, glVersion % 10);
    if (!hasGLSL)
        return Format("OpenGL GLSL support is required. Your GPU (%s) does not support it", name);
    if (!HasExtension("GL_ARB_vertex_program") || !HasExtension("GL_ARB_fragment_program"))
        return Format("OpenGL vertex/fragment program support is required. Your GPU (%s) does not support it", name);
    // From here on an extension is asked for only below the version that made the feature core:
    // 1.5 for vertex buffers, 1.3 for the rest. Version 14 therefore needs just the vertex buffer
    // extension.
    if (glVersion < 15 && !HasExtension("GL_ARB_vertex_buffer_object"))
        return Format("OpenGL vertex buffer support is required. Your GPU (%s) does not support it", name);
    if (glVersion < 13 && !HasExtension("GL_ARB_multitexture"))
        return Format("OpenGL multitexture support is required. Your GPU (%s) does not support it", name);
    if (glVersion < 13 && !HasExtension("GL_ARB_texture_cube_map"))
        return Format("OpenGL cubemap support is required. Your GPU (%s) does not support it", name);
    if (glVersion < 13 && !HasExtension("GL_ARB_texture_env_dot3"))
        return Format("OpenGL dot3 combiner support is required. Your GPU (%s) does not support it", name);
    return std::string();
}

// Needs a current context and loaded framebuffer entry points. The new framebuffer stays bound for
// the checker's lifetime, because CheckFormatSupported attaches to whichever one is bound.
FBColorFormatCheckerGL::FBColorFormatCheckerGL()
{
    KORVAGL_glGenFramebuffersEXT(1, &m_Framebuffer);
    KORVAGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_Framebuffer);
    KORVAGL_glGenRenderbuffersEXT(1, &m_Depth);
    KORVAGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_Depth);
    // The depth buffer is 8x8 like the probe texture, as this extension calls a framebuffer with
    // attachments of different sizes incomplete.
    KORVAGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, 8, 8);
    glGenTextures(1, &m_Texture);
}

// Detaching acts on the bound framebuffer, so it comes before binding 0, and deletion comes last.
// Afterwards framebuffer 0 and renderbuffer 0 are bound, whatever was bound before the checker was
// made.
FBColorFormatCheckerGL::~FBColorFormatCheckerGL()
{
    KORVAGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    KORVAGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
    KORVAGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    KORVAGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    KORVAGL_glDeleteFramebuffersEXT(1, &m_Framebuffer);
    KORVAGL_glDeleteRenderbuffersEXT(1, &m_Depth);
    glDeleteTextures(1, &m_Texture);
}

// Gives the one texture new storage in the asked format, attaches it with the shared depth buffer,
// and takes the driver's completeness verdict as the answer. Each call replaces the storage of the
// previous one.
bool FBColorFormatCheckerGL::CheckFormatSupported(unsigned int internalFormat, unsigned int format, unsigned int type)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With a single level and filters that use no mip maps, the texture is complete without
    // further levels, so the result depends on the format.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internalFormat, 8, 8, 0, format, type, nullptr);
    KORVAGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_Texture, 0);
    KORVAGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, m_Depth);
    const bool complete = KORVAGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    // This unbinds the texture from the texture unit only; it stays attached to the framebuffer
    // until the next probe or the destructor.
    glBindTexture(GL_TEXTURE_2D, 0);
    return complete;
}
