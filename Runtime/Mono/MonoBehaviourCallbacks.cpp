// MonoBehaviour's callbacks driven by other systems: OnGUI from the GUI manager, OnRenderObject
// from the render manager, OnRenderImage from a camera's image-filter chain, and the audio
// module's filter that runs OnAudioFilterRead.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
ProfilerInformation gImageEffectProfile("Camera.ImageEffect", kProfilerRender);

// Gives null both for a behaviour without a game object and for one whose game object has no
// Camera. The lookup is by exact type, so a component of a class derived from Camera would not be
// found.
Camera* CameraOf(const MonoBehaviour& behaviour)
{
    Korva::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponentExactTypeImplementation(kCameraClassID)) : nullptr;
}

// A null attribute class counts as "not present", so callers can pass a class that was not found
// without checking it first.
bool HasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return attribute != nullptr && scripting_method_has_attribute(method, attribute);
}

// Calls a static method, hence the null target. A null method is skipped, and an exception is
// logged with 0 as its context, since it belongs to no particular behaviour.
void CallStaticGUIUtility(ScriptingMethodPtr method, void** arguments)
{
    if (method == nullptr)
        return;
    MonoException* exception = nullptr;
    InvokeMonoMethodChecked(method->monoMethod, nullptr, arguments, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}
}

// ---- OnGUI ---------------------------------------------------------------------------------

ObjectGUIState& MonoBehaviour::GetObjectGUIState()
{
    // Made on first use and then kept, so the same state comes back for every later GUI event of
    // this behaviour.
    if (m_GUIState == nullptr)
        m_GUIState = KORVA_NEW(ObjectGUIState, kMemBaseObject)();
    return *m_GUIState;
}

bool MonoBehaviour::DoGUI(int layoutType, int extraArgument)
{
    MonoObject* instance = GetInstance();
    ScriptingMethodPtr onGUI = GetMethod(kGUI);
    MonoManager* manager = GetMonoManagerPtr();
    // These exits come before any GUI state is opened, so there is nothing to close on the way
    // out.
    if (instance == nullptr || onGUI == nullptr || manager == nullptr)
        return false;
    CallStartIfNeeded();
    // Start is script code and may destroy this behaviour. The check reads only the script object,
    // so it works even when the members of this are gone; nothing below may run before it.
    if (!IsBound(instance))
        return false;

    const CommonScriptingClasses& common = manager->GetCommonClasses();
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    // Read ahead of the script call, so that logging an exception afterwards needs no member of a
    // behaviour the script may have destroyed.
    const int instanceID = GetInstanceID();
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(GetObjectGUIState());

    // The order differs from this method's parameters: the extra argument comes first and the
    // layout type last. The runtime takes value arguments by address, so the array must outlive
    // the call.
    int beginArguments[3] = { extraArgument, instanceID, layoutType };
    void* beginPointers[3] = { &beginArguments[0], &beginArguments[1], &beginArguments[2] };
    CallStaticGUIUtility(common.beginGUI, beginPointers);

    ScriptingInvocationNoArgs invocation(onGUI);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = instanceID;
    // The exception has to come back here unlogged, because whether it is an error is decided only
    // below.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);

    if (exception != nullptr)
    {
        // The engine assembly decides which exceptions end the GUI pass quietly.
        const bool handled = EndGUIFromException(exception);
        // On this path the engine assembly's endGUI is not called; the clip state is unwound by
        // its own exception variant instead of the normal end.
        state.m_ClipState.EndThroughException();
        state.EndOnGUI();
        if (!handled)
        {
            Scripting::LogException(exception, instanceID);
            // An unhandled exception reports the event as unused, even if the script had used it
            // before throwing. A handled one falls through to the event test at the end.
            return false;
        }
    }
    else
    {
        // The normal path closes in the reverse order of opening: the script side first, then the
        // GUI state, then the clip state.
        void* endPointers[1] = { &layoutType };
        CallStaticGUIUtility(common.endGUI, endPointers);
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(event);
    }
    return event.type == InputEvent::kUsed;
}

