// Test support for game objects: a fixture with every class registered and initialised, message
// IDs assigned and the dispatch table built (tests may register handlers first), and a component
// class whose wanted messages and notifications the tests control and observe.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"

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
        for (Object* object : m_Created)
            if (Object::IDToPointerNoThreadCheck(object->GetInstanceID()) == object)
                DestroySingleObject(object);
        m_Created.clear();
        Object::CleanupAllClasses();
        ObjectRegistryFixture::TearDown();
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

    std::vector<Object*> m_Created;
};
