// Display lists of the client device over a recording real device: a shader pass recorded once
// replays with the values current at each call, exactly as the pass applied directly; what a
// list leaves in the client's mirror; recordings that cannot be kept; references of queued and
// nested calls; the recording's limits; and the patch passes over hand-made patch records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestFixture.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

using Tintcraft::FastPropertyName;
using Tintcraft::FloatVal;
using Tintcraft::VectorVal;

namespace
{
// A list is made under the device's label and its recorded bytes under the render thread's.
int ListAllocations()
{
    // The tests compare this sum with an earlier one, so a list or its bytes left behind under
    // either label shows as a difference.
    return GetMemoryManager().GetAllocCount(kMemGfxDevice) + GetMemoryManager().GetAllocCount(kMemGfxThread);
}

FastPropertyName Name(const std::string& name)
{
    return FastPropertyName(name.c_str());
}

// Finds the text anywhere within a line, so a check can name one value of a long line; the spaces
// around many of the texts keep a value from matching the start of a longer one.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Each of these modes makes a client, which recording needs. The first test runs over
// kAllClientModes instead and tells a mode without a client by its flag.
const ClientMode kClientModes[] = {
    { "client without thread", 0 },
    { "threaded client", kGfxCreateThreaded },
    { "threaded client pumped by its host", kGfxCreateThreaded | kGfxCreateWorkerWithoutThread },
};

// Tests run one round per mode: StartMode, then passes, recordings and calls, then EndMode. The
// fixture owns the passes it makes; recorded lists belong to the test, which releases them before
// EndMode destroys the device.
class ThreadedDisplayListTest : public GfxDeviceClientTest
{
public:
    void StartMode(unsigned int flags)
    {
        // ASSERT leaves the function it stands in, which must therefore return void.
        ASSERT_NE(Create(flags), nullptr);
        Tintcraft::InitTintcraft();
        material.SetVector(Name("_DLLocal"), 0.5f, 0.25f, 0.125f, 1.0f);
        // Drops the lines of the start-up, so that the next Drain returns just what the test
        // itself caused.
        Drain();
    }
    void EndMode()
    {
        // The passes go while the device still exists, and the queue is drained once more before
        // the device is destroyed, so no queued command outlives what it uses.
        for (Tintcraft::Pass* pass : passes)
            pass->Release();
        passes.clear();
        Drain();
        Destroy();
        Take();
    }

    // The global sheet is shared by the rounds of a test, so a value set in one round can still be
    // there in the next.
    static Tintcraft::PropertySheet& Global() { return *Tintcraft::g_GlobalProperties; }

