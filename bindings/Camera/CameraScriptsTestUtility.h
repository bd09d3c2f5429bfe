// Test support for the camera, GL, light, light-probe and LOD binding tests: static calls into the
// "CameraBindingScripts" assembly (a script exception fails the test), the lines logged of one
// mode, and a fixture with a recording device whose scene objects go when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "bindings/BindingTestEnvironment.h"
#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "bindings/Graphics/GraphicsScriptsTestUtility.h"
#include "bindings/Graphics/TextureScriptsTestUtility.h"

namespace CameraScripts
{
inline MonoImage* Image()
{
    return MonoTestEnvironment::TestImage("CameraBindingScripts.dll");
}

inline MonoObject* Call(const char* className, const char* method, std::vector<void*> arguments = {})
{
    MonoClass* klass = MonoTestEnvironment::TestClass(Image(), "CameraBindingScripts", className);
    return CallScriptCase(klass, className, method, std::move(arguments));
}

inline std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(className, method, std::move(arguments))));
}

using GraphicsScripts::Wrap;

// The first lines of the entries logged with any of the mode bits, in order.
inline std::vector<std::string> LinesOf(const LogRecorder& log, int modes)
{
    std::vector<std::string> lines;
    for (const LogRecorder::Entry& entry : log.Entries())
        if ((entry.mode & modes) != 0)
            lines.push_back(entry.message.substr(0, entry.message.find('\n')));
    return lines;
}

// The wrapper of a component whose game object is then destroyed: the wrapper stays, its object
// is gone.
inline MonoObject* DestroyedWrapper(Korva::Component& component)
{
    MonoObject* wrapper = Wrap(&component);
    DestroyObjectHighLevel(component.GetGameObjectPtr(), true);
    return wrapper;
}

// Scene objects on a recording device over a 64 x 64 window; what the test makes goes with it.
class SceneScriptsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, Image());
        SetGfxDevice(&device);
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 64.0f, 64.0f));
        m_Made.emplace();
    }

    void TearDown() override
    {
        m_Made.reset();
        GetRenderManager().SetCurrentCamera(0);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        SetGfxDevice(nullptr);
    }

    // The component of the class on a game object of its own with a transform.
    template<class T>
    T& MakeComponent(const char* name, const char* className, bool active = true)
    {
        Korva::GameObject& gameObject = CreateGameObjectWithHideFlags(name, active, 0, "Transform", className, nullptr);
        return *static_cast<T*>(gameObject.QueryComponentImplementation(T::GetClassIDStatic()));
    }

    RecordingGfxDevice device;

private:
    Rectf m_SavedWindow;
    std::optional<TextureScripts::MadeObjectsGuard> m_Made;
};
}
