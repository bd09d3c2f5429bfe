// A mixin for the fixtures of game object tests (GameObjectFixture or one derived from it) that
// make cameras the way a scene has them: a camera on a game object of its own with a Transform.
#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"

template<class Fixture>
class WithCameraObjects : public Fixture
{
protected:
    // A reset camera on a new game object with a reset Transform at the origin, looking along +z.
    Camera* MakeCameraObject(const char* name)
    {
        Korva::GameObject* gameObject = this->MakeGameObject(name);
        Transform* transform = this->template Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        Camera* camera = this->template Make<Camera>(kCameraClassID);
        camera->Reset();
        gameObject->AddComponentInternal(camera);
        return camera;
    }
};