    // A pass with the given stage programs (texts of the test device) and, unless fog is
    // disabled, a linear fog whose colour and end come from global properties. Its colour's red
    // and its alpha reference are global properties too. Released with the mode.
    Tintcraft::Pass& MakePass(const std::string& vertexText, const std::string& fragmentText, int fogMode = kFogLinear)
    {
        Tintcraft::Pass* pass = KORVA_NEW(Tintcraft::Pass, kMemShader)(Tintcraft::Pass::kPassNormal);
        Tintcraft::ShaderState& state = pass->GetState();
        // Only the red component becomes a property; green, blue and alpha stay constant. With
        // _DLRed at 0.25 the device gets the colour 0.25, 0.5, 0, 1.
        state.m_Color = VectorVal(0.0f, 0.5f, 0.0f, 1.0f);
        state.m_Color.x = FloatVal::Property(Name("_DLRed"));
        state.m_AlphaTestRef = FloatVal::Property(Name("_DLCutoff"));
        state.m_FogMode = fogMode;
        state.m_FogColor = VectorVal::Property(Name("_DLFogColor"));
        state.m_FogStart = FloatVal(1.0f);
        state.m_FogEnd = FloatVal::Property(Name("_DLFogEnd"));
        state.m_FogDensity = FloatVal(0.5f);
        // The pairs point at the caller's strings, which live as long as this call, and nothing
        // keeps the pointers afterwards.
        const std::pair<ShaderType, const std::string*> stages[] = { { kShaderVertex, &vertexText }, { kShaderFragment, &fragmentText } };
        for (const auto& stage : stages)
        {
            // An empty text leaves the stage without a program, which is how a test asks for a
            // pass with one stage or with none.
            if (stage.second->empty())
                continue;
            ShaderErrors errors;
            Tintcraft::Program* program = KORVA_NEW(Tintcraft::Program, kMemShader)(1);
            program->AddSubProgram(KORVA_NEW(Tintcraft::SubProgram, kMemShader)(*stage.second, errors, nullptr), ShaderKeywordSet());
            pass->SetProgram(stage.first, program);
            // Drops the reference from creation; the pass holds its own from SetProgram on and
            // keeps the program alive.
            program->Release();
        }
        // The list takes over the reference from creation, which EndMode releases; callers get a
        // plain reference and must not release it.
        passes.push_back(pass);
        return *pass;
    }
    void Apply(Tintcraft::Pass& pass) { pass.ApplyPass(0, &material); }
    // Records one application of the pass. The caller owns the returned list and has to release
    // it; it is null when the recording could not be kept, which outKept tells apart for tests
    // that expect this. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    GfxDisplayList* Record(Tintcraft::Pass& pass, bool* outKept = nullptr)
    {
        EXPECT_TRUE(device->BeginRecording());
        Apply(pass);
        GfxDisplayList* list = nullptr;
        const bool kept = device->EndRecording(&list);
        if (outKept != nullptr)
            *outKept = kept;
        return list;
    }
    // Makes a very small list: a single command with a constant value, which sets neither fog nor
    // shaders and has nothing to patch.
    GfxDisplayList* RecordScale(float scale)
    {
        EXPECT_TRUE(device->BeginRecording());
        device->SetInverseScale(scale);
        GfxDisplayList* list = nullptr;
        EXPECT_TRUE(device->EndRecording(&list));
        return list;
    }

