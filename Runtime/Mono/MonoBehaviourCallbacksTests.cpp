// Tests of the script component's callbacks driven by other systems: OnGUI through DoGUI with
// the engine assembly's GUI bracket, OnRenderObject from the render manager, OnRenderImage as a
// camera's image filter, and the audio filter's creation and bypass through the audio module.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Mono/MonoBehaviourLifecycleTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
using LifeCycleTest::Calls;

// Two pieces of state outlive a single test: the static mode of the GUIScript class, in an
// assembly that stays loaded, and the type of the current GUI event. The fixture sets both to 0
// before and after each test, so the tests may change them freely.
class ScriptCallbacks : public LifeCycleTest::Fixture
{
protected:
    void SetUp() override
    {
        LifeCycleTest::Fixture::SetUp();
        SetGUIMode(0);
        GetGUIState().GetCurrentEvent().type = 0;
    }
    void TearDown() override
    {
        SetGUIMode(0);
        GetGUIState().GetCurrentEvent().type = 0;
        LifeCycleTest::Fixture::TearDown();
    }

    static void SetGUIMode(int mode)
    {
        MonoClass* klass = ScriptClass("GUIScript");
        // The field is static, so its storage belongs to the class's vtable in the current domain,
        // and the runtime copies the int from the address it is given.
        MonoClassField* field = mono_class_get_field_from_name(klass, "mode");
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass), field, &mode);
    }

    static bool Listed(const List<MonoBehaviour>& list, const MonoBehaviour& behaviour)
    {
        for (const ListNode<MonoBehaviour>* node = list.begin(); node != list.end(); node = node->GetNext())
            if (node->GetData() == &behaviour)
                return true;
        return false;
    }

    // A game object with a camera and the script, activated.
    MonoBehaviour& OnCamera(const char* name, const char* className)
    {
        // The camera is added before the script and the activation comes last, so the script finds
        // the camera when it is woken.
        Korva::GameObject& gameObject = MakeGameObject(name);
        Camera* camera = Track(static_cast<Camera*>(Object::Produce(kCameraClassID, 0, kMemBaseObject, kCreateOnMainThread)));
        camera->Reset();
        gameObject.AddComponentInternal(camera);
        MonoBehaviour& behaviour = Attach(gameObject, Script(className));
        gameObject.Activate();
        return behaviour;
    }
};

TEST_F(ScriptCallbacks, OnGUIScriptsJoinTheGUIListWhileEnabled)
{
    MonoBehaviour& behaviour = Loaded("A", "GUIScript");
    EXPECT_TRUE(Listed(GetGUIManager().GetGUIScripts(), behaviour));
    behaviour.SetEnabled(false);
    EXPECT_FALSE(Listed(GetGUIManager().GetGUIScripts(), behaviour));
    behaviour.SetEnabled(true);
    EXPECT_TRUE(Listed(GetGUIManager().GetGUIScripts(), behaviour));
}

TEST_F(ScriptCallbacks, FirstOnGUIRunsStartAndHandsTheCallToTheGUIBracket)
{
    MonoBehaviour& behaviour = Loaded("A", "GUIScript");
    // Drops what loading logged, so the next Take holds only the calls that DoGUI makes.
    Take();
    // No frame has passed since loading, so Start is still due and DoGUI has to run it before
    // OnGUI. The second call below logs no Start again. The arguments reach the script in order:
    // DoGUI(0, 5) is logged as 0 5 after the instance ID.
    EXPECT_FALSE(behaviour.DoGUI(0, 5));
    const std::string id = std::to_string(behaviour.GetInstanceID());
    EXPECT_EQ((Calls { "A.Start", "A.OnGUI " + id + " 0 5" }), Take());
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
    EXPECT_TRUE(GetGUIState().m_ClipState.GetClips().empty());

    // The result tells whether the event was used: with type 0 the call above gave false, with
    // kUsed this one gives true.
    GetGUIState().GetCurrentEvent().type = InputEvent::kUsed;
    EXPECT_TRUE(behaviour.DoGUI(1, 0));
    EXPECT_EQ((Calls { "A.OnGUI " + id + " 1 0" }), Take());
}

