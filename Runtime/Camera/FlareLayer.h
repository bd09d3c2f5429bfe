// FlareLayer (class ID 124): marks the camera of its game object as one that draws lens flares;
// while enabled, the flare manager keeps that camera's visibility of every source.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class Camera;

class FlareLayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(FlareLayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    FlareLayer(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The camera component of its own game object (exactly of the camera class), or null.
    Camera* GetOwnCamera() const;
};

template<class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
