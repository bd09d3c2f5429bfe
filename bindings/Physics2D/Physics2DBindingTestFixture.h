// Test support for the 2D physics binding tests: the physics binding fixture's game objects and
// components, 2D settings in their slot for the test, and calls into the 2D physics test scripts
// ("Physics2DBindingScripts.dll").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bindings/Physics/PhysicsBindingTestFixture.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

inline MonoImage* Physics2DScriptsImage()
{
    return MonoTestEnvironment::TestImage("Physics2DBindingScripts.dll");
}

inline MonoClass* Physics2DScriptClass(const char* name)
{
    return MonoTestEnvironment::TestClass(Physics2DScriptsImage(), "Physics2DBindingScripts", name);
}

class Physics2DBindingFixture : public PhysicsBindingFixture
{
protected:
    void SetUp() override
    {
        PhysicsBindingFixture::SetUp();
        ASSERT_NE(Physics2DScriptsImage(), nullptr);
        ASSERT_NE(GetPhysics2DManager(), nullptr);
        m_Settings = static_cast<Physics2DSettings*>(CreateGameManager(kPhysics2DSettingsClassID));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
    }

    void TearDown() override
    {
        PhysicsBindingFixture::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        DestroySingleObject(m_Settings);
    }

    // A static method of the 2D physics test scripts; an exception that escapes fails the test.
    static std::string Call2D(const char* className, const char* method, std::vector<void*> arguments = {})
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallScriptCase(Physics2DScriptClass(className), className, method, std::move(arguments))));
    }

    Physics2DSettings* m_Settings = nullptr;
};
