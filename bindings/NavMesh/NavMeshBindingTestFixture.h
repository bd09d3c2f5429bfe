// Test support for the navigation binding tests: the layers manager in its slot, a level whose
// settings name an asset of a fixture set (binding the navigation manager), game objects with
// agents and links destroyed after the test, frames of the navigation slot on the binding
// environment's clock, and calls into the navigation test scripts ("NavMeshBindingScripts.dll").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bindings/BindingTestEnvironment.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

class NavMeshBindingFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GetNavMeshManagerPtr() == nullptr)
            InitializeNavMeshManager();
        m_Layers = static_cast<NavMeshLayers*>(CreateGameManager(kNavMeshLayersClassID));
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, m_Layers);
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }

    void TearDown() override
    {
        GetNavMeshManager().CleanupMeshDependencies();
        // The high-level destroy takes the components out of the manager with their game objects.
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        m_Made.clear();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Asset);
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, nullptr);
        DestroySingleObject(m_Layers);
        SetIsWorldPlaying(m_WasPlaying);
    }

    void BindLevel(const std::vector<uint8_t>& set)
    {
        m_Settings = static_cast<NavMeshSettings*>(CreateGameManager(kNavMeshSettingsClassID));
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_Settings);
        m_Asset = static_cast<NavMesh*>(Object::Produce(kNavMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Asset->Reset();
        m_Asset->SetData(set.data(), (uint32_t)set.size());
        m_Settings->SetNavMesh(m_Asset);
        m_Settings->AwakeFromLoad(kAwakeLoadedFromDisk);
        ASSERT_NE(GetNavMeshManager().GetCrowdSystem(), nullptr);
    }

    Transform& MakeObject(const char* name, const Vector3f& position)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        gameObject->Reset();
        gameObject->SetName(name);
        m_Made.push_back(gameObject);
        Transform& transform = *Add<Transform>(*gameObject, kTransformClassID);
        gameObject->Activate();
        transform.SetPosition(position);
        return transform;
    }

    // Reset and added to the game object; it goes with its game object.
    template<class T>
    T* Add(Korva::GameObject& gameObject, int classID)
    {
        T* component = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        component->Reset();
        gameObject.AddComponentInternal(component);
        return component;
    }

    template<class T>
    T* AddTo(Transform& transform, int classID) { return Add<T>(*transform.GetGameObjectPtr(), classID); }

    // Destroys a component now, keeping its script wrapper for the test.
    static void DestroyNow(Object* component) { DestroyObjectHighLevel(component); }

    static void Frames(int count, double seconds = 0.02)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            BindingTestEnvironment::Clock() += seconds;
            GetTimeManager().Update();
            gPlayerLoopCallbacks.NavMeshUpdate();
        }
    }

    static MonoObject* WrapperOf(Object* object) { return Scripting::ScriptingWrapperFor(object); }

    static std::string Call(const char* method, std::vector<void*> arguments = {})
    {
        static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("NavMeshBindingScripts.dll");
        MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "NavMeshBindingScripts", "NavMeshCases") : nullptr;
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallScriptCase(klass, "NavMeshCases", method, std::move(arguments))));
    }

    NavMeshLayers* m_Layers = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    NavMesh* m_Asset = nullptr;
    bool m_WasPlaying = false;
    std::vector<Object*> m_Made;
};
