// Test support for game objects: a fixture with every class registered and initialised, message
// IDs assigned and the dispatch table built (tests may register handlers first), a component
// class whose wanted messages and notifications the tests control and observe, and a component
// that logs its activation, deactivation and transform changes under its game object's name.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

// Class ID 10 is unused by the engine.
class ProbeComponent : public Korva::Component
{
public:
    enum { kTestClassID = 10 };
    typedef Korva::Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }

    ProbeComponent(MemLabelId label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

    int CalculateSupportedMessages() override { return (int)wantedMessages; }
    void SupportedMessagesDidChange(int mask) override { notifiedMasks.push_back((uint32_t)mask); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        awakeModes.push_back((int)mode);
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<ProbeComponent>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Korva::Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "ProbeComponent", (int)sizeof(ProbeComponent), &PRODUCE, false);
    }

    uint32_t wantedMessages = 0;
    std::vector<uint32_t> notifiedMasks;
    std::vector<int> awakeModes;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

class GameObjectFixture : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        Korva::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        RegisterHandlers();
        Korva::GameObject::InitializeMessageHandlers();
    }

    void TearDown() override
    {
        DestroyCreatedObjects();
        Object::CleanupAllClasses();
        ObjectRegistryFixture::TearDown();
    }

    // By the ID taken when it was made: an object a test destroyed is freed memory. Fixtures
    // whose managers must outlive the objects call it before they destroy the managers.
    void DestroyCreatedObjects()
    {
        for (const CreatedObject& created : m_Created)
            if (created.instanceID != 0 && Object::IDToPointerNoThreadCheck(created.instanceID) == created.object)
                DestroySingleObject(created.object);
        m_Created.clear();
    }

    void QueueExtraClasses() override
    {
        RegisterInitializeClassCallback(ProbeComponent::kTestClassID, &ProbeComponent::RegisterClass, nullptr, nullptr, nullptr);
    }

    // Tests that need handlers of their own register them here, before the table is built.
    virtual void RegisterHandlers() {}

    template<class T>
    T* Make(int classID)
    {
        Object* object = Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        m_Created.push_back(object);
        return static_cast<T*>(object);
    }
    Korva::GameObject* MakeGameObject(const char* name = "")
    {
        Korva::GameObject* gameObject = Make<Korva::GameObject>(kGameObjectClassID);
        gameObject->Reset();
        gameObject->SetName(name);
        return gameObject;
    }
    Korva::Component* AddNew(Korva::GameObject& gameObject, int classID)
    {
        Korva::Component* component = Make<Korva::Component>(classID);
        gameObject.AddComponentInternal(component);
        return component;
    }
    // Added to the Transform's game object through the one entry point a script's AddComponent
    // calls: the rule checks, the resets, the wake and the created-from-code wake.
    template<class T>
    T* AddAsScript(Transform& transform, int classID)
    {
        std::string error;
        Korva::Component* component = AddComponent(*transform.GetGameObjectPtr(), classID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        if (component != nullptr)
            m_Created.push_back(component);
        return static_cast<T*>(component);
    }
    // A new active game object given the component as a script adds it, after a component of
    // firstClassID (0 for none) added the same way. The add may bring required components
    // along: the game object goes with DestroyObjectHighLevel.
    Korva::Component* AddAsScriptToNewGameObject(const std::string& name, int classID, int firstClassID = 0)
    {
        Korva::GameObject& gameObject = *MakeTransform(name.c_str(), Vector3f(0.0f, 0.0f, 0.0f))->GetGameObjectPtr();
        std::string error;
        if (firstClassID != 0 && AddComponent(gameObject, firstClassID, nullptr, &error) == nullptr)
        {
            ADD_FAILURE() << error;
            return nullptr;
        }
        Korva::Component* component = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return component;
    }
    // Reset and added to the Transform's game object, woken as an added component.
    template<class T>
    T* AddReset(Transform& transform, int classID)
    {
        T* component = Make<T>(classID);
        component->Reset();
        transform.GetGameObjectPtr()->AddComponentInternal(component);
        return component;
    }
    // An active game object with a reset Transform under parent, moved to the world position.
    Transform* MakeTransform(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = static_cast<Transform*>(AddNew(*gameObject, kTransformClassID));
        transform->Reset();
        if (parent != nullptr)
            transform->SetParent(parent, 0);
        gameObject->Activate();
        transform->SetPosition(position);
        return transform;
    }

public:
    struct CreatedObject
    {
        CreatedObject(Object* made) : object(made), instanceID(made != nullptr ? made->GetInstanceID() : 0) {}
        Object* object;
        int instanceID;
    };

protected:
    std::vector<CreatedObject> m_Created;
};

