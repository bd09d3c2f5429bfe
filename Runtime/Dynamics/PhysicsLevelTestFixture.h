// Levels of bodies, colliders and joints written with the data-file builder and loaded as the
// player loads a game: roots with their components, stored from a path ID on, and the one loaded
// object of a class.
#pragma once

#include <vector>

#include "Runtime/Misc/LevelLoadingTestFixture.h"

class PhysicsLevelFixture : public LoadingFixture
{
protected:
    template<class T>
    T* AddComponent(Korva::GameObject& gameObject, int classID)
    {
        T* component = static_cast<T*>(Produce(classID));
        component->Reset();
        Korva::GameObject::AddComponentInternal(gameObject, *component);
        return component;
    }

    Korva::GameObject* MakeRoot(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Produce(kGameObjectClassID));
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = AddComponent<Transform>(*gameObject, kTransformClassID);
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        return gameObject;
    }

    // Every component of the game objects stored from firstPathID on, in order, with the game
    // objects before their components.
    static void Store(DataFileBuilder& builder, int firstPathID, const std::vector<Korva::GameObject*>& gameObjects)
    {
        std::vector<Object*> objects;
        for (Korva::GameObject* gameObject : gameObjects)
        {
            objects.push_back(gameObject);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                objects.push_back(gameObject->GetComponentPtrAtIndex(i));
        }
        for (size_t i = 0; i < objects.size(); ++i)
            builder.MapInstanceID(objects[i]->GetInstanceID(), 0, firstPathID + (int)i);
        for (size_t i = 0; i < objects.size(); ++i)
            builder.AddObject(firstPathID + (int)i, *objects[i]);
    }
};

// The one object of the class there is, or null when there are none or several.
template<class T>
T* OnlyLoadedObject(int classID)
{
    dynamic_array<Object*, alignof(Object*)> found(kMemTempAlloc);
    Object::FindObjectsOfType(classID, &found, false);
    return found.size() == 1 ? static_cast<T*>(found[0]) : nullptr;
}
