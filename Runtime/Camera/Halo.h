// Halo (class ID 122): a glowing disc around its game object's position, kept as one entry of
// the scene's halo manager while the component is enabled on an active game object.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"

class Halo : public Behaviour
{
    REGISTER_DERIVED_CLASS(Halo, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Halo(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Follows the game object while registered.
    void TransformChanged();

    const ColorRGBA32& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    // 0 while not registered.
    int GetHandle() const { return m_Handle; }

private:
    void UpdateEntry();

    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle;
};

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", (TransferMetaFlags)2048);
    transfer.Transfer(m_Size, "m_Size", (TransferMetaFlags)2048);
}