TEST_F(ScriptCallbacks, OnGUIExceptionsAreLoggedUnlessTheGUIBracketTakesThem)
{
    MonoBehaviour& behaviour = Loaded("A", "GUIScript");
    behaviour.DoGUI(0, 0);
    Take();
    {
        SetGUIMode(1);
        SerializeTest::LogCapture log;
        GetGUIState().GetCurrentEvent().type = InputEvent::kUsed;
        EXPECT_TRUE(behaviour.DoGUI(0, 0));
        EXPECT_EQ(0, log.Count("Exception"));
    }
    {
        SetGUIMode(2);
        SerializeTest::LogCapture log;
        // The event type is still kUsed from the block above, yet the result is false: a logged
        // exception outweighs a used event.
        EXPECT_FALSE(behaviour.DoGUI(0, 0));
        EXPECT_EQ(1, log.Count("GUI failed"));
    }
    // Both ways out of OnGUI have to leave the depth and the clip stack balanced, or later GUI
    // calls would start nested.
    EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
    EXPECT_TRUE(GetGUIState().m_ClipState.GetClips().empty());
}

TEST_F(ScriptCallbacks, DoGUIWithoutOnGUIDoesNothing)
{
    MonoBehaviour& behaviour = Loaded("A", "Recorder");
    Take();
    // With a used event, false can only come from the missing OnGUI method, not from the event.
    GetGUIState().GetCurrentEvent().type = InputEvent::kUsed;
    EXPECT_FALSE(behaviour.DoGUI(0, 0));
    EXPECT_EQ(Calls(), Take());
}

TEST_F(ScriptCallbacks, OnRenderObjectRunsAfterRenderingAndStartsTheScriptFirst)
{
    MonoBehaviour& behaviour = Loaded("A", "RenderScript");
    Take();
    EXPECT_TRUE(Listed(GetRenderManager().GetOnRenderObjectCallbacks(), behaviour));
    // Called directly rather than through Frame, whose behaviour updates come earlier and could
    // run Start first.
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((Calls { "A.Start", "A.OnRenderObject" }), Take());
    behaviour.SetEnabled(false);
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(Calls(), Take());
}

TEST_F(ScriptCallbacks, OnRenderImageBecomesTheCamerasImageFilterWhileEnabled)
{
    MonoBehaviour& behaviour = OnCamera("A", "RenderScript");
    Take();
    Camera& camera = *behaviour.GetGameObjectPtr()->GetComponentT<Camera>();
    ASSERT_EQ(1u, camera.GetImageFilters().GetOpaqueFilters().size());
    const ImageFilter filter = camera.GetImageFilters().GetOpaqueFilters()[0];
    EXPECT_EQ(&behaviour, filter.component);
    EXPECT_TRUE(filter.afterOpaque);
    EXPECT_FALSE(filter.transformsToLDR);

    // Calls the filter as a plain function with the component as receiver. Null source and
    // destination are passed on, and Start, still due, runs first here too.
    filter.renderFunc(filter.component, nullptr, nullptr);
    EXPECT_EQ((Calls { "A.Start", "A.OnRenderImage null null" }), Take());

    behaviour.SetEnabled(false);
    EXPECT_TRUE(camera.GetImageFilters().IsEmpty());
    behaviour.SetEnabled(true);
    EXPECT_EQ(1u, camera.GetImageFilters().GetOpaqueFilters().size());
}

// An image filter needs both halves: the first object has the method but no camera, the second a
// camera but a script without the method.
TEST_F(ScriptCallbacks, OnRenderImageWithoutCameraAddsNoFilter)
{
    MonoBehaviour& behaviour = Loaded("A", "RenderScript");
    EXPECT_EQ(nullptr, behaviour.GetGameObjectPtr()->GetComponentT<Camera>());
    MonoBehaviour& other = OnCamera("B", "Recorder");
    EXPECT_TRUE(other.GetGameObjectPtr()->GetComponentT<Camera>()->GetImageFilters().IsEmpty());
}

