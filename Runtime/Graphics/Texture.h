// Texture: the abstract base of every texture asset (class ID 27). It owns the device texture
// handle, the sampler settings, the usage mode and stored colour space, the texel size and UV
// scale, the shader texture bindings (TexEnv) that use it and hear of UV-scale and mip-bias
// changes, and the process-wide texture state: the handle-to-texture map, the master texture
// limit and the anisotropic filtering mode, with the walks that re-apply or re-upload textures.
#pragma once

#include <cstddef>
#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Vector2.h"

class ImageReference;
namespace Tintcraft
{
class TexEnv;
}

class Texture : public NamedObject
{
    REGISTER_DERIVED_CLASS(Texture, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum AnisoMode
    {
        kAnisoDisable = 0,
        kAnisoEnable = 1,
        kAnisoForceEnable = 2
    };

    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    // Releases the handle and forgets every binding that still points here.
    bool MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Subclasses that hold images answer these; the base is an empty texture.
    virtual TextureDimension GetDimension() const { return kTexDimNone; }
    virtual bool ExtractImage(ImageReference* image, int imageIndex = 0) const;
    virtual int GetStorageMemorySize() const { return 0; }
    virtual TextureID GetUnscaledTextureID() const { return m_TextureID; }
    virtual int GetDataWidth() const { return 0; }
    virtual int GetDataHeight() const { return 0; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return false; }
    virtual int CountMipmaps() const { return 1; }
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool) {}
    virtual void UploadToGfxDevice() {}

    TextureID GetTextureID() const { return m_TextureID; }
    TextureSettings& GetSettings() { return m_TextureSettings; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureUsageMode GetUsageMode() const { return (TextureUsageMode)m_LightmapFormat; }
    TextureColorSpace GetStoredColorSpace() const { return (TextureColorSpace)m_ColorSpace; }
    float GetTexelSizeX() const { return m_TexelSize.x; }
    float GetTexelSizeY() const { return m_TexelSize.y; }
    float GetUVScaleX() const { return m_UVScale.x; }
    float GetUVScaleY() const { return m_UVScale.y; }

    // An equal value changes nothing; another is stored and applied.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetUsageMode(TextureUsageMode mode);
    void SetStoredColorSpace(TextureColorSpace space);
    void SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace space) { m_ColorSpace = (int)space; }

    intptr_t GetNativeTextureID() const;
    void* GetNativeTexturePtr() const;

    // A binding's back reference becomes (this texture, its slot); removal moves the last user
    // into the freed slot, so both are constant time.
    void AddTexEnvUser(Tintcraft::TexEnv* user);
    void RemoveTexEnvUser(Tintcraft::TexEnv* user, size_t index);
    size_t GetTexEnvUserCount() const { return m_TexEnvUsers.size(); }
    void NotifyUVScaleChanged();
    void NotifyMipBiasChanged();

    static int GetMasterTextureLimit();
    static void SetMasterTextureLimit(int level, bool reloadAll = true);
    static int GetAnisoLimit();
    static void SetAnisoLimit(int mode);
    // -1 stands for the defaults, 9 and 16.
    static void SetGlobalAnisoLimits(int forcedMinimum, int maximum);
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);

    // Device handle to texture; a texture enters when it first uploads and leaves at clean-up.
    typedef std::map<TextureID, Texture*> TextureIDMap;
    static TextureIDMap s_TextureIDMap;
    static Texture* FindTextureByID(TextureID texture);

protected:
    // The sampling colour space: the stored one only while the project works in linear space.
    int GetSamplingColorSpace() const;
    // A new handle, also while no device exists (textures are read before the device is made).
    static TextureID CreateTextureHandle();
    static void FreeTextureHandle(TextureID texture);
    // The map entry stays when the handle is already there.
    void RegisterTextureID(TextureID texture) { s_TextureIDMap.emplace(texture, this); }
    static void UnregisterTextureID(TextureID texture) { s_TextureIDMap.erase(texture); }
    void ClearTexEnvUsers();

    TextureSettings m_TextureSettings;
    TextureID m_TextureID;
    int m_LightmapFormat;
    int m_ColorSpace;
    Vector2f m_UVScale;
    Vector2f m_TexelSize;
    dynamic_array<Tintcraft::TexEnv*> m_TexEnvUsers;

private:
    static void ApplyAnisoLimit(int mode, bool force);
};

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    // The sampler settings, usage mode and colour space are stored by the subclasses, at their
    // own places in the stored layout.
    Super::Transfer(transfer);
}
