// The capability record: version parsing and the SiS correction, the extension word rules, the
// limits and flags made of driver answers, the workarounds, the pre-pass memory rule, and the
// record filled from Mesa's software renderer checked against direct GL queries.
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GLExtensions.h"
#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The lines logged while a test fills a record; compared whole, as the driver rules log them.
TestLogCapture* gCapsLog = nullptr;

// Compares whole lines, so the text must carry its trailing newline to match. It reads gCapsLog,
// which is null outside a GraphicsCapsRules test, so call it only between that fixture's SetUp and
// TearDown.
int CountLines(const std::string& line)
{
    int count = 0;
    for (const std::string& logged : gCapsLog->GetLines())
        count += logged == line ? 1 : 0;
    return count;
}

// Every extension and limit a GPU the player accepts has, on the machine the workarounds key on.
const char* const kGoodExtensions = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_shader_objects GL_ARB_vertex_shader "
    "GL_ARB_fragment_shader GL_EXT_framebuffer_object GL_ARB_depth_texture GL_EXT_packed_depth_stencil";

// Holds the made-up answers of a machine the player accepts. A test changes a few of them and
// calls Fill, which runs the rules without any OpenGL context, so an unexpected result points at
// the changed answers.
class GraphicsCapsRules : public testing::Test
{
protected:
    // Runs before each test, and the two large tables call it again before each row, so it has to
    // rebuild all the input from scratch. It does not clear the log: lines pile up over the rows
    // of one test unless the test calls Clear.
    void SetUp() override
    {
        gCapsLog = &m_Log;
        // A value left in the environment of whoever runs the tests would switch the workarounds
        // off and make the workaround rows fail.
        unsetenv("KORVA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
        // Starting from new structures undoes the edits of the row before; without the new
        // platform record the push_back below would add a second renderer on each call.
        m_Driver = GLDriverAnswers();
        m_Platform = GraphicsPlatformFacts();
        m_Driver.version = "2.1 NVIDIA-1.6.18";
        m_Driver.renderer = "Test GPU";
        m_Driver.vendor = "Test Vendor";
        m_Driver.extensions = kGoodExtensions;
        m_Driver.maxTextureSize = 16384;
        // These four limits together give shader level 30, which the pre-pass test asserts. They
        // leave little room: 31 temporaries already drop the level to 20, and 4095 instructions
        // already reduce non-power-of-two support from 2 to 1.
        m_Driver.fragmentProgramMaxNativeInstructions = 4096;
        m_Driver.fragmentProgramMaxNativeTexInstructions = 4096;
        m_Driver.fragmentProgramMaxNativeAluInstructions = 4096;
        m_Driver.fragmentProgramMaxNativeTemporaries = 32;
        // Reads as 10.9.0 in the digit coding of osVersion, later than the 10.5 and 10.6.7
        // boundaries the rows test, so a row that wants an old system has to set it.
        m_Platform.osVersion = 0x1090;
        m_Platform.rendererQuerySucceeded = true;
        // Shifting by 20 turns megabytes into bytes: 512 becomes 536870912. The 64-bit literal
        // matters for rows of the same form, where 4096 << 20 is 2^32 and would not fit in 32
        // bits.
        m_Platform.renderers.push_back({ true, 512ull << 20 });
    }
    void TearDown() override
    {
        // A test may have set the variable; the environment belongs to the process, so it would
        // otherwise reach the tests that run afterwards.
        unsetenv("KORVA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
        // m_Log is destroyed with the fixture right after this, so the global pointer must not
        // outlive it.
        gCapsLog = nullptr;
    }

    // Starts from a default record on each call, so a flag set for one row cannot survive into the
    // next. The changes made to m_Driver and m_Platform must come before the call.
    GraphicsCaps Fill() const
    {
        GraphicsCaps caps;
        caps.InitGL(m_Driver, m_Platform);
        // The two-argument InitGL gets no device kind, so the test marks the record as an OpenGL
        // one itself before CheckGPUSupported is asked about it.
        caps.renderer = kGfxRendererOpenGL;
        return caps;
    }

    // Built with the fixture, before SetUp, and alive until after TearDown, so it captures
    // everything a test logs, over all rows of its table.
    TestLogCapture m_Log;
    GLDriverAnswers m_Driver;
    GraphicsPlatformFacts m_Platform;
};
}

// Follows a version text through parsing, correction and the support check. "3.25" gives 3 * 10 +
// 2 = 32 because one minor digit counts, and "10.2" gives 10 * 10 + 2 = 102. The SiS correction
// needs both the vendor and the renderer to match and a claim of 2.x: the same 630/730 reporting
// 1.5 keeps 15, and another vendor's 630/730 keeps 20.
TEST_F(GraphicsCapsRules, VersionTextsGiveTheVersionNumberAndTheFixedVersion)
{
    const struct
    {
        const char* name;
        const char* vendor;
        const char* renderer;
        // May be null, which stands for a driver that gave no text; the record then has version 0
        // and an empty text between the brackets.
        const char* version;
        // The number after correction, so 11 for a SiS card that claims 2.0.
        int glVersion;
        const char* fixedVersion;
        // The full refusal text, or empty when the GPU is accepted. It quotes the corrected
        // version, not the one the driver claimed.
        const char* unsupported;
    } rows[] = {
        { "SiS 630/730 reporting 2.0", "SiS", "630/730", "2.0", 11, "OpenGL 1.1 [2.0]", "OpenGL 1.2 is required. Your GPU (630/730) only supports OpenGL 1.1" },
        { "SiS Compatible VGA reporting 2.1", "SiS Inc.", "SiS Compatible VGA", "2.1", 11, "OpenGL 1.1 [2.1]", "OpenGL 1.2 is required. Your GPU (SiS Compatible VGA) only supports OpenGL 1.1" },
        { "SiS 630/730 reporting 1.5 stays", "SiS", "630/730", "1.5", 15, "OpenGL 1.5 [1.5]", "" },
        { "another vendor's 630/730 stays", "XGI", "630/730", "2.0", 20, "OpenGL 2.0 [2.0]", "" },
        { "2.1 with a build number", "Test Vendor", "Test GPU", "2.1 NVIDIA-1.6.18", 21, "OpenGL 2.1 [2.1 NVIDIA-1.6.18]", "" },
        { "Mesa's compatibility profile", "Mesa", "llvmpipe", "4.5 (Compatibility Profile) Mesa 22.3.6", 45, "OpenGL 4.5 [4.5 (Compatibility Profile) Mesa 22.3.6]", "" },
        { "only the first minor digit counts", "Test Vendor", "Test GPU", "3.25", 32, "OpenGL 3.2 [3.25]", "" },
        { "a two-digit major", "Test Vendor", "Test GPU", "10.2", 102, "OpenGL 10.2 [10.2]", "" },
        { "a major alone", "Test Vendor", "Test GPU", "3", 30, "OpenGL 3.0 [3]", "" },
        { "a byte above 127 ends the parse", "Test Vendor", "Test GPU", "2\xC3.1", 20, "OpenGL 2.0 [2\xC3.1]", "" },
        { "a second dot ends the parse", "Test Vendor", "Test GPU", "2..1", 20, "OpenGL 2.0 [2..1]", "" },
        { "no leading digit", "Test Vendor", "Test GPU", "OpenGL 2.1", 0, "OpenGL 0.0 [OpenGL 2.1]", "OpenGL 1.2 is required. Your GPU (Test GPU) only supports OpenGL 0.0" },
        { "no text", "Test Vendor", "Test GPU", nullptr, 0, "OpenGL 0.0 []", "OpenGL 1.2 is required. Your GPU (Test GPU) only supports OpenGL 0.0" },
    };
    // Needs no SetUp between rows, because the three strings set here are the only input that
    // changes and each row sets them all.
    for (const auto& row : rows)
    {
        m_Driver.vendor = row.vendor;
        m_Driver.renderer = row.renderer;
        m_Driver.version = row.version;
        // Makes the count at the end of the loop belong to this row alone; the first two rows both
        // log the correction.
        gCapsLog->Clear();
        const GraphicsCaps caps = Fill();
        EXPECT_EQ(caps.glVersion, row.glVersion) << row.name;
        EXPECT_EQ(caps.fixedVersionString, row.fixedVersion) << row.name;
        // The library string keeps the driver's text uncorrected. A null text is mapped to ""
        // first, because comparing a std::string with a null pointer is undefined.
        EXPECT_EQ(caps.driverLibraryString, row.version != nullptr ? row.version : "") << row.name;
        EXPECT_EQ(caps.CheckGPUSupported(), row.unsupported) << row.name;
        // In this table a version of 11 occurs only through the correction, so it doubles as the
        // sign that the message is due. A row with a driver that truly reports 1.1 would need a
        // column of its own.
        EXPECT_EQ(CountLines("GL: Wrong GL version reported, treating as GL 1.1\n"), row.glVersion == 11 ? 1 : 0) << row.name;
    }
}

// Needs no fixture, since FindGLExtension works on its arguments alone. The two rows with a near
// match before the whole word check that the search goes on after a failed hit: in
// "GL_EXT_texture3DX GL_EXT_texture3D" the first hit is followed by X and must be passed over. A
// name with a space is refused even where that exact text stands in the list.
TEST(GraphicsCaps, ExtensionsAreFoundAsWholeWordsOnly)
{
    const struct
    {
        // The label printed when the row fails; the name searched for is the extension column.
        const char* name;
        const char* list;
        const char* extension;
        bool found;
    } rows[] = {
        { "first word", "GL_EXT_texture3D GL_ARB_multitexture", "GL_EXT_texture3D", true },
        { "last word", "GL_ARB_multitexture GL_EXT_texture3D", "GL_EXT_texture3D", true },
        { "only word", "GL_EXT_texture3D", "GL_EXT_texture3D", true },
        { "longer name only", "GL_ARB_multitexture GL_EXT_texture3DX", "GL_EXT_texture3D", false },
        { "name as a suffix only", "GL_XGL_EXT_texture3D", "GL_EXT_texture3D", false },
        { "prefix before the whole word", "GL_EXT_texture3DX GL_EXT_texture3D", "GL_EXT_texture3D", true },
        { "suffix before the whole word", "XGL_EXT_texture3D GL_EXT_texture3D", "GL_EXT_texture3D", true },
        { "name with a space", "GL_EXT_texture3D GL_ARB_multitexture", "GL_EXT_texture3D GL_ARB_multitexture", false },
        { "empty name", "GL_EXT_texture3D", "", false },
        { "null name", "GL_EXT_texture3D", nullptr, false },
        { "null list", nullptr, "GL_EXT_texture3D", false },
        { "trailing space", "GL_EXT_texture3D ", "GL_EXT_texture3D", true },
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindGLExtension(row.list, row.extension), row.found) << row.name;
}

// Each row edits the good machine and tests the finished record. Assigning d.extensions replaces
// the whole default list instead of adding to it, so such a row also loses framebuffer objects,
// GLSL and the rest unless it names them. Threshold rules come in pairs on both sides of the
// limit, such as 4096 and 4095 instructions, or systems 0x1067 and 0x1066.
TEST_F(GraphicsCapsRules, LimitsAndFlagsFollowTheDriverAnswers)
{
    const struct
    {
        const char* name;
        // Gets both inputs by reference and runs after SetUp, so it states just the difference
        // from the good machine.
        std::function<void(GLDriverAnswers&, GraphicsPlatformFacts&)> change;
        // Joins its conditions into one bool, so a failure names the row but not which condition
        // broke.
        std::function<bool(const GraphicsCaps&)> holds;
    } rows[] = {
        { "4096 fragment instructions give full non-power-of-two support",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_ARB_texture_non_power_of_two"; d.fragmentProgramMaxNativeInstructions = 4096; },
            [](const GraphicsCaps& c) { return c.npot == 2 && c.npotRT == 2; } },
        { "4095 give restricted support",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_ARB_texture_non_power_of_two"; d.fragmentProgramMaxNativeInstructions = 4095; },
            [](const GraphicsCaps& c) { return c.npot == 1 && c.npotRT == 1; } },
        { "no extension, no support",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_ARB_texture_non_power_of_two_X"; },
            [](const GraphicsCaps& c) { return c.npot == 0 && c.npotRT == 0; } },
        { "S3TC needs every required format",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_EXT_texture_compression_s3tc"; d.compressedFormats = { 0x83F1, 0x83F3, 0x83F0, 0x83F2 }; },
            [](const GraphicsCaps& c) { return c.hasS3TCCompression; } },
        { "S3TC without DXT3 is off",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_EXT_texture_compression_s3tc"; d.compressedFormats = { 0x83F0, 0x83F1, 0x83F3 }; },
            [](const GraphicsCaps& c) { return !c.hasS3TCCompression; } },
        { "S3TC formats without the extension are off",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = ""; d.compressedFormats = { 0x83F0, 0x83F2, 0x83F3 }; },
            [](const GraphicsCaps& c) { return !c.hasS3TCCompression; } },
        { "unit counts are clamped",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.maxLights = 12; d.maxTextureImageUnits = 32; d.maxTextureCoords = 12; d.maxTextureUnits = 0; d.vertexProgramMaxAttribs = 32; },
            [](const GraphicsCaps& c) { return c.maxLights == 8 && c.maxTexImageUnits == 16 && c.maxTexCoords == 8 && c.maxTexUnits == 1 && c.maxVertexAttribs == 16; } },
        { "render targets: 0 draw buffers give 1, 8 give 4, without the extension 1",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_ARB_draw_buffers"; d.maxDrawBuffers = 0; },
            [](const GraphicsCaps& c) { return c.maxMRTs == 1; } },
        { "8 draw buffers give 4",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_ARB_draw_buffers"; d.maxDrawBuffers = 8; },
            [](const GraphicsCaps& c) { return c.maxMRTs == 4; } },
        { "anisotropy only with its extension",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = ""; d.maxAnisotropy = 16.0f; },
            [](const GraphicsCaps& c) { return c.maxAnisoLevel == 1 && !c.hasAnisoFilter; } },
        { "samples only with multisampling",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_ARB_multisample"; d.maxSamples = 8; },
            [](const GraphicsCaps& c) { return !c.hasMultiSample && c.maxSamples == 1; } },
        { "separate alpha blending needs separate equations for subtract and min/max",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.extensions = "GL_EXT_blend_func_separate GL_EXT_blend_subtract GL_EXT_blend_minmax"; },
            [](const GraphicsCaps& c) { return c.hasSeparateAlphaBlend && !c.hasBlendSub && !c.hasBlendMinMax; } },
        { "version 1.1 has no 3D textures, mip bias or automatic mip maps",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.version = "1.1"; d.extensions = ""; },
            [](const GraphicsCaps& c) { return !c.has3DTexture && !c.hasMipLevelBias && !c.hasAutoMipMapGeneration && !c.hasTwoSidedStencil; } },
        { "small formats need the framebuffer checks",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.framebufferRGB565 = true; d.framebufferARGB1555 = true; },
            [](const GraphicsCaps& c) { const bool* rt = c.supportsRenderTextureFormat; return rt[0] && rt[1] && rt[4] && !rt[5] && rt[6] && rt[7] && !rt[8] && rt[9]; } },
        { "native shadow maps from 10.6.7 on",
            [](GLDriverAnswers& d, GraphicsPlatformFacts& p) { d.extensions = "GL_ARB_depth_texture GL_ARB_fragment_program_shadow"; p.osVersion = 0x1067; },
            [](const GraphicsCaps& c) { return c.hasNativeShadowMap && c.supportsRenderTextureFormat[3]; } },
        { "no native shadow maps before",
            [](GLDriverAnswers& d, GraphicsPlatformFacts& p) { d.extensions = "GL_ARB_depth_texture GL_ARB_fragment_program_shadow"; p.osVersion = 0x1066; },
            [](const GraphicsCaps& c) { return !c.hasNativeShadowMap && !c.supportsRenderTextureFormat[3]; } },
        { "shader level 30 needs every fragment limit",
            [](GLDriverAnswers& d, GraphicsPlatformFacts&) { d.fragmentProgramMaxNativeTemporaries = 31; },
            [](const GraphicsCaps& c) { return c.shaderLevel == 20; } },
        { "video memory of the first accelerated renderer",
            [](GLDriverAnswers&, GraphicsPlatformFacts& p) { p.renderers = { { false, 4096ull << 20 }, { true, 256ull << 20 }, { true, 1024ull << 20 } }; },
            [](const GraphicsCaps& c) { return c.videoMemoryMB == 256.0f; } },
        { "no accelerated renderer gives 64 MB",
            [](GLDriverAnswers&, GraphicsPlatformFacts& p) { p.renderers = { { false, 4096ull << 20 } }; },
            [](const GraphicsCaps& c) { return c.videoMemoryMB == 64.0f; } },
        { "a failed renderer query gives 64 MB",
            [](GLDriverAnswers&, GraphicsPlatformFacts& p) { p.rendererQuerySucceeded = false; },
            [](const GraphicsCaps& c) { return c.videoMemoryMB == 64.0f; } },
        { "an accelerated renderer without memory gives 64 MB",
            [](GLDriverAnswers&, GraphicsPlatformFacts& p) { p.renderers = { { true, 0 } }; },
            [](const GraphicsCaps& c) { return c.videoMemoryMB == 64.0f; } },
        { "PCI ids come from the platform",
            [](GLDriverAnswers&, GraphicsPlatformFacts& p) { p.vendorID = 0x10DE; p.rendererID = 0x0FD5; },
            [](const GraphicsCaps& c) { return c.vendorID == 0x10DE && c.rendererID == 0x0FD5; } },
    };
    for (const auto& row : rows)
    {
        // Restores the good machine; otherwise a shortened extension list or an emptied renderer
        // list would carry over into the following rows.
        SetUp();
        row.change(m_Driver, m_Platform);
        EXPECT_TRUE(row.holds(Fill())) << row.name;
    }
}

