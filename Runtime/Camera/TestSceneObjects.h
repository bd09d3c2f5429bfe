// The objects a test scene makes, destroyed newest first when the scene ends, and the game object
// with a transform that most of them hang on.
#pragma once

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"

// The rotation by degrees about a unit axis.
inline Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.1415927f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
}

class TestSceneObjects
{
public:
    template<class T>
    T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }

    Korva::GameObject* MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
    {
        Korva::GameObject* gameObject = Make<Korva::GameObject>(kGameObjectClassID);
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        gameObject->AddComponentInternal(transform);
        return gameObject;
    }

    void DestroySceneObjects()
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
    }

protected:
    std::vector<Object*> m_Objects;
};
