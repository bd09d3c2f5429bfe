// Test support of passes and subshaders: a recording device that keeps the state descriptions it
// is asked for and makes stand-in GPU programs from test texts, and a fixture that starts the
// library on it and builds passes, programs and tags by hand.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderTestFixtures.h"
#include "Runtime/Utilities/Word.h"

// Made from a test text: "unsupported" in the text makes it unsupported, "error" adds an error
// to the creation output.
class StandInGpuProgram : public GpuProgram
{
public:
    explicit StandInGpuProgram(bool supported) : m_Supported(supported) {}
    // Does nothing: tests look at which programs reach the device, not at what a program does.
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    bool IsSupported() const override { return m_Supported; }

private:
    bool m_Supported;
};

// Lets a test follow a pass down to the device without any graphics API. Each create call adds a
// line to the trace and keeps the description in the device, and the pointer it returns leads back
// to that description. Each state setter copies the description it is handed into a last field, so
// a test can check both the order of calls and the values that ended up set.
class StateRecordingDevice : public RecordingGfxDevice
{
public:
    // Declares the device threadable; shaders then arrive through SetShadersThreadable, which is
    // overridden below to record them.
    StateRecordingDevice() { m_IsThreadable = true; }

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        Record(Format("CreateBlendState %d %d %d %d op %d %d mask %d test %d a2m %d", state.srcBlend, state.dstBlend, state.srcBlendAlpha, state.dstBlendAlpha, state.blendOp, state.blendOpAlpha, state.renderTargetWriteMask, state.alphaTest, state.alphaToMask));
        // Equal descriptions are not merged: each call adds an entry, so a test can tell whether a
        // caller reused its states or asked for them again.
        m_Blend.push_back(DeviceBlendState{ state });
        return &m_Blend.back();
    }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        Record(Format("CreateDepthState write %d func %d", state.depthWrite, state.depthFunc));
        m_Depth.push_back(DeviceDepthState{ state });
        return &m_Depth.back();
    }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        Record(Format("CreateRasterState cull %d bias %d %g", state.cullMode, state.depthBias, state.slopeScaledDepthBias));
        m_Raster.push_back(DeviceRasterState{ state });
        return &m_Raster.back();
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        Record(Format("CreateStencilState on %d masks %d %d front %d %d %d %d back %d %d %d %d", state.stencilEnable, state.readMask, state.writeMask,
            state.stencilFuncFront, state.stencilPassOpFront, state.stencilFailOpFront, state.stencilZFailOpFront,
            state.stencilFuncBack, state.stencilPassOpBack, state.stencilFailOpBack, state.stencilZFailOpBack));
        m_Stencil.push_back(DeviceStencilState{ state });
        return &m_Stencil.back();
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        // A null state is recorded as a default-constructed description, so lastBlend never keeps
        // the value of an earlier call.
        lastBlend = state != nullptr ? state->sourceState : GfxBlendState();
        Record(Format("SetBlendState %g", alphaRef));
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        lastDepth = state != nullptr ? state->sourceState : GfxDepthState();
        Record("SetDepthState");
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        lastRaster = state != nullptr ? state->sourceState : GfxRasterState();
        Record("SetRasterState");
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        lastStencil = state != nullptr ? state->sourceState : GfxStencilState();
        Record(Format("SetStencilState %d", stencilRef));
    }

    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override
    {
        Record(Format("CreateTextureCombiners %d", count));
        // The call is recorded either way. A default handle stands for failure, and the other one
        // only needs some non-null address, for which m_Combiners serves.
        return failCombiners ? TextureCombinersHandle() : TextureCombinersHandle(&m_Combiners);
    }

    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override
    {
        // The words are tested one after another and can be combined: a text with both "error" and
        // "none" reports an error and also yields no program. The source text itself becomes the
        // error message.
        if (source.find("error") != std::string::npos)
            output.CreateShaderErrors().AddShaderError(source.c_str(), 7, false, true);
        // Gives the variant a vertex position binding. A text without "vertex" leaves its channels
        // empty, which tests use for a variant that reads nothing.
        if (source.find("vertex") != std::string::npos)
            output.CreateChannelAssigns().Bind(kShaderChannelVertex, kVertexCompVertex);
        if (source.find("none") != std::string::npos)
            return nullptr;
        // Supported unless the text says otherwise, so a plain text such as "fragment" gives a
        // usable program.
        return KORVA_NEW(StandInGpuProgram, kMemShader)(source.find("unsupported") == std::string::npos);
    }
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters*[kShaderTypeCount], const uint8_t* const[kShaderTypeCount]) override
    {
        std::string line = "SetShaders";
        // Adds one mark per stage in stage order, P for a program and - for none, so a trace line
        // shows which stages were filled.
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            line += programs[stage] != nullptr ? " P" : " -";
        Record(line);
    }
    void CreateShaderParameters(Tintcraft::SubProgram* subProgram, FogMode fog) override { subProgram->GetParams(fog)->SetStatus(GpuProgramParameters::kStatusReady); }

    // Counts the create calls since the device was made, because entries are never removed.
    size_t BlendStatesMade() const { return m_Blend.size(); }

    // Set this before a pass is first checked for support; a pass that already has its combiners
    // doesn't ask for them again.
    bool failCombiners = false;
    GfxBlendState lastBlend = {};
    GfxDepthState lastDepth = {};
    GfxRasterState lastRaster = {};
    GfxStencilState lastStencil = {};

