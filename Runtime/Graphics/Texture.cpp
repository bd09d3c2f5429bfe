// The texture base: handle, sampler settings, the shader texture bindings that use the texture
// and the process-wide texture state.
#include "Runtime/Graphics/Texture.h"

#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/TexEnv.h"

// Keeps the state that textures share and links each one to its device handle and its shader
// bindings. A texture takes a handle at construction, and clean-up erases that handle from the
// map, gives it back and detaches the bindings. Setters that change a value go through the virtual
// ApplySettings, so a subclass with more than one handle can update them together. The
// process-wide settings work by walking textures: a new mip limit uploads them again, while a new
// anisotropy limit just applies their sampler settings again.
Texture::TextureIDMap Texture::s_TextureIDMap;

namespace
{
// The master texture limit: the number of top mip levels every upload skips.
int gTextureBaseLevel = 0;
int gAnisoSetting = Texture::kAnisoEnable;
int gAnisoMaxLevel = 16;
// Used as the lower limit in kAnisoForceEnable mode alone; the other modes start from 1.
int gForceAnisoMinLevel = 9;
const int kDefaultForceAnisoMinLevel = 9;
const int kDefaultAnisoMaxLevel = 16;
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_TextureID(CreateTextureHandle())
    , m_LightmapFormat(kTexUsageNone)
    , m_ColorSpace(kTexColorSpaceLinear)
    , m_UVScale(1.0f, 1.0f)
    , m_TexelSize(1.0f, 1.0f)
{
}

Texture::~Texture()
{
    // Virtual dispatch no longer reaches a subclass from a base destructor, so a subclass must run
    // its own clean-up in its own destructor. This call then covers whatever is left.
    Texture::MainThreadCleanup();
}

TextureID Texture::CreateTextureHandle()
{
    // The handle is only a number here, so it can be given out before the device exists; both
    // paths draw on one counter, which keeps early handles from clashing with later ones.
    if (IsGfxDevice())
        return GetUncheckedGfxDevice().CreateTextureID();
    // The same process-wide counter the devices hand out from.
    return (TextureID)(GfxDevice::ms_TextureIDGenerator.fetch_add(1) + 1);
}

void Texture::FreeTextureHandle(TextureID texture)
{
    if (texture != 0 && IsGfxDevice())
        GetUncheckedGfxDevice().FreeTextureID(texture);
}

bool Texture::MainThreadCleanup()
{
    // The zero handle marks a finished clean-up. A subclass destructor and this base may both get
    // here, and the second pass must not free the handle again.
    if (m_TextureID != 0)
    {
        UnregisterTextureID(m_TextureID);
        FreeTextureHandle(m_TextureID);
        m_TextureID = 0;
    }
    ClearTexEnvUsers();
    return true;
}

void Texture::AddTexEnvUser(Tintcraft::TexEnv* user)
{
    user->m_Texture = this;
    user->m_UserIndex = m_TexEnvUsers.size();
    m_TexEnvUsers.push_back(user);
}

// With users A, B, C, removing A at index 0 puts C into slot 0, sets C's index to 0 and shortens
// the list to B's slot. The user's own fields are cleared last, so the steps also hold when the
// user is itself the last entry.
void Texture::RemoveTexEnvUser(Tintcraft::TexEnv* user, size_t index)
{
    // A stale index, or one that now belongs to another binding, leaves the list untouched.
    if (index >= m_TexEnvUsers.size() || m_TexEnvUsers[index] != user)
        return;
    Tintcraft::TexEnv* last = m_TexEnvUsers.back();
    m_TexEnvUsers[index] = last;
    last->m_UserIndex = index;
    m_TexEnvUsers.pop_back();
    user->m_Texture = nullptr;
    user->m_UserIndex = 0;
}

void Texture::NotifyUVScaleChanged()
{
    for (Tintcraft::TexEnv* user : m_TexEnvUsers)
        user->TextureUVScaleChanged(m_UVScale.x, m_UVScale.y);
}

void Texture::NotifyMipBiasChanged()
{
    for (Tintcraft::TexEnv* user : m_TexEnvUsers)
        user->TextureMipBiasChanged(m_TextureSettings.m_MipBias);
}

void Texture::ClearTexEnvUsers()
{
    // The bindings outlive this list, so their back pointers must be cleared before it goes;
    // otherwise they would point at a destroyed texture.
    for (Tintcraft::TexEnv* user : m_TexEnvUsers)
    {
        user->m_Texture = nullptr;
        user->m_UserIndex = 0;
    }
    m_TexEnvUsers.clear_dealloc();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = kTexUsageNone;
    m_ColorSpace = kTexColorSpaceLinear;
}

bool Texture::ExtractImage(ImageReference*, int) const
{
    return false;
}

int Texture::GetSamplingColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : kTexColorSpaceLinear;
}