// An audio module that hands out filters and records the bypass of each.
class RecordingAudio : public IAudio
{
public:
    // Counts its destruction in the module that made it, so the module has to outlive its filters.
    class Filter : public AudioCustomFilter
    {
    public:
        Filter(MonoBehaviour* behaviour, int* deleted) : AudioCustomFilter(behaviour), m_Deleted(deleted) {}
        ~Filter() override { ++*m_Deleted; }
        int* m_Deleted;
    };

    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    MovieTexture* CreateMovieTextureFromWWW(WWW&) override { return nullptr; }
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, int) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char*) override { return false; }
    // The filter's address serves as the DSP handle. It is non-null and distinct per filter, which
    // suffices here, but it must not be used as an FMOD object.
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override { return reinterpret_cast<FMOD::DSP*>(filter); }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override
    {
        ++created;
        return KORVA_NEW(Filter, kMemAudio)(behaviour, &deleted);
    }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override { return reinterpret_cast<FMOD::DSP*>(filter); }
    void SetBypassOnDSP(FMOD::DSP*, bool bypass) override { bypasses.push_back(bypass); }
    void GetProfilerStats(AudioStats&) override {}
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode) override {}

    int created = 0;
    int deleted = 0;
    std::vector<bool> bypasses;
};

class ScriptAudioFilter : public ScriptCallbacks
{
protected:
    void SetUp() override
    {
        ScriptCallbacks::SetUp();
        // The audio module is installed once modules register; it comes back afterwards.
        m_InstalledAudio = GetIAudio();
        SetIAudio(&m_Audio);
    }
    void TearDown() override
    {
        // Objects are destroyed while the recording module is still installed, so a filter is
        // released under the module that created it; only then does the earlier one return.
        ScriptCallbacks::TearDown();
        SetIAudio(m_InstalledAudio);
    }
    RecordingAudio m_Audio;
    IAudio* m_InstalledAudio = nullptr;
};

TEST_F(ScriptAudioFilter, DisablingBypassesTheFilterAndEnablingClearsTheBypass)
{
    MonoBehaviour& behaviour = Loaded("A", "AudioScript");
    EXPECT_TRUE(behaviour.HaveAudioCallback());
    EXPECT_EQ(1, m_Audio.created);
    EXPECT_NE(nullptr, behaviour.GetDSP());
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    // The three entries are loading (false), disabling (true) and enabling (false). The filter is
    // kept throughout, so created stays 1 and deleted 0.
    EXPECT_EQ((std::vector<bool> { false, true, false }), m_Audio.bypasses);
    EXPECT_EQ(1, m_Audio.created);
    EXPECT_EQ(0, m_Audio.deleted);

    // The component owns its filter, which goes with the game object.
    DestroyObjectHighLevel(behaviour.GetGameObjectPtr());
    EXPECT_EQ(1, m_Audio.deleted);
}

TEST_F(ScriptAudioFilter, NoFilterWithoutOnAudioFilterReadOrOnAnInactiveObject)
{
    MonoBehaviour& plain = Loaded("A", "Recorder");
    EXPECT_FALSE(plain.HaveAudioCallback());
    EXPECT_EQ(nullptr, plain.GetOrCreateDSP());

    Korva::GameObject& inactive = MakeGameObject("B");
    // The object is never activated, so even a script with the audio callback gets no DSP and
    // nothing is created.
    MonoBehaviour& behaviour = Attach(inactive, Script("AudioScript"));
    EXPECT_EQ(nullptr, behaviour.GetOrCreateDSP());
    EXPECT_EQ(0, m_Audio.created);
    EXPECT_TRUE(m_Audio.bypasses.empty());
}
}
