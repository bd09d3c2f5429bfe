// Sprite: the engine class with class ID 213, derived from NamedObject; its declaration,
// stored form and factory, and the render data the drawing code reads.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Graphics/SpriteRenderData.h"

class Sprite : public NamedObject
{
    REGISTER_DERIVED_CLASS(Sprite, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Sprite(MemLabelId label, ObjectCreationMode mode);
    // Tells the per-frame renderers still drawing the sprite that it is gone.
    ~Sprite() override;

    // The vertices and indices the sprite draws with; the flag asks for the atlas's data.
    const SpriteRenderData& GetRenderData(bool) const { return m_RenderData; }
    // The sprite's mesh generation hands its vertices and indices here; the sprite keeps the pointers.
    void SetRenderData(const SpriteRenderData& data) { m_RenderData = data; }
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }

private:
    SpriteRenderData m_RenderData;
    IntermediateUsers m_IntermediateUsers;
};

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
