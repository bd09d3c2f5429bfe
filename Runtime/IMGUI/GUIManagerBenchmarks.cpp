// One GUI frame of 20 OnGUI scripts of 20 buttons each on the OpenGL device: a mouse-down (with
// its layout pass) and a repaint (with its own) through the GUI manager; against calling the same
// OnGUI methods directly with mono_runtime_invoke three times (layout, mouse-down, repaint), each
// pass inside the screen clip. Both finish the frame with glFinish.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// The script count is used in four places: the objects built, the length the GUI manager's list
// must reach, and the item count of both benchmarks. The 20 buttons per script are a literal in
// those item counts and must match what the script draws.
const int kScripts = 20;
const int kViewSize = 64;
// Over no button, inside the window.
const Vector2f kPress(62.0f, 62.0f);

// The constructor does the whole setup, and any early return leaves ready false, so a caller must
// test it before using the other members.
struct GUIFrameBenchScene
{
    bool ready = false;
    GUIResourcesFile resources;
    MonoMethod* onGUI = nullptr;
    std::vector<MonoObject*> instances;

    GUIFrameBenchScene()
    {
        MonoClass* grid = BenchmarkScripts::AssemblyClass("GUIManagerScripts.dll", "GUIManagerScripts", "ButtonGrid");
        onGUI = grid != nullptr ? mono_class_get_method_from_name(grid, "OnGUI", 0) : nullptr;
        if (onGUI == nullptr || !BenchmarkGL::StartDevice())
            return;
        StartEngineClassesOnce();
        // Only empty slots are filled, so a manager that is already registered stays in place.
        for (int slot : { (int)ManagerContext::kTimeManager, (int)ManagerContext::kDelayedCallManager })
            if (GetManagerPtrFromContext(slot) == nullptr)
                SetManagerPtrInContext(slot, CreateGameManager(GetManagerContext().m_ManagerClassIDs[slot]));
        Tintcraft::InitTintcraft();
        if (GetScreenManagerPtr() == nullptr)
        {
            ScreenManager* screen = KORVA_NEW(ScreenManager, kMemManager)();
            screen->SetupScreenManagerEditor((float)kViewSize, (float)kViewSize);
            SetScreenManager(screen);
        }
        InitGUIManager();
        char folder[] = "/tmp/KorvaGUIFrameBench_XXXXXX";
        // mkdtemp writes the unique name into the array, which therefore has to be writable. The
        // directory is removed again at once, so LoadInto gets a path at which nothing exists yet.
        if (mkdtemp(folder) == nullptr || rmdir(folder) != 0 || !resources.LoadInto(folder, false))
            return;

        Texture2D* background = GUIResourcesTest::Produce<Texture2D>(kTexture2DClassID);
        if (!GUIResourcesTest::FillPointSampledTexture(*background, 2, 2, [](int, int) { return ColorRGBAf(0.2f, 0.6f, 0.9f, 1.0f); }))
            return;
        MonoScript* script = GUIResourcesTest::Produce<MonoScript>(kMonoScriptClassID);
        script->Init(grid);
        script->Rebuild(grid);
        for (int row = 0; row < kScripts; ++row)
        {
            Korva::GameObject* gameObject = GUIResourcesTest::Produce<Korva::GameObject>(kGameObjectClassID);
            // The object stays inactive until its transform, behaviour and script are attached, so
            // Activate acts on a complete object.
            gameObject->MarkActiveRecursively(false);
            gameObject->AddComponentInternal(GUIResourcesTest::Produce<Transform>(kTransformClassID));
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(kMonoBehaviourClassID, 0, kMemBaseObject, kCreateOnMainThread));
            gameObject->AddComponentInternal(behaviour);
            behaviour->SetScript(PPtr<MonoScript>(script));
            gameObject->Activate();
            MonoObject* instance = behaviour->GetInstance();
            if (instance == nullptr)
                return;
            MonoClass* klass = mono_object_get_class(instance);
            // For a field of reference type mono_field_set_value takes the object itself, while
            // for a value type it takes the address of the value, hence background's wrapper but
            // &row.
            mono_field_set_value(instance, mono_class_get_field_from_name(klass, "background"), Scripting::ScriptingWrapperFor(background));
            mono_field_set_value(instance, mono_class_get_field_from_name(klass, "row"), &row);
            instances.push_back(instance);
        }
        // The list must hold exactly the 20 scripts made here: one more or one fewer and the
        // manager would run different OnGUI methods from the direct loop over instances.
        ready = GetGUIManager().GetGUIScripts().size() == (size_t)kScripts && GetGUIBlendMaterial() != nullptr;
        DeleteFileOrDirectory(folder);
    }
};