// ---- OnRenderObject and OnRenderImage ------------------------------------------------------

void MonoBehaviour::InvokeOnRenderObject()
{
    // Shares the path of the update methods, differing only in the method slot.
    CallUpdateMethod(kRenderObject);
}

// Static, so that the camera can hold it as a plain function pointer beside the component. The
// cast is unchecked: the component must be a MonoBehaviour, as it is when registered below with
// this.
void MonoBehaviour::RenderImageFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(component);
    MonoObject* instance = behaviour.GetInstance();
    if (instance == nullptr)
        return;
    behaviour.CallStartIfNeeded();
    // Must precede the method lookup, which reads the behaviour itself and not just its script
    // object.
    if (!IsBound(instance))
        return;
    ScriptingMethodPtr method = behaviour.GetMethod(kRenderImageFilter);
    if (method == nullptr)
        return;
    PROFILER_AUTO(gImageEffectProfile, &behaviour);
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    // The arguments are added in the order the script method receives them: source, then
    // destination.
    invocation.AddObject(Scripting::ScriptingWrapperFor(source));
    invocation.AddObject(Scripting::ScriptingWrapperFor(destination));
    invocation.Invoke();
}

void MonoBehaviour::AddExternalDependencyCallbacksToManagers()
{
    if (ScriptingMethodPtr onRenderImage = GetMethod(kRenderImageFilter))
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (Camera* camera = CameraOf(*this); camera != nullptr && manager != nullptr)
        {
            const CommonScriptingClasses& common = manager->GetCommonClasses();
            // The two attributes are looked up once, at registration, and travel with the filter
            // as flags. With only the second attribute on the method they are false and true.
            const ImageFilter filter { this, &MonoBehaviour::RenderImageFilter,
                HasAttribute(onRenderImage, common.imageEffectTransformsToLDR), HasAttribute(onRenderImage, common.imageEffectOpaque) };
            camera->AddImageFilter(filter);
        }
    }
    if (IAudio* audio = GetIAudio())
    {
        // Null when the script has no audio callback and no filter was made earlier, so other
        // scripts pass through here without effect.
        if (FMOD::DSP* dsp = GetOrCreateDSP())
            audio->SetBypassOnDSP(dsp, false);
    }
}

void MonoBehaviour::RemoveImageFilterFromCamera()
{
    // The entry repeats the component and callback used at registration; the attributes are not
    // looked up again.
    if (Camera* camera = CameraOf(*this))
        camera->RemoveImageFilter(ImageFilter { this, &MonoBehaviour::RenderImageFilter, false, false });
}

// ---- the audio filter ------------------------------------------------------------------------

bool MonoBehaviour::HaveAudioCallback() const
{
    return GetAudioCallback() != nullptr;
}

ScriptingMethodPtr MonoBehaviour::GetAudioCallback() const
{
    return GetMethod(kAudioFilterRead);
}

// Unlike GetOrCreateDSP, this does not make a filter: without one the answer is null.
FMOD::DSP* MonoBehaviour::GetDSP() const
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || m_AudioCustomFilter == nullptr)
        return nullptr;
    return audio->GetDSPFromAudioCustomFilter(m_AudioCustomFilter);
}

FMOD::DSP* MonoBehaviour::GetOrCreateDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioCustomFilter == nullptr)
    {
        // These conditions guard only the making of a filter. Once one exists, the DSP is still
        // handed out when the game object is inactive.
        if (!HaveAudioCallback() || !IsGameObjectActive())
            return nullptr;
        // Stored in the member, so later calls reuse it. If creation fails the member stays null
        // and the next call tries again.
        m_AudioCustomFilter = audio->CreateAudioCustomFilter(this);
        if (m_AudioCustomFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateDSPFromCustomFilter(m_AudioCustomFilter);
}

void MonoBehaviour::SetByPassOnDSP(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    // May make the filter as a side effect, even when the request is to bypass it. When no DSP can
    // be had, the request is dropped and not remembered.
    if (FMOD::DSP* dsp = GetOrCreateDSP())
        audio->SetBypassOnDSP(dsp, bypass);
}