    Tintcraft::PropertySheet material;
    std::vector<Tintcraft::Pass*> passes;
};

// The global values of a generation; names with the suffix are set first in generation 2, so
// in generation 1 their defaults are used.
void SetGlobals(int generation, const std::string& suffix)
{
    Tintcraft::PropertySheet& global = ThreadedDisplayListTest::Global();
    // Nearly all values grow with the generation, so a value left over from the recording can be
    // told from a current one. In generation 2 the float is 3, the matrix starts with 20, 21, the
    // buffer is 9, the texture 42, the alpha reference 0.5 and the fog end 20.
    const float g = (float)generation;
    global.SetFloat(Name("_DLFloat"), 1.5f * g);
    global.SetVector(Name("_DLGlobalVec"), g, 2.0f * g, 3.0f * g, 4.0f * g);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = g * 10.0f + (float)i;
    global.SetValueProp(Name("_DLMatrix"), 16, matrix);
    // Shorter than a matrix from generation 2 on.
    global.SetValueProp(Name("_DLShort" + suffix), generation == 1 ? 16 : 4, matrix);
    global.SetComputeBuffer(Name("_DLBuffer"), (ComputeBufferID)(7 + generation));
    global.SetRectTextureID(Name("_DLTex"), (TextureID)(40 + generation), 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    global.SetFloat(Name("_DLCutoff"), 0.25f * g);
    global.SetFloat(Name("_DLRed"), 0.125f * g);
    global.SetVector(Name("_DLFogColor"), 0.1f * g, 0.2f, 0.3f, 1.0f);
    global.SetFloat(Name("_DLFogEnd"), 10.0f * g);
    if (generation >= 2)
        global.SetVector(Name("_DLUnset" + suffix), 9.0f, 8.0f, 7.0f, 6.0f);
}

// Each line after the kind names a value's type, its property and its index. The two properties
// with the suffix get new names in each round, because a global value set in an earlier round
// would keep them from being at their default.
std::string PassVertexText(const std::string& suffix)
{
    return "kind 1\nfloat _DLFloat 0\nvector _DLLocal 1\nvector _DLUnset" + suffix + " 2\nmatrix _DLMatrix 3\nmatrix _DLShort" + suffix + " 4\ntexture _DLTex 0\nbuffer _DLBuffer 5\n";
}
}

TEST_F(ThreadedDisplayListTest, APassRecordedOnceReplaysWithTheValuesCurrentAtEachCallAsIfAppliedDirectly)
{
    int modeIndex = 0;
    for (const ClientMode& mode : kAllClientModes)
    {
        const std::string suffix = Format("_%d", modeIndex++);
        // Without a client the device is called directly. Such a round has no list; it checks the
        // lines of the direct application alone.
        const bool client = (mode.flags & kGfxCreateNoClient) == 0;
        StartMode(mode.flags);
        SetGlobals(1, suffix);
        Tintcraft::Pass& pass = MakePass(PassVertexText(suffix), "kind 2\nvector _DLGlobalVec 0\n");
        // The first use makes the states and parameter lists.
        Apply(pass);
        Drain();

        // Recorded while one of its values is a default; ending the recording plays it once.
        GfxDisplayList* list = nullptr;
        // Holds the lines that came from the list, to be compared whole with those of the pass
        // applied directly under the same values.
        std::vector<std::string> played;
        if (client)
        {
            bool kept = false;
            list = Record(pass, &kept);
            ASSERT_TRUE(kept) << mode.name;
            ASSERT_NE(list, nullptr) << mode.name;
            // Taken before the direct application below, so that the two sets of lines do not mix.
            played = Drain();
        }
        else
        {
            // The device itself records nothing: its lines are the reference.
            EXPECT_FALSE(device->BeginRecording());
        }
        Apply(pass);
        const std::vector<std::string> applied1 = Drain();
        // Guards the comparisons: two nearly empty sets of lines would be equal too and prove
        // nothing.
        ASSERT_GT(applied1.size(), 5u) << mode.name;
        // Shows that the vector really was at its default when recorded, the case in which a list
        // could wrongly keep the zeros as constants.
        EXPECT_TRUE(Contains(applied1, Format(" _DLUnset%s=0,0,0,0 ", suffix.c_str()))) << mode.name;
        if (client)
        {
            EXPECT_EQ(played, applied1) << mode.name;
        }

        // The values change after the recording and before the call, so a list that replayed its
        // recorded bytes unpatched would differ from the direct application.
        SetGlobals(2, suffix);
        if (client)
        {
            list->Call();
            played = Drain();
        }
        Apply(pass);
        const std::vector<std::string> applied2 = Drain();
        // Every kind of value that may change did change: floats, vectors (also one that was a
        // default), matrices (a short one is the identity), textures, buffers, state values, fog.
        for (const std::string& text : { std::string(" _DLFloat=3 "), Format(" _DLUnset%s=9,8,7,6 ", suffix.c_str()), std::string(" _DLMatrix=16:20,21,"),
                 Format(" _DLShort%s=16:1,0,0,0,0,1,", suffix.c_str()), std::string(" _DLTex=tex42/"), std::string(" _DLBuffer=buf9"), std::string(" _DLGlobalVec=2,4,6,8"),
                 std::string("SetColor 0.25,0.5,0,1"), std::string("SetBlendState 1 0.5"), std::string("EnableFog 1 0.2,0.2,0.3,1 1 20 0.5") })
            EXPECT_TRUE(Contains(applied2, text)) << mode.name << ": " << text;
        // This value comes from the material and is the same in both generations: it has to stay
        // right beside the patched ones.
        EXPECT_TRUE(Contains(applied2, " _DLLocal=0.5,0.25,0.125,1 ")) << mode.name;
        if (client)
        {
            EXPECT_EQ(played, applied2) << mode.name;
            // And back: the values are read at every call.
            SetGlobals(1, suffix);
            // Applied afresh and not compared with the first lines: the vector set in generation 2
            // stays set, so going back to generation 1 does not bring its default back.
            Apply(pass);
            const std::vector<std::string> applied3 = Drain();
            list->Call();
            list->Call();
            // Two calls in a row have to give the same lines twice, so patching for one call
            // leaves nothing behind that changes the next.
            std::vector<std::string> twice = applied3;
            twice.insert(twice.end(), applied3.begin(), applied3.end());
            EXPECT_EQ(Drain(), twice) << mode.name;
            list->Release();
        }
        EndMode();
    }
}

TEST_F(ThreadedDisplayListTest, ARecordingWithATextureFoundNowhereRunsOnceAndYieldsNoList)
{
    for (const ClientMode& mode : kClientModes)
    {
        StartMode(mode.flags);
        SetGlobals(1, "");
        // No sheet here sets _DLNowhere, so the look-up for this texture finds no environment that
        // a list could read again at a later call.
        Tintcraft::Pass& pass = MakePass("kind 1\ntexture _DLNowhere 0\nfloat _DLFloat 1\n", "");
        Apply(pass);
        // A first recording grows the client's recording buffers, which it keeps for the next.
        Record(pass);
        Drain();
        // Counted after the first recording and a drain, so buffers that grew once are already in
        // the number and a difference means that the refused recording left something.
        const int allocations = ListAllocations();
        // Starts as true, so the false checked below has to come from EndRecording.
        bool kept = true;
        GfxDisplayList* list = Record(pass, &kept);
        EXPECT_FALSE(kept) << mode.name;
        EXPECT_EQ(list, nullptr) << mode.name;
        const std::vector<std::string> lines = Drain();
        // The commands are not lost with the list: ending the recording still runs them once, with
        // the float's current value.
        EXPECT_TRUE(Contains(lines, "SetShaders [1 k1 _DLFloat=1.5 _DLNowhere=tex")) << mode.name;
        EXPECT_EQ(ListAllocations(), allocations) << mode.name;
        EXPECT_FALSE(device->IsRecording()) << mode.name;
        EndMode();
    }
}

TEST_F(ThreadedDisplayListTest, AfterACallTheClientMirrorsTheFogAndShaderStagesTheListSet)
{
    // Exponential fog ending at 3 differs from the linear fog of the recorded pass in both mode
    // and end, so the checks can tell whose fog the client holds.
    GfxFogParams fog {};
    fog.mode = kFogExp;
    fog.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    fog.end = 3.0f;
    for (const ClientMode& mode : kClientModes)
    {
        StartMode(mode.flags);
        SetGlobals(1, "");
        Tintcraft::Pass& noFog = MakePass("", "", kFogDisabled);
        // Set for the vertex stage alone, yet this program makes both stages active, as the checks
        // after its call show; the kind 1 program below activates just the vertex stage.
        Tintcraft::Pass& linked = MakePass("kind 6\nfloat _DLFloat 0\n", "", kFogDisabled);
        Tintcraft::Pass& vertexOnly = MakePass("kind 1\nfloat _DLFloat 0\n", "", kFogDisabled);
        Tintcraft::Pass& fogged = MakePass("", "");
        GfxDisplayList* disabling = Record(noFog);
        GfxDisplayList* untouched = RecordScale(2.0f);
        GfxDisplayList* linking = Record(linked);
        GfxDisplayList* fogging = Record(fogged);
        ASSERT_TRUE(disabling != nullptr && untouched != nullptr && linking != nullptr && fogging != nullptr) << mode.name;

        // Ending each recording has played it and so changed the client's fog, hence a known fog
        // is set before each of the first two calls.
        device->EnableFog(fog);
        disabling->Call();
        // Read without a drain: the client's own copy has to be right as soon as Call returns,
        // whether or not the render thread has run the list.
        EXPECT_EQ(device->GetFogParams().mode, kFogDisabled) << mode.name;
        device->EnableFog(fog);
        untouched->Call();
        EXPECT_EQ(device->GetFogParams().mode, kFogExp) << mode.name;
        EXPECT_EQ(device->GetFogParams().end, 3.0f) << mode.name;
        // The fog's values from properties are those of the call.
        Global().SetFloat(Name("_DLFogEnd"), 55.0f);
        // The recording was made before _DLFogEnd became 55, so the client has to take the fog's
        // end from the property at the call and not from the recorded values.
        fogging->Call();
        EXPECT_EQ(device->GetFogParams().mode, kFogLinear) << mode.name;
        EXPECT_EQ(device->GetFogParams().end, 55.0f) << mode.name;

        // Turns the fragment stage off first; otherwise the stage found active after the linking
        // list could be left from an earlier play.
        Apply(vertexOnly);
        EXPECT_TRUE(device->IsShaderActive(kShaderVertex)) << mode.name;
        EXPECT_FALSE(device->IsShaderActive(kShaderFragment)) << mode.name;
        linking->Call();
        EXPECT_TRUE(device->IsShaderActive(kShaderVertex)) << mode.name;
        EXPECT_TRUE(device->IsShaderActive(kShaderFragment)) << mode.name;
        // A list that set no shaders leaves the stages alone.
        untouched->Call();
        EXPECT_TRUE(device->IsShaderActive(kShaderFragment)) << mode.name;
        Drain();
        for (GfxDisplayList* list : { disabling, untouched, linking, fogging })
            list->Release();
        EndMode();
    }
}

TEST_F(ThreadedDisplayListTest, OneRecordingAtATimeAndNoEndWithoutABegin)
{
    for (const ClientMode& mode : kClientModes)
    {
        StartMode(mode.flags);
        ASSERT_TRUE(device->BeginRecording()) << mode.name;
        // Clears the log so that the message found below comes from the second BeginRecording.
        log.Clear();
        EXPECT_FALSE(device->BeginRecording()) << mode.name;
        EXPECT_TRUE(log.Contains("a display list is being recorded already")) << mode.name;
        // The refused call must not raise the depth, or the one EndRecording below would not close
        // the recording.
        EXPECT_EQ(Client().GetRecordDepth(), 1) << mode.name;
        device->SetInverseScale(5.0f);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(device->EndRecording(&list)) << mode.name;
        // One line only: the command was held back while recording and played once at the end.
        EXPECT_EQ(Drain(), std::vector<std::string> { "SetInverseScale 5" }) << mode.name;
        EXPECT_FALSE(device->IsRecording()) << mode.name;
        // The writing of commands is as before the recording.
        EXPECT_EQ(Client().IsSerializing(), (mode.flags & kGfxCreateThreaded) != 0) << mode.name;
        list->Release();

        // A pointer that is not null, so the check below shows that a failing EndRecording writes
        // null itself and callers never see a stale value.
        GfxDisplayList* none = reinterpret_cast<GfxDisplayList*>(1);
        EXPECT_FALSE(device->EndRecording(&none)) << mode.name;
        EXPECT_EQ(none, nullptr) << mode.name;
        EXPECT_TRUE(log.Contains("EndRecording without BeginRecording")) << mode.name;
        EndMode();
    }
}

TEST_F(ThreadedDisplayListTest, EndingARecordingWhileTheMainThreadHoldsTheDeviceKeepsItsCallsDirect)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    Drain();
    // From here on the main thread uses the real device itself, so the test collects lines with
    // Take until it gives the device back.
    device->AcquireThreadOwnership();
    Take();
    GfxDisplayList* list = RecordScale(3.0f);
    ASSERT_NE(list, nullptr);
    // Played here and now: the render thread waits for the device.
    EXPECT_EQ(Take(), std::vector<std::string> { "SetInverseScale 3" });
    // Recording writes commands to a buffer even now. Ending it has to return to direct calls, the
    // state before the recording, and not to the queue that a threaded client normally uses.
    EXPECT_FALSE(Client().IsSerializing());
    device->SetInverseScale(4.0f);
    EXPECT_EQ(Take(), std::vector<std::string> { "SetInverseScale 4" });
    device->ReleaseThreadOwnership();
    EXPECT_TRUE(Client().IsSerializing());
    Drain();
    // A list recorded during ownership is an ordinary one: called later, it goes through the queue
    // and plays the same command.
    list->Call();
    EXPECT_EQ(Drain(), std::vector<std::string> { "SetInverseScale 3" });
    list->Release();
}

