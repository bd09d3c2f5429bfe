// Cubemap: the engine class with class ID 89, a Texture2D whose six images are the square faces
// of a cube (+X, -X, +Y, -Y, +Z, -Z), uploaded together as one cube device texture; it keeps the
// 2D textures its faces were made from and blends its seams on request.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
    REGISTER_DERIVED_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);

    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    void UploadTexture(bool dontUseSubImage) override;
    void RebuildMipMap() override;
    // Power-of-two square faces; the image count is always six.
    bool InitTexture(int width, int height, TextureFormat format, int flags = kMipmapMask, int imageCount = 6, intptr_t nativeTexture = 0) override;

    // Faces outside 0..5 are refused (logged); reading one gives null.
    void SetSourceTexture(int face, PPtr<Texture2D> texture);
    PPtr<Texture2D> GetSourceTexture(int face) const;

    // Blends the texels along the cube edges, fixupWidth texels deep, on every mip level.
    void FixupEdges(int fixupWidth);

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}