private:
    // Deques, because callers keep pointers to the elements: adding at the end of a deque leaves
    // them valid, while a growing vector would move them.
    std::deque<DeviceBlendState> m_Blend;
    std::deque<DeviceDepthState> m_Depth;
    std::deque<DeviceRasterState> m_Raster;
    std::deque<DeviceStencilState> m_Stencil;
    int m_Combiners = 0;
};

// Replaces the global device, capabilities and keywords for one test and puts capabilities and
// keywords back afterwards. Tests may therefore change these globals freely, but must not keep
// passes beyond TearDown.
class ShaderPassFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the library starts, so that start-up already finds this device.
        SetGfxDevice(&device);
        Tintcraft::InitTintcraft();
        // Saved before the flags below are forced on, so TearDown can bring back the real values.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasBlendSquare = gGraphicsCaps.hasSeparateAlphaBlend = gGraphicsCaps.hasBlendSub = true;
        gGraphicsCaps.hasBlendMinMax = gGraphicsCaps.hasBlendLogicOps = true;
        m_SavedKeywords = g_ShaderKeywords;
        // Starts from an empty keyword set, so variants are not chosen by keywords that another
        // test left enabled.
        g_ShaderKeywords.Reset();
    }
    void TearDown() override
    {
        // Released while the device is still installed, in case letting go of a pass needs it.
        for (Tintcraft::Pass* pass : m_Passes)
            pass->Release();
        g_ShaderKeywords = m_SavedKeywords;
        gGraphicsCaps = m_SavedCaps;
        // The device is a member of the fixture and dies with it, so the global pointer must not
        // outlive it.
        SetGfxDevice(nullptr);
    }

    // Released by the fixture.
    Tintcraft::Pass& NewPass(Tintcraft::Pass::PassType type = Tintcraft::Pass::kPassNormal)
    {
        // Stored as a pointer, so the reference handed out survives later growth of the vector.
        m_Passes.push_back(KORVA_NEW(Tintcraft::Pass, kMemShader)(type));
        return *m_Passes.back();
    }
    // Names and values both go through GetShaderTagID, so the pass compares IDs and not text.
    static void Tag(Tintcraft::Pass& pass, const char* tag, const char* value) { pass.SetTag(Tintcraft::GetShaderTagID(KorvaStr(tag)), Tintcraft::GetShaderTagID(KorvaStr(value))); }
    static Tintcraft::FastPropertyName Name(const char* name) { return Tintcraft::FastPropertyName(name); }

    // A program of variants made from the texts, each with its keyword set (names separated by
    // blanks); the caller holds the one reference.
    Tintcraft::Program* MakeProgram(std::initializer_list<std::pair<const char*, const char*> > variants, ShaderErrors* errors = nullptr)
    {
        // Used when the caller passes no list. Creation errors are then lost on return, so a test
        // that checks them must pass its own.
        ShaderErrors ownErrors;
        Tintcraft::Program* program = KORVA_NEW(Tintcraft::Program, kMemShader)((int)variants.size());
        for (const std::pair<const char*, const char*>& variant : variants)
        {
            ShaderKeywordSet set;
            std::string words = variant.second;
            size_t start = 0;
            while (start < words.size())
            {
                // For "A  B" the words found are "A", then an empty one between the two blanks,
                // then "B". The last word has no blank after it, so its end is the size of the
                // text.
                size_t end = words.find(' ', start);
                if (end == std::string::npos)
                    end = words.size();
                // Skips the empty words that leading or repeated blanks produce.
                if (end > start)
                    set.Enable(keywords::Create(words.substr(start, end - start).c_str()));
                // Steps over the blank. After the last word this goes past the size, which ends
                // the loop.
                start = end + 1;
            }
            // An empty keyword text leaves the set empty, which makes the variant the one without
            // keywords.
            program->AddSubProgram(KORVA_NEW(Tintcraft::SubProgram, kMemShader)(variant.first, errors != nullptr ? *errors : ownErrors, nullptr), set);
        }
        return program;
    }

    StateRecordingDevice device;

private:
    std::vector<Tintcraft::Pass*> m_Passes;
    GraphicsCaps m_SavedCaps;
    ShaderKeywordSet m_SavedKeywords;
};