TEST_F(ThreadedDisplayListTest, MoreThanSixteenConstantBuffersAreRefusedInEveryClientMode)
{
    for (const ClientMode& mode : kClientModes)
    {
        StartMode(mode.flags);
        // One more than the 16 allowed, so the test stands right at the limit; 16 are tried
        // further down.
        unsigned int sizes[17];
        unsigned int firsts[17] = {};
        int thirds[17] = {};
        for (unsigned int& size : sizes)
            size = 64;
        ConstantBufferHandle handles[17];
        log.Clear();
        device->CreateComputeConstantBuffers(17, sizes, handles);
        EXPECT_TRUE(log.Contains("CreateComputeConstantBuffers: 17 constant buffers, at most 16")) << mode.name;
        for (const ConstantBufferHandle& handle : handles)
            EXPECT_FALSE(handle.IsValid()) << mode.name;
        // The sizes also serve as source bytes, since the call needs some readable address; it is
        // refused for its count.
        device->UpdateComputeConstantBuffers(17, handles, 1, 4, reinterpret_cast<const uint8_t*>(sizes), sizes, firsts, thirds);
        device->DestroyComputeConstantBuffers(17, handles);
        EXPECT_TRUE(log.Contains("UpdateComputeConstantBuffers: 17")) << mode.name;
        EXPECT_TRUE(log.Contains("DestroyComputeConstantBuffers: 17")) << mode.name;
        // All three calls were refused in the client, so no line at all may have reached the
        // device, not even for the first 16 buffers.
        EXPECT_EQ(Drain(), std::vector<std::string> {}) << mode.name;

        device->CreateComputeConstantBuffers(16, sizes, handles);
        device->DestroyComputeConstantBuffers(16, handles);
        const std::vector<std::string> lines = Drain();
        ASSERT_EQ(lines.size(), 2u) << mode.name;
        // The expected text is 31 characters long; what follows it in the line is left out of the
        // comparison.
        EXPECT_EQ(lines[0].compare(0, 31, "CreateComputeConstantBuffers 16"), 0) << mode.name;
        EndMode();
    }
}