// Checks workarounds by what they leave in the record and, where a line is given, by what they
// log. Some rows differ in a single input to isolate a condition: the two GeForce 7300 GT rows
// share everything but the system, and multisampling survives on 0x1090 but not on 0x1058. The GT
// 650M row shows that its 4096 cap lowers maxTextureSize while maxRenderTextureSize stays at the
// queried 16384.
TEST_F(GraphicsCapsRules, WorkaroundsFollowTheRendererVendorAndSystem)
{
    const struct
    {
        const char* name;
        const char* vendor;
        const char* renderer;
        // Part of what tells the cards apart, not just a limit: the GeForce rows expected to act
        // as pre-DX10 use 4096, while the GT 650M has 16384.
        int maxTextureSize;
        int osVersion;
        // Megabytes, in 64 bits because the loop shifts the value into bytes.
        uint64_t videoMemoryMB;
        std::function<bool(const GraphicsCaps&)> holds;
        // The exact message the row must log, or null when the row checks no message.
        const char* line;
    } rows[] = {
        { "NVIDIA with GLSL loses timer queries", "NVIDIA Corporation", "Test GPU", 16384, 0x1090, 512,
            [](const GraphicsCaps& c) { return !c.hasTimerQuery && c.hasPackedDepthStencil; }, nullptr },
        { "another vendor keeps them", "Test Vendor", "Test GPU", 16384, 0x1090, 512,
            [](const GraphicsCaps& c) { return c.hasTimerQuery && c.depthRTNeedsColorBuffer && !c.buggyTangentBatching && !c.force24BitDepth; }, nullptr },
        { "Radeon keeps packed depth-stencil but marks it buggy", "ATI Technologies Inc.", "ATI Radeon HD 4670 OpenGL Engine", 8192, 0x1090, 512,
            [](const GraphicsCaps& c) { return c.hasPackedDepthStencil && c.buggyPackedDepthStencil && c.buggyStencilInRenderTextureDepth && !c.has16BitFloatVertex && c.fragmentProgramsUseEnvParams; },
            "GL: buggy packed depth stencil; Deferred rendering will use slower rendering path\n" },
        { "pre-DX10 GeForce loses packed depth-stencil", "NVIDIA Corporation", "NVIDIA GeForce 7300 GT OpenGL Engine", 4096, 0x1090, 512,
            [](const GraphicsCaps& c) { return !c.hasPackedDepthStencil && c.force24BitDepth && c.buggyStencilInRenderTextureDepth && c.hasMultiSample; },
            "GL: disabling deferred lighting (buggy packed depth stencil on pre-DX10 GeForce cards)\n" },
        { "pre-DX10 GeForce on 10.5 loses anti-aliasing", "NVIDIA Corporation", "NVIDIA GeForce 7300 GT OpenGL Engine", 4096, 0x1058, 512,
            [](const GraphicsCaps& c) { return c.force24BitDepth && c.buggyTangentBatching && !c.hasMultiSample; },
            "GL: disabling anti-aliasing (buggy drivers on OS X 10.5 on pre-DX10 GeForce cards)\n" },
        { "GT 650M gets 4096 textures, render textures keep the queried size", "NVIDIA Corporation", "NVIDIA GeForce GT 650M OpenGL Engine", 16384, 0x1090, 512,
            [](const GraphicsCaps& c) { return c.maxTextureSize == 4096 && c.maxRenderTextureSize == 16384; }, nullptr },
        { "GMA 950", "Intel Inc.", "Intel GMA 950 OpenGL Engine", 2048, 0x1090, 64,
            [](const GraphicsCaps& c) { return c.disableSoftShadows && !c.hasAutoMipMapGeneration && !c.hasPackedDepthStencil && c.buggyStencilInRenderTextureDepth; },
            "GL: Disabling soft shadows because of GMA950 driver bugs\n" },
        { "GMA X3100 before 10.5.3", "Intel Inc.", "Intel GMA X3100 OpenGL Engine", 2048, 0x1052, 64,
            [](const GraphicsCaps& c) { return !c.supportsRenderTextureFormat[1] && !c.hasRenderToCubemap && c.depthRTNeedsColorBuffer; },
            "GL: disabling render to cubemap (buggy on GMA X3100 pre-10.5.3)\n" },
        { "FX 5200 drops the precision hint", "NVIDIA Corporation", "NVIDIA GeForce FX 5200 OpenGL Engine", 4096, 0x1090, 64,
            [](const GraphicsCaps& c) { return c.buggyARBPrecisionHint; }, nullptr },
        { "S3 without 3D textures", "S3 Graphics", "Chrome", 2048, 0x1090, 64,
            [](const GraphicsCaps& c) { return !c.has3DTexture; },
            "GL: Disabling 3D textures because the card does not actually have them\n" },
        { "VRAM below 32 MB is raised", "Test Vendor", "Test GPU", 2048, 0x1090, 16,
            [](const GraphicsCaps& c) { return c.videoMemoryMB == 32.0f; },
            "GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n" },
        { "Radeon X1 driver 1.5.28 is reported", "ATI Technologies Inc.", "ATI Radeon X1600 OpenGL Engine", 2048, 0x1090, 256,
            [](const GraphicsCaps& c) { return c.fragmentProgramsUseEnvParams; }, nullptr },
    };
    for (const auto& row : rows)
    {
        SetUp();
        m_Driver.vendor = row.vendor;
        m_Driver.renderer = row.renderer;
        m_Driver.maxTextureSize = row.maxTextureSize;
        // Names the extensions behind the flags the rows expect to be cleared, such as timer
        // queries, packed depth-stencil and multisampling. A false flag is then the work of a
        // workaround and not of a missing extension.
        m_Driver.extensions = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader "
            "GL_EXT_framebuffer_object GL_ARB_depth_texture GL_EXT_packed_depth_stencil GL_EXT_timer_query GL_ARB_half_float_vertex "
            "GL_ARB_multisample GL_EXT_framebuffer_multisample";
        // rfind with position 0 is a starts-with test on the label, so the label is part of the
        // input: renaming that row would leave it with the default driver version, and the check
        // after the loop would find no message.
        if (std::string(row.name).rfind("Radeon X1", 0) == 0)
            m_Driver.version = "2.0 ATI-1.5.28";
        m_Platform.osVersion = row.osVersion;
        m_Platform.renderers = { { true, row.videoMemoryMB << 20 } };
        EXPECT_TRUE(row.holds(Fill())) << row.name;
        // The log is not cleared between rows, so the count covers this row and those before it. A
        // row placed earlier that logs the same line would raise the count to 2 and fail this one,
        // so row order matters.
        EXPECT_EQ(row.line == nullptr || CountLines(row.line) == 1, true) << row.name;
    }
    // Matches by prefix, which leaves the rest of the message free to change. It stands after the
    // loop because the log still holds the lines of all rows.
    EXPECT_TRUE(gCapsLog->HasLineStartingWith("GL: broken Radeon X1xxx driver, shadows and render textures might behave funny."));
}