GUIFrameBenchScene& Scene()
{
    // Built on the first call and kept, so a setup that failed is not tried again in this process.
    static GUIFrameBenchScene scene;
    return scene;
}

void GUIFrame_20ScriptsOf20Buttons_GUIManager(benchmark::State& state)
{
    GUIFrameBenchScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context, script runtime or GUI resources");
        return;
    }
    BenchmarkGL::UseView();
    GUIManager& manager = GetGUIManager();
    InputEvent press;
    press.type = InputEvent::kMouseDown;
    // A press that a button used would end the input pass early; at this point it goes on through
    // all 20 scripts.
    press.mousePosition = kPress;
    press.clickCount = 1;
    // With a layout pass for each of the two events, one iteration makes 4 x 20 = 80 OnGUI calls.
    for (auto _ : state)
    {
        // The queue takes a copy, so the same press can be queued again in each iteration.
        manager.QueueEvent(press);
        manager.SendQueuedEvents();
        manager.Repaint();
        // Waits until the device has executed the commands; without it the loop would time little
        // more than their submission.
        glFinish();
    }
    // Items are buttons per frame, 20 x 20 = 400 an iteration, however many passes visit them.
    state.SetItemsProcessed(state.iterations() * kScripts * 20);
    GetGfxDevice().InvalidateState();
}
// The initialiser registers the function during static initialisation; the scene is not built
// until the function runs.
benchmark::internal::Benchmark* const kGUIFrame_20ScriptsOf20Buttons_GUIManagerRegistration = BenchmarkIsolation::RegisterInChildProcess("GUIFrame_20ScriptsOf20Buttons_GUIManager", &GUIFrame_20ScriptsOf20Buttons_GUIManager);

void GUIFrame_20ScriptsOf20Buttons_DirectInvoke(benchmark::State& state)
{
    GUIFrameBenchScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context, script runtime or GUI resources");
        return;
    }
    BenchmarkGL::UseView();
    GUIState& gui = GetGUIState();
    // One layout pass serves both the press and the repaint here, so an iteration makes 3 x 20 =
    // 60 OnGUI calls.
    for (auto _ : state)
    {
        for (InputEvent::Type type : { InputEvent::kLayout, InputEvent::kMouseDown, InputEvent::kRepaint })
        {
            // OnGUI is invoked without arguments, so the pass is set up by writing into the GUI
            // state's own event.
            InputEvent& event = gui.GetCurrentEvent();
            event.type = type;
            event.mousePosition = kPress;
            gui.m_ClipState.BeginOnGUI(event);
            for (MonoObject* instance : scene.instances)
            {
                MonoObject* exception = nullptr;
                // Given the address of exception, Mono stores a thrown exception there instead of
                // unwinding through this native loop.
                mono_runtime_invoke(scene.onGUI, instance, nullptr, &exception);
            }
            // Closes the clip opened before the scripts ran; each pass needs its own pair, with
            // the same event.
            gui.m_ClipState.EndOnGUI(event);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kScripts * 20);
    GetGfxDevice().InvalidateState();
}
benchmark::internal::Benchmark* const kGUIFrame_20ScriptsOf20Buttons_DirectInvokeRegistration = BenchmarkIsolation::RegisterInChildProcess("GUIFrame_20ScriptsOf20Buttons_DirectInvoke", &GUIFrame_20ScriptsOf20Buttons_DirectInvoke);
}