TEST_F(ThreadedDisplayListTest, AListCalledInARecordingIsHeldByItAndReferencedOncePerReplay)
{
    for (const ClientMode& mode : kClientModes)
    {
        StartMode(mode.flags);
        SetGlobals(1, "");
        Tintcraft::Pass& pass = MakePass("", "", kFogDisabled);
        Apply(pass);
        // A first recording grows the client's recording buffers, which it keeps for the next.
        if (GfxDisplayList* first = Record(pass))
            first->Release();
        Drain();
        // Counted after one recording was made and released, so the growth of the recording
        // buffers does not count as a leak at the end.
        const int allocations = ListAllocations();
        GfxDisplayList* inner = Record(pass);
        ASSERT_NE(inner, nullptr) << mode.name;
        // Ending the recording plays the inner list once; these lines are the pattern for each
        // later replay through the outer list.
        const std::vector<std::string> innerLines = Drain();
        ASSERT_TRUE(Contains(innerLines, "SetColor 0.125,0.5,0,1")) << mode.name;

        ASSERT_TRUE(device->BeginRecording()) << mode.name;
        device->SetInverseScale(6.0f);
        // While a recording runs, the client's command queue is the recording's own buffer, so its
        // growth shows what the nested call writes.
        ThreadedStreamBuffer& recording = *Client().GetCommandQueue();
        const size_t before = recording.GetCurrentSize();
        inner->Call();
        // The command, its alignment, the list's address and two floats: the colour's red and
        // the alpha reference.
        EXPECT_EQ(recording.GetCurrentSize() - before, 4u + 4u + 8u + 4u + 4u) << mode.name;
        GfxDisplayList* outer = nullptr;
        ASSERT_TRUE(device->EndRecording(&outer)) << mode.name;
        // One reference is the test's and the other the outer list's. Without the second,
        // releasing the inner list would leave the outer one with a dead address.
        EXPECT_EQ(inner->GetRefCount(), 2) << mode.name;

        outer->Call();
        outer->Call();
        std::vector<std::string> expected;
        // Three plays: one when the recording ended and one for each of the two calls.
        for (int i = 0; i < 3; ++i)
        {
            expected.push_back("SetInverseScale 6");
            expected.insert(expected.end(), innerLines.begin(), innerLines.end());
        }
        EXPECT_EQ(Drain(), expected) << mode.name;
        // Each replay took and dropped its own reference.
        EXPECT_EQ(inner->GetRefCount(), 2) << mode.name;
        outer->Release();
        // The destroyed outer list has given up its hold, so just the test's own reference is
        // left.
        EXPECT_EQ(inner->GetRefCount(), 1) << mode.name;
        inner->Release();
        Drain();
        EXPECT_EQ(ListAllocations(), allocations) << mode.name;
        EndMode();
    }
}