void Texture::ApplySettings()
{
    if (IsGfxDevice())
        m_TextureSettings.Apply(m_TextureID, GetDimension(), HasMipMap(), GetSamplingColorSpace());
    // Bindings hear of the mip bias even without a device, and after any setting change, not just
    // a change of bias.
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUsageMode(TextureUsageMode mode)
{
    if (m_LightmapFormat == (int)mode)
        return;
    m_LightmapFormat = (int)mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace space)
{
    if (m_ColorSpace == (int)space)
        return;
    m_ColorSpace = (int)space;
    // The stored space feeds GetSamplingColorSpace, so the sampler state has to be applied again.
    ApplySettings();
}

intptr_t Texture::GetNativeTextureID() const
{
    return IsGfxDevice() ? GetGfxDevice().GetNativeTextureID(m_TextureID) : 0;
}

void* Texture::GetNativeTexturePtr() const
{
    return IsGfxDevice() ? GetGfxDevice().GetNativeTexturePointer(m_TextureID) : nullptr;
}

Texture* Texture::FindTextureByID(TextureID texture)
{
    const TextureIDMap::const_iterator found = s_TextureIDMap.find(texture);
    return found != s_TextureIDMap.end() ? found->second : nullptr;
}

int Texture::GetMasterTextureLimit()
{
    return gTextureBaseLevel;
}

// Every texture, resolved by instance ID (which may read it from its file), unloaded and/or
// uploaded again.
static void ReloadTextures(bool sorted, bool unload, bool load, bool forceUnloadAll)
{
    // The walk holds instance IDs rather than pointers, so an object that no longer resolves to a
    // texture is skipped.
    dynamic_array<int, alignof(int)> instanceIDs(kMemTempAlloc);
    Object::FindAllDerivedObjects(kTextureClassID, &instanceIDs, sorted);
    for (int instanceID : instanceIDs)
    {
        Texture* texture = dynamic_instanceID_cast<Texture*>(instanceID);
        if (texture == nullptr)
            continue;
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
}

void Texture::SetMasterTextureLimit(int level, bool reloadAll)
{
    if (level == gTextureBaseLevel)
        return;
    // The new limit must be stored before the walk, because uploads read it through
    // GetMasterTextureLimit.
    gTextureBaseLevel = level;
    if (reloadAll)
    {
        // The unload is not forced, so a texture that refuses unforced unloading keeps its device
        // copy.
        ReloadTextures(false, true, true, false);
        ProceduralMaterial::ReloadAll(true, true);
    }
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    ReloadTextures(true, unload, load, forceUnloadAll);
    // Generated textures come back from their materials, not from their own data.
    ProceduralMaterial::ReloadAll(unload, load);
}

namespace
{
void ReloadAllTexturesOnResourceReload()
{
    Texture::ReloadAll(true, true, false);
}

RegisterGfxDeviceResetCallback s_TextureReloadOnResourceReload(kGfxReloadTextures, &ReloadAllTexturesOnResourceReload);
}

int Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

void Texture::SetAnisoLimit(int mode)
{
    ApplyAnisoLimit(mode, false);
}

// With the default limits, disabling gives the range 1 to 1, enabling 1 to 16 and forcing 9 to 16.
// The range is set before the walk so that the settings are applied under it.
void Texture::ApplyAnisoLimit(int mode, bool force)
{
    if (mode == gAnisoSetting && !force)
        return;
    gAnisoSetting = mode;
    int minimum = 1;
    int maximum = gAnisoMaxLevel;
    if (mode == kAnisoDisable)
        maximum = 1;
    else if (mode == kAnisoForceEnable)
        minimum = gForceAnisoMinLevel;
    TextureSettings::SetAnisoLimits(minimum, maximum);

    dynamic_array<Object*, alignof(Object*)> textures(kMemTempAlloc);
    Object::FindObjectsOfType(kTextureClassID, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

void Texture::SetGlobalAnisoLimits(int forcedMinimum, int maximum)
{
    if (forcedMinimum == -1)
        forcedMinimum = kDefaultForceAnisoMinLevel;
    if (maximum == -1)
        maximum = kDefaultAnisoMaxLevel;
    if (forcedMinimum == gForceAnisoMinLevel && maximum == gAnisoMaxLevel)
        return;
    gForceAnisoMinLevel = forcedMinimum;
    gAnisoMaxLevel = maximum;
    // The mode itself is unchanged here, so without the force flag ApplyAnisoLimit would return
    // early and the new limits would not take effect.
    ApplyAnisoLimit(gAnisoSetting, true);
}

IMPLEMENT_ABSTRACT_CLASS(Texture)
IMPLEMENT_OBJECT_SERIALIZE(Texture)

IMPLEMENT_REGISTER_CLASS(Texture, nullptr, nullptr, nullptr)
