// Sprite: the asset (class ID 213, derived from NamedObject) that makes a rectangle of a
// Texture2D drawable as a 2D object: the rect, the pivot, the pixels-to-units scale and the
// render data (a quad or a tight mesh traced from the texture's alpha), with its stored form.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Polygon2D.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture2D;

enum SpriteMeshType
{
    kSpriteMeshQuad = 0,
    kSpriteMeshTight = 1
};

class Sprite : public NamedObject
{
    REGISTER_DERIVED_CLASS(Sprite, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    // A loaded sprite draws its stored render data as it is.
    void AwakeFromLoad(AwakeFromLoadMode) override {}

    // Sets up a sprite made from code: rect in texture pixels, pivot in fractions of the rect
    // ((0, 0) bottom-left). A tight mesh is traced when asked for, the texture keeps its
    // pixels and the rect is at least 32 pixels each way; otherwise, or when the tight mesh
    // cannot be made (logged), the quad. False (logged), the sprite unchanged, without a
    // texture, with a pixels-to-units ratio that is not positive or with a rect that is not
    // inside the texture.
    bool Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned int extrude, SpriteMeshType meshType);

    // The pivot's position relative to the rect's centre, in pixels.
    static Vector2f PivotToOffset(const Rectf& rect, const Vector2f& pivot);
    // From the rect, also for a tight mesh: centre (offset - pivot offset), extents (w/2, h/2,
    // 0.1) in units.
    AABB GetBounds(const Vector2f& offset = Vector2f(0, 0)) const;

    // The flag asks for the atlas's data, which is the sprite's own.
    const SpriteRenderData& GetRenderData(bool) const { return m_RD; }
    const SpriteRenderData& GetRenderDataForPlayMode() const { return m_RD; }
    // Replaces the render data, for code that builds a mesh of its own.
    void SetRenderData(const SpriteRenderData& data);
    bool GetIsPacked() const { return m_RD.IsPacked(); }

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    unsigned int GetExtrude() const { return m_Extrude; }

    // The sprite's outlines in sprite space; a negative extrude stands for the sprite's own.
    void GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, Polygon2D::TPaths& outlines, int extrude);

    // A draw handed the render data to the device: it is not freed or changed before the
    // device has passed the fence.
    void SetRenderFence(uint32_t fence);
    void WaitOnRenderThreadUse();

    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }

private:
    // After reading: render data whose indices do not fit its vertices, or a scale that is
    // not positive, is refused (logged), leaving the sprite empty.
    void CheckReadRenderData();

    Rectf m_Rect;
    Vector2f m_Offset;
    SpriteRenderData m_RD;
    float m_PixelsToUnits;
    uint32_t m_Extrude;
    uint32_t m_RenderFence;
    bool m_RenderFencePending;
    IntermediateUsers m_IntermediateUsers;
};

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Rect);
    TRANSFER(m_Offset);
    TRANSFER(m_PixelsToUnits);
    TRANSFER(m_Extrude);
    TRANSFER(m_RD);
    transfer.Align();
    if (transfer.IsReading())
        CheckReadRenderData();
}