TEST_F(ThreadedDisplayListTest, ALetGoWhileItsCallsAreQueuedIsDestroyedOnlyAfterTheyRan)
{
    // Without a thread of its own the worker runs only when the client waits.
    StartMode(kGfxCreateThreaded | kGfxCreateWorkerWithoutThread);
    // Taken before the list exists, so at the end the count has to come back to exactly this
    // number.
    const int allocations = ListAllocations();
    GfxDisplayList* list = RecordScale(8.0f);
    ASSERT_NE(list, nullptr);
    list->Call();
    // The recording's own play and this call hold theirs.
    EXPECT_EQ(list->GetRefCount(), 3);
    // The test gives up its reference with both plays still queued. Two references are left, so
    // the list must survive this line.
    list->Release();
    // The list and its recorded bytes.
    EXPECT_EQ(ListAllocations(), allocations + 2);
    // Here the worker gets to run. Each play drops its reference when done, and the second one
    // destroys the list, which brings the allocations back to the start.
    EXPECT_EQ(Drain(), (std::vector<std::string> { "SetInverseScale 8", "SetInverseScale 8" }));
    EXPECT_EQ(ListAllocations(), allocations);
    EndMode();
}

namespace
{
// A hand-made list body: 80 bytes of one texture value, with a float at 0, a vector at 16
// and a buffer id at 32 in front of it, all patched.
struct HandMadeData
{
    // Each patch pairs the address of a source value with a byte offset in the buffer. The
    // addresses point into this very object, so it must not be copied or moved once made.
    HandMadeData()
    {
        // The texture value starts at 96 and takes 80 bytes, which gives the 176.
        data.buffer.resize_initialized(176, 0);
        data.patchInfo.floatPatches.push_back(GfxPatch { FastPropertyName(), &floatValue, 0 });
        data.patchInfo.vectorPatches.push_back(GfxPatch { FastPropertyName(), &vectorValue, 16 });
        data.patchInfo.bufferPatches.push_back(GfxPatch { FastPropertyName(), &bufferValue, 32 });
        // The address given for the environment is that of the vector, so nothing may read an
        // environment through it: one test supplies the texture value from a stream, the other has
        // this patch dropped before it patches from the addresses.
        data.patchInfo.texEnvPatches.push_back(GfxTexEnvPatch { FastPropertyName(), FastPropertyName(), reinterpret_cast<const Tintcraft::TexEnv*>(&vectorValue), kTexDim2D, 96, GfxTexEnvPatch::kPatchTexture });
    }

