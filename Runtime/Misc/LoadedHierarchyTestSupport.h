// Test and benchmark support: hierarchies of game objects made as loading makes them, linked
// without awake or message, then woken together as a loaded file's objects are.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

namespace loadedhierarchytest
{
// count + 1 game objects with a Transform each, as a chain or as a root with count children;
// every own switch on. objects gets every game object and its transform, in that order.
inline Korva::GameObject* BuildUnawake(int count, bool chain, std::vector<Object*>& objects)
{
    Korva::GameObject* root = nullptr;
    Transform* parent = nullptr;
    for (int i = 0; i <= count; ++i)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        transform->Reset();
        Korva::GameObject::AddComponentInternal(*gameObject, *transform);
        if (parent != nullptr)
            parent->AppendChildInternal(*transform);
        if (root == nullptr)
            root = gameObject;
        if (chain || parent == nullptr)
            parent = transform;
        objects.push_back(gameObject);
        objects.push_back(transform);
    }
    root->MarkActiveRecursively(true);
    return root;
}

inline void WakeAsLoaded(const std::vector<Object*>& objects)
{
    AwakeFromLoadQueue queue { MemLabelId(kMemTempAllocId) };
    queue.Reserve(objects.size());
    for (Object* object : objects)
        queue.Add(*object);
    queue.PersistentManagerAwakeFromLoad(kAwakeLoadedFromDisk);
}
}