// Picks a machine that the workaround rows show to be affected several times over, then expects
// the flags to stay as the extensions alone would set them.
TEST_F(GraphicsCapsRules, DisabledWorkaroundsAreSaidTwiceAndSetNoFlag)
{
    // Must come after SetUp, which removes the variable, and before Fill, which runs the rules
    // that look at it.
    setenv("KORVA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "YES", 1);
    m_Driver.vendor = "NVIDIA Corporation";
    m_Driver.renderer = "NVIDIA GeForce 7300 GT OpenGL Engine";
    m_Driver.maxTextureSize = 4096;
    m_Driver.extensions = "GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader GL_EXT_packed_depth_stencil GL_EXT_timer_query";
    // Reads as 10.5.0, old enough for the pre-DX10 GeForce workarounds of the 10.5 systems to
    // apply if they were not switched off.
    m_Platform.osVersion = 0x1050;
    m_Platform.renderers = { { true, 16ull << 20 } };
    const GraphicsCaps caps = Fill();
    // One fill logs the line twice, and the test pins that number.
    EXPECT_EQ(CountLines("GL: disabling graphics workarounds\n"), 2);
    EXPECT_TRUE(caps.hasTimerQuery);
    EXPECT_TRUE(caps.hasPackedDepthStencil);
    EXPECT_FALSE(caps.depthRTNeedsColorBuffer);
    EXPECT_FALSE(caps.force24BitDepth);
    EXPECT_FALSE(caps.buggyTangentBatching);
    EXPECT_FALSE(caps.buggyStencilInRenderTextureDepth);
    // With workarounds on, 16 MB would be raised to 32; here the reported amount must stay.
    EXPECT_EQ(caps.videoMemoryMB, 16.0f);
}

// Zero means that the amount of memory is not known, and this counts as enough. The last row has
// ample memory, 2048 MB, and still expects no pre-pass, because the GMA 950 workaround has cleared
// packed depth-stencil during Fill.
TEST_F(GraphicsCapsRules, PrePassNeedsMoreThan449MegabytesOrAnUnknownAmount)
{
    const struct
    {
        const char* name;
        const char* renderer;
        int physicalMemoryMB;
        bool prePass;
    } rows[] = {
        { "449 MB", "Test GPU", 449, false },
        { "450 MB", "Test GPU", 450, true },
        { "not known", "Test GPU", 0, true },
        { "a workaround that clears packed depth-stencil", "Intel GMA 950 OpenGL Engine", 2048, false },
    };
    for (const auto& row : rows)
    {
        m_Driver.renderer = row.renderer;
        GraphicsCaps caps = Fill();
        // Rules out a low shader level as the reason for a false result, which would let the
        // memory rows pass for the wrong cause.
        ASSERT_EQ(caps.shaderLevel, 30) << row.name;
        // Passes the amount in place of the real machine's memory, so the result does not depend
        // on where the test runs. It has to follow Fill, since it builds on flags the workarounds
        // may have cleared.
        caps.SharedCapsPostInitialize(row.physicalMemoryMB);
        EXPECT_EQ(caps.hasPrePassRenderLoop, row.prePass) << row.name;
    }
}

namespace
{
// Splits the list by whitespace into a set, separately from FindGLExtension, so the Mesa test does
// not check the lookup against itself. A null text gives an empty set.
std::set<std::string> ExtensionWords(const char* text)
{
    std::set<std::string> words;
    std::istringstream stream(text != nullptr ? text : "");
    for (std::string word; stream >> word;)
        words.insert(word);
    return words;
}

// Needs a current context and a name that yields a single integer. A failed query leaves the
// variable untouched, so -1 comes back instead of a random value.
GLint Queried(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Does the same for the limits of an ARB program target, GL_VERTEX_PROGRAM_ARB or
// GL_FRAGMENT_PROGRAM_ARB, with -1 again marking a query that wrote nothing.
GLint QueriedProgram(GLenum target, GLenum name)
{
    GLint value = -1;
    KORVAGL_glGetProgramivARB(target, name, &value);
    return value;
}

// An 8x8 colour format with a depth renderbuffer, checked as a framebuffer of its own.
bool FramebufferComplete(GLenum internalFormat, GLenum format, GLenum type)
{
    GLuint framebuffer = 0;
    GLuint depth = 0;
    GLuint texture = 0;
    KORVAGL_glGenFramebuffersEXT(1, &framebuffer);
    KORVAGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    KORVAGL_glGenRenderbuffersEXT(1, &depth);
    KORVAGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    // Has the same 8x8 size as the texture, because the EXT_framebuffer_object rules treat
    // attachments of different sizes as incomplete.
    KORVAGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, 8, 8);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Just level 0 is supplied. With the default maximum level and mipmapping filter the texture
    // would count as incomplete for lack of its smaller levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // A null pointer allocates the storage without filling it; the check depends on the format,
    // not on the pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internalFormat, 8, 8, 0, format, type, nullptr);
    KORVAGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    KORVAGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
    // Has to be read while the framebuffer is bound with both attachments in place, so it precedes
    // the cleanup.
    const bool complete = KORVAGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    KORVAGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    KORVAGL_glDeleteFramebuffersEXT(1, &framebuffer);
    // Also resets the renderbuffer binding, since deleting a bound renderbuffer returns the
    // binding to 0; no separate unbind is needed.
    KORVAGL_glDeleteRenderbuffersEXT(1, &depth);
    glDeleteTextures(1, &texture);
    return complete;
}
}

// Fills a record from a real context, then derives each expected value again from direct queries
// and its own split of the extension text. The expected limits repeat the clamps of the rules, so
// a changed clamp has to be changed here too.
TEST(GraphicsCapsGL, MesaFillsTheRecordAsTheDriverAnswersDirectly)
{
    // The steps up to InitGLExtensions build up in order: a backing, a context made with it, then
    // that context made current on this thread. The GL queries below depend on the current
    // context.
    ASSERT_TRUE(SelectGLContextBacking(&GetEGLContextBacking()));
    GraphicsContextHandle context = MakeNewContext(64, 64);
    ASSERT_TRUE(context.IsValid());
    SetMainGraphicsContext(context);
    ASSERT_TRUE(ActivateGraphicsContext(context));
    InitGLExtensions();

    std::vector<std::string> lines;
    GraphicsCaps caps;
    {
        // The capture lives for the InitGL call alone, and its lines are copied out before it
        // ends, so later messages cannot shift the indices compared below.
        TestLogCapture log;
        caps.InitGL();
        lines = log.GetLines();
    }

    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* extensionText = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const std::set<std::string> words = ExtensionWords(extensionText);
    auto has = [&](const char* name) { return words.count(name) != 0; };

    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "OpenGL:\n");
    // The 4.5 is written out rather than derived, so the test needs a Mesa whose context reports
    // that version.
    EXPECT_EQ(lines[1], "    Version:  OpenGL 4.5 [" + version + "]\n");
    EXPECT_EQ(lines[2], "    Renderer: " + renderer + "\n");
    // The same 64 MB that the rule rows expect when no accelerated renderer with known memory is
    // found.
    EXPECT_EQ(lines[4], "    VRAM:     64 MB\n");
    EXPECT_EQ(lines[5], std::string("    Extensions: ") + extensionText + "\n");
    EXPECT_EQ(caps.glVersion, 45);
    EXPECT_EQ(caps.driverVersionString, version);
    EXPECT_EQ(caps.rendererString, renderer);
    EXPECT_EQ(caps.videoMemoryMB, 64.0f);
    EXPECT_EQ(caps.CheckGPUSupported(), "");

    // Expects the driver's value with the upper clamp applied: a driver with 12 lights gives 8,
    // one with 6 gives 6.
    EXPECT_EQ(caps.maxLights, std::min(8, Queried(GL_MAX_LIGHTS)));
    EXPECT_EQ(caps.maxTexImageUnits, std::min(16, Queried(GL_MAX_TEXTURE_IMAGE_UNITS)));
    EXPECT_EQ(caps.maxTexCoords, std::min(8, Queried(GL_MAX_TEXTURE_COORDS)));
    EXPECT_EQ(caps.maxTexUnits, std::min(16, Queried(GL_MAX_TEXTURE_UNITS)));
    EXPECT_EQ(caps.maxTextureSize, Queried(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(caps.maxRenderTextureSize, Queried(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(caps.maxCubeMapSize, Queried(GL_MAX_CUBE_MAP_TEXTURE_SIZE));
    EXPECT_EQ(caps.maxMRTs, has("GL_ARB_draw_buffers") ? std::min(4, Queried(GL_MAX_DRAW_BUFFERS_ARB)) : 1);
    // Stays 0 if the driver rejects the query, which does no harm because the next check then
    // expects 1. Otherwise the float is cut to a whole number.
    GLfloat anisotropy = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(caps.maxAnisoLevel, has("GL_EXT_texture_filter_anisotropic") ? (int)anisotropy : 1);
    EXPECT_EQ(caps.hasMultiSample, has("GL_ARB_multisample") && has("GL_EXT_framebuffer_multisample"));
    // Without both multisample extensions the record holds 1, whatever the driver would answer.
    EXPECT_EQ(caps.maxSamples, caps.hasMultiSample ? Queried(GL_MAX_SAMPLES_EXT) : 1);
    EXPECT_EQ(caps.maxVertexAttribs, std::min(16, QueriedProgram(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_ATTRIBS_ARB)));
    EXPECT_EQ(caps.vertexProgramMaxNativeInstructions, QueriedProgram(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB));
    EXPECT_EQ(caps.fragmentProgramMaxNativeInstructions, QueriedProgram(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB));
    EXPECT_EQ(caps.fragmentProgramMaxNativeTexInstructions, QueriedProgram(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB));
    EXPECT_EQ(caps.fragmentProgramMaxNativeAluInstructions, QueriedProgram(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB));
    EXPECT_EQ(caps.fragmentProgramMaxNativeTemporaries, QueriedProgram(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB));

    // The driver reports the number of formats first; the list must have that size before the next
    // call writes into it.
    std::vector<GLint> formats((size_t)Queried(GL_NUM_COMPRESSED_TEXTURE_FORMATS));
    glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
    auto listed = [&](GLint format) { return std::find(formats.begin(), formats.end(), format) != formats.end(); };
    // Asks for three of the four S3TC formats: a driver that leaves out 0x83F1 still counts as
    // supporting the compression.
    EXPECT_EQ(caps.hasS3TCCompression, has("GL_EXT_texture_compression_s3tc") && listed(0x83F0) && listed(0x83F2) && listed(0x83F3));
    // The comparison above would also hold if both sides were false; this line insists that the
    // feature is really present.
    EXPECT_TRUE(caps.hasS3TCCompression);

    const bool fbo = has("GL_EXT_framebuffer_object");
    EXPECT_EQ(caps.hasRenderToTexture, fbo);
    // The && keeps FramebufferComplete from calling framebuffer functions when the extension is
    // absent; the expected value is then simply false.
    EXPECT_EQ(caps.supportsRenderTextureFormat[4], fbo && FramebufferComplete(GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5));
    EXPECT_EQ(caps.supportsRenderTextureFormat[5], fbo && FramebufferComplete(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_EQ(caps.supportsRenderTextureFormat[6], fbo && FramebufferComplete(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1));
    // After the format checks nothing may stay bound, or later drawing would go to a leftover
    // framebuffer instead of the context's own.
    EXPECT_EQ(Queried(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(Queried(GL_RENDERBUFFER_BINDING_EXT), 0);

    // Any extension support gives at least 1; more than 4095 native fragment instructions raise it
    // to 2.
    EXPECT_EQ(caps.npot, has("GL_ARB_texture_non_power_of_two") ? (caps.fragmentProgramMaxNativeInstructions > 4095 ? 2 : 1) : 0);
    EXPECT_EQ(caps.hasGLSL, has("GL_ARB_shader_objects") && has("GL_ARB_vertex_shader") && has("GL_ARB_fragment_shader"));
    EXPECT_EQ(caps.hasAnisoFilter, has("GL_EXT_texture_filter_anisotropic"));
    EXPECT_EQ(caps.hasSRGBReadWrite, has("GL_EXT_texture_sRGB") && has("GL_EXT_framebuffer_sRGB"));
    EXPECT_EQ(caps.hasPackedDepthStencil, has("GL_EXT_packed_depth_stencil"));
    EXPECT_EQ(caps.hasFrameBufferBlit, has("GL_EXT_framebuffer_blit"));
    EXPECT_EQ(caps.hasMapBufferRange, has("GL_ARB_map_buffer_range"));
    EXPECT_EQ(caps.hasTimerQuery, has("GL_EXT_timer_query"));
    EXPECT_EQ(caps.has16BitFloatVertex, has("GL_ARB_half_float_vertex"));
    EXPECT_EQ(caps.supportsRenderTextureFormat[1], has("GL_ARB_depth_texture"));
    EXPECT_EQ(caps.hasNativeShadowMap, has("GL_ARB_depth_texture") && has("GL_ARB_fragment_program_shadow"));
    // Mesa has neither of these: their paths stay off.
    EXPECT_FALSE(caps.hasAppleFence);
    EXPECT_FALSE(caps.hasAppleFlushBufferRange);
    EXPECT_TRUE(caps.hasTwoSidedStencil);
    EXPECT_TRUE(caps.has3DTexture);
    EXPECT_TRUE(caps.depthRTNeedsColorBuffer);
    EXPECT_FALSE(caps.buggyTangentBatching);
    EXPECT_EQ(caps.maxVSyncInterval, 4);
    // Compares the process-wide lookup, which keeps the text of its first query, with the words
    // read from this context.
    EXPECT_TRUE(QueryExtensionGL("GL_EXT_framebuffer_object") == fbo);

    // Undoes the setup in reverse: the contexts go first, and the backing they were made with is
    // deselected last, so later tests start without one.
    DestroyMainContextGL();
    CleanupMasterContext();
    SelectGLContextBacking(nullptr);
}