    float floatValue = 2.5f;
    Vector4f vectorValue { 1.0f, 2.0f, 3.0f, 4.0f };
    ComputeBufferID bufferValue = 77;
    ThreadedDisplayList::PatchableData data;
};

void WriteTexEnvProperties(ThreadedStreamBuffer& stream, TextureID texture, uint16_t flags)
{
    TexEnvProperties properties {};
    properties.textureID = texture;
    properties.nameID = 5;
    properties.mipBias = -1.0f;
    properties.flags = flags;
    // Reserved with an alignment of 4 and filled by memcpy, so the record need not lie at an
    // address fit for the whole struct.
    void* at = stream.GetWriteDataPointer(sizeof(properties), 4);
    memcpy(at, &properties, sizeof(properties));
}
}

TEST(ThreadedDisplayListPatches, ValuesAreReadInTheOrderTheyWereWrittenAndTheTextureKeepsItsRecordedMatrixBit)
{
    // Both settings are run, because a bit that always came out the same would pass one of them by
    // chance.
    for (bool recordedIdentity : { true, false })
    {
        HandMadeData made;
        TexEnvData recorded {};
        recorded.flags = recordedIdentity ? TexEnvData::kIdentityMatrixBit : 0;
        // Placed at 96, the offset named in the texture patch, so this is the recorded value that
        // the patch has to change in part.
        memcpy(made.data.buffer.data() + 96, &recorded, sizeof(recorded));

        // As the main thread writes them behind a call: float, vector, texture, buffer.
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 256);
        stream.WriteValueType<float>(6.0f);
        const Vector4f vector(5.0f, 6.0f, 7.0f, 8.0f);
        memcpy(stream.GetWriteDataPointer(sizeof(vector), 4), &vector, sizeof(vector));
        // The stream carries the opposite identity bit together with dimension bits of 2. After
        // patching, the 2 must come from the stream and the identity bit from the recording.
        WriteTexEnvProperties(stream, 33, (uint16_t)(0x0002 | (recordedIdentity ? 0 : TexEnvData::kIdentityMatrixBit)));
        stream.WriteValueType<ComputeBufferID>(91);

        ThreadedStreamBuffer reader;
        // The reader is a view of the stream's bytes, so the stream has to outlive it.
        reader.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
        made.data.Patch(reader);
        const uint8_t* bytes = made.data.buffer.data();
        float f;
        memcpy(&f, bytes, sizeof(f));
        EXPECT_EQ(f, 6.0f);
        Vector4f v;
        memcpy(&v, bytes + 16, sizeof(v));
        EXPECT_EQ(v.w, 8.0f);
        ComputeBufferID b;
        memcpy(&b, bytes + 32, sizeof(b));
        EXPECT_EQ(b, 91u);
        TexEnvData patched;
        memcpy(&patched, bytes + 96, sizeof(patched));
        EXPECT_EQ(patched.textureID, 33);
        EXPECT_EQ(patched.mipBias, -1.0f);
        EXPECT_EQ(patched.flags & 0x000F, 2);
        // The matrix itself is not part of the streamed record, so the bit has to go on describing
        // the matrix that was recorded.
        EXPECT_EQ((patched.flags & TexEnvData::kIdentityMatrixBit) != 0, recordedIdentity);
        // Nothing may be left over: a value read with a wrong size or skipped would leave bytes
        // here, and whatever followed in a real queue would be misread.
        EXPECT_FALSE(reader.HasDataToRead());
    }
}