// Class ID 16 is unused by the engine.
class ActivityRecorder : public Korva::Component
{
public:
    enum { kTestClassID = 16 };
    typedef Korva::Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }

    struct Change
    {
        std::string name;
        int mask;
        bool operator==(const Change&) const = default;
    };

    ActivityRecorder(MemLabelId label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

    // "name awake mode", "name deactivate operation" and "name changed mask", in call order.
    static std::vector<std::string> s_Lifecycle;
    // Every kTransformChanged that reached a recorder, in delivery order.
    static std::vector<Change> s_Changes;

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        s_Lifecycle.push_back(std::string(GetName()) + " awake " + std::to_string((int)mode));
    }
    void Deactivate(DeactivateOperation operation) override
    {
        s_Lifecycle.push_back(std::string(GetName()) + " deactivate " + std::to_string((int)operation));
        if (onDeactivate)
            onDeactivate();
    }

    static void OnTransformChanged(void* receiver, int, MessageData& data)
    {
        ActivityRecorder& recorder = Korva::MessageReceiver<ActivityRecorder>(receiver);
        s_Changes.push_back(Change{ recorder.GetName(), (int)data.data });
        char mask[16];
        std::snprintf(mask, sizeof(mask), "0x%x", (unsigned)data.data);
        s_Lifecycle.push_back(std::string(recorder.GetName()) + " changed " + mask);
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<ActivityRecorder>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Korva::Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "ActivityRecorder", (int)sizeof(ActivityRecorder), &PRODUCE, false);
    }

    // Runs inside Deactivate, after it is logged.
    void (*onDeactivate)() = nullptr;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

inline std::vector<std::string> ActivityRecorder::s_Lifecycle;
inline std::vector<ActivityRecorder::Change> ActivityRecorder::s_Changes;

// Game objects with a Transform and an ActivityRecorder each, built into hierarchies.
class ActivityFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        ActivityRecorder::s_Lifecycle.clear();
        ActivityRecorder::s_Changes.clear();
        GameObjectFixture::SetUp();
    }
    void TearDown() override
    {
        GameObjectFixture::TearDown();
        ActivityRecorder::s_Lifecycle.clear();
        ActivityRecorder::s_Changes.clear();
    }
    void QueueExtraClasses() override
    {
        GameObjectFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(ActivityRecorder::kTestClassID, &ActivityRecorder::RegisterClass, nullptr, nullptr, nullptr);
    }
    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ActivityRecorder::kTestClassID, kTransformChanged, &ActivityRecorder::OnTransformChanged, kMessageParamInt);
    }

    using GameObjectFixture::Make;

    // A game object with a reset Transform and a recorder, under parent without messages; its own
    // switch is off. Nothing is logged.
    Transform* Make(const char* name, Transform* parent = nullptr)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        gameObject->AddComponentInternal(Make<ActivityRecorder>(ActivityRecorder::kTestClassID));
        if (parent != nullptr)
        {
            EXPECT_TRUE(transform->SetParent(parent, Transform::kNoChangeMessages));
        }
        ActivityRecorder::s_Lifecycle.clear();
        ActivityRecorder::s_Changes.clear();
        return transform;
    }
    static Korva::GameObject& GameObjectOf(Transform* transform) { return *transform->GetGameObjectPtr(); }
    static ActivityRecorder& RecorderOf(Transform* transform) { return *GameObjectOf(transform).GetComponentT<ActivityRecorder>(); }
};
