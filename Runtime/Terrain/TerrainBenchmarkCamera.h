// The camera the terrain benchmarks move over their terrains, made as a scene has it.
#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"

// A reset camera on a game object of its own with a reset Transform, the eye the benchmark moves.
// The renderers choose their level of detail for the render manager's 1024 x 768 window.
inline Camera* MakeTerrainBenchmarkCamera(Transform*& eye)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    gameObject->Reset();
    eye = AddResetComponentForTest<Transform>(*gameObject, kTransformClassID);
    Camera* camera = AddResetComponentForTest<Camera>(*gameObject, kCameraClassID);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1024.0f, 768.0f));
    return camera;
}