TEST(ThreadedDisplayListPatches, PatchesOutsideTheRecordedBytesAreDroppedWithALogLine)
{
    HandMadeData made;
    // The float ends at byte 4 and the vector at 32, with the buffer id behind it, while the
    // texture value would begin at 96, well past the 40 bytes.
    made.data.buffer.resize_initialized(40, 0);
    AllocatorTestLog log;
    made.data.CheckPatches();
    // The float, vector and buffer fit; the texture value at 96 does not.
    EXPECT_EQ(made.data.patchInfo.floatPatches.size(), 1u);
    EXPECT_EQ(made.data.patchInfo.vectorPatches.size(), 1u);
    EXPECT_EQ(made.data.patchInfo.bufferPatches.size(), 1u);
    EXPECT_TRUE(made.data.patchInfo.texEnvPatches.empty());
    EXPECT_TRUE(log.Contains("Display list: 1 patched values lie outside the 40 recorded bytes"));

    // What is left patches inside the bytes only.
    made.data.PatchImmediate();
    ComputeBufferID b;
    memcpy(&b, made.data.buffer.data() + 32, sizeof(b));
    // The bytes were zero before, so the 77 shows that the remaining patches still read their
    // sources after another one was dropped.
    EXPECT_EQ(b, 77u);
}
