// The internal calls of the script texture classes: the Texture base with the settings of all
// textures, Texture2D's creation, pixels, images, atlases and screen reads, Cubemap's faces,
// Texture3D's volume, and RenderTexture's set-up, surfaces, temporary pool and active target.
// Each checks that it runs on the main thread; a missing texture raises the empty null
// reference; pixel members of a texture that is not readable raise KorvaException naming it.
// Raising unwinds without destructors, so no function raises while it holds an engine array.
#include "bindings/Graphics/TextureBindings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Script values cross by pointer and as array elements with exactly these layouts.
static_assert(sizeof(ColorRGBAf) == 16 && std::is_trivially_copyable_v<ColorRGBAf>, "Color is four floats");
// Color32 arrays are read and written in place through ArrayElements. With padding, each element
// after the first would be taken from the wrong address.
static_assert(sizeof(ColorRGBA32) == 4 && std::is_trivially_copyable_v<ColorRGBA32>, "Color32 is four bytes");
// Needed by two members: PackTextures writes its rectangles straight into a script array, and
// ReadPixels reads its source rectangle through a pointer.
static_assert(sizeof(Rectf) == 16 && std::is_trivially_copyable_v<Rectf>, "Rect is four floats");
// A 4-byte ID, 4 bytes of padding and an 8-byte pointer. With 4-byte pointers the struct would be
// 8 bytes, so such a build stops here.
static_assert(sizeof(ScriptingRenderBuffer) == 16, "RenderBuffer is an instance ID and a pointer");

namespace
{
// A format string: it needs exactly one string argument, the texture's name, which ReadableTexture
// supplies.
const char kNotReadableMessage[] = "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.";
// Shared by the creation of Texture2D, Cubemap and Texture3D, whose parameters InitTexture can
// refuse. It is passed as an argument of "%s" and not as a format.
const char kInvalidParametersMessage[] = "Failed to create texture because of invalid parameters.";

// The way one of these is read decides what a missing texture means. * and -> raise the null
// reference; GetPtr gives null, for members where null has a meaning of its own, such as the
// screen for the active target, or where raising has to wait.
typedef ReadOnlyScriptingObjectOfType<Texture> ScriptTexture;
typedef ReadOnlyScriptingObjectOfType<Texture2D> ScriptTexture2D;
typedef ReadOnlyScriptingObjectOfType<Cubemap> ScriptCubemap;
typedef ReadOnlyScriptingObjectOfType<Texture3D> ScriptTexture3D;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> ScriptRenderTexture;

// ---- helpers -------------------------------------------------------------------------------

const CommonScriptingClasses& Classes()
{
    // Asked for at each use instead of being kept in a static, so no class pointer is held here if
    // the manager's set of classes is replaced.
    return GetMonoManager().GetCommonClasses();
}

// A new script array of count plain values; null for a count no array holds or when the
// runtime has no room for it.
MonoArray* NewValueArray(MonoClass* elementClass, int64_t count)
{
    // The test is made on the 64-bit count, before the cast to unsigned: -1 would otherwise ask
    // for an enormous array. Zero passes and gives an empty array.
    if (elementClass == nullptr || count < 0 || count > INT_MAX)
        return nullptr;
    // The allocation goes through InScriptRunningState because it enters the script runtime from
    // engine code. Callers must test for null before they fill the array.
    return InScriptRunningState([&] { return mono_array_new(mono_domain_get(), elementClass, (uintptr_t)count); });
}

// The address of the first element, without a copy: T must have the size of the script's element
// type, which the assertions at the top establish for the colour and rectangle types. The memory
// belongs to the script runtime, so the pointer is for use within the call only. An empty array
// has no element to read at that address.
template<class T>
T* ArrayElements(MonoArray* array)
{
    return array != nullptr ? reinterpret_cast<T*>(mono_array_addr_with_size(array, sizeof(T), 0)) : nullptr;
}

// The side of a mip level as scripts size their arrays: never below one pixel.
int LevelSide(int side, int level)
{
    // Level 0 and negative levels count as the full size.
    if (level <= 0)
        return std::max(side, 1);
    // For levels of 31 and more the shift is left out: any int side would be 1 by then, and a
    // shift by 32 or more is undefined. A side of 100 gives 25 at level 2, 3 at level 5, and 1 at
    // level 7, where the shift alone would give 0.
    return level >= 31 ? 1 : std::max(side >> level, 1);
}

// A float of a script rectangle as an int, truncated; values beyond the int range saturate.
int TruncateToInt(float value)
{
    // NaN fails both comparisons below, so without this test it would reach the cast, whose result
    // is undefined for it.
    if (std::isnan(value))
        return 0;
    // Both limits are powers of two and therefore exact as floats.
    if (value <= -2147483648.0f)
        return INT_MIN;
    // INT_MAX itself has no exact float, so the test is against 2147483648; the largest float
    // below that is 2147483520, which fits an int.
    if (value >= 2147483648.0f)
        return INT_MAX;
    // Rounds toward zero: 3.9 gives 3 and -3.9 gives -3.
    return (int)value;
}

// Resolves and checks in one step, for the members that read or write pixel data. Call it before
// creating anything that has a destructor, since both of its exceptions skip destructors.
template<class T>
T& ReadableTexture(const ReadOnlyScriptingObjectOfType<T>& self)
{
    // A missing texture raises here, before readability is looked at.
    T& texture = *self;
    // The raise does not return, so the reference below is only handed out for a readable texture.
    if (!texture.GetIsReadable())
        Scripting::RaiseMonoException(kNotReadableMessage, texture.GetName());
    return texture;
}

// A new texture with an instance ID, reset, under the base-object label; it stays the current
// allocation root until FinishCreation or AbandonCreation.
template<class T>
T* BeginCreation()
{
    // Pushes the texture as allocation root and leaves it pushed, so each texture started here
    // needs exactly one of the two ending functions. Null means that nothing was allocated.
    T* texture = KORVA_NEW_AS_ROOT_NO_POP(T, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    if (texture == nullptr)
        return nullptr;
    // The ID comes first, so that Reset and the later InitTexture work on an object that already
    // has one.
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    return texture;
}

// The successful end of a creation begun with BeginCreation. Everything that the awakening should
// take into account has to be set before this call.
template<class T, class Wrapper>
void FinishCreation(T* texture, const Wrapper& self)
{
    // The script object is tied to the texture before the texture awakes, so it already has its
    // script object then. The root is popped last, which lets allocations made while awaking still
    // count to the texture.
    self.SetCachedPtr(texture);
    texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    pop_allocation_root();
}

// A texture whose set-up failed is destroyed, so that nothing without a script object is left.
[[noreturn]] void AbandonCreation(Object* texture)
{
    // Null means that BeginCreation had no memory: there is no root to pop and nothing to destroy,
    // and only the exception remains. As this never returns, callers may go on to use the texture
    // directly after their test.
    if (texture != nullptr)
    {
        // The root is popped before the object is destroyed, so the destroyed texture is never the
        // current root.
        pop_allocation_root();
        DestroySingleObject(texture);
    }
    Scripting::RaiseMonoException("%s", kInvalidParametersMessage);
}

// A device texture that a script hands over is only wrapped when the device has a texture of
// that name: any other value would be bound as one at the next draw.
bool IsDeviceTexture(intptr_t nativeTexture, const char* member, const char* consequence)
{
    // The device is tested first because there may be none; in that case every handle is refused
    // and logged.
    if (IsGfxDevice() && GetGfxDevice().IsNativeTexture(nativeTexture))
        return true;
    // An error in the log rather than an exception: the caller goes on, and consequence tells the
    // script author what happens instead. The cast makes the argument fit %lld whatever the width
    // of intptr_t.
    ErrorString(Format("Texture2D.%s: %lld is not a texture of the graphics device; %s", member, (long long)nativeTexture, consequence));
    return false;
}

// Copies native bytes into a new script array and returns null rather than raising when there is
// no room. EncodeToPNG relies on that, as it still holds an engine array when it calls this.
MonoArray* NewByteArray(const uint8_t* bytes, size_t size)
{
    MonoArray* array = NewValueArray(mono_get_byte_class(), (int64_t)size);
    // With no bytes the copy is skipped, since the source pointer may then be null; the result is
    // an empty array, not null.
    if (array != nullptr && size > 0)
        memcpy(ArrayElements<uint8_t>(array), bytes, size);
    return array;
}

// A whole level as 8-bit colours into width x height colours: block formats decode their small
// levels to a whole block, which is cut to the level's own size.
void ReadLevelPixels32(const Texture2D& texture, int level, ColorRGBA32* colors, int width, int height)
{
    // Cannot overflow for the caller below: it has already created an array of this many elements,
    // and NewValueArray refuses more than INT_MAX.
    const int count = width * height;
    const int needed = texture.GetPixels32ColorCount(level);
    // The texture says how many colours it would write. If they fit, it decodes straight into the
    // script's array and no temporary memory is needed.
    if (needed <= count)
    {
        texture.GetPixels32(level, colors, count);
        return;
    }
    // An example with 4 x 4 blocks and a 2 x 2 level: 16 colours are needed but only 4 fit. The
    // rows are max(2, 4) = 4, so a decoded row is 16 / 4 = 4 colours wide.
    const int decodedRows = std::max(LevelSide(texture.GetDataHeight(), level), GetMinimumTextureMipSizeForFormat(texture.GetTextureFormat()));
    const int decodedWidth = needed / decodedRows;
    dynamic_array<ColorRGBA32> decoded(kMemTempAlloc);
    decoded.resize_uninitialized((size_t)needed);
    // If the read is refused, the colours are left untouched; in a new script array they are all
    // zero.
    if (!texture.GetPixels32(level, decoded.data(), needed))
        return;
    // The rows have different strides: the target advances by width, the source by decodedWidth.
    // For the 2 x 2 level, target rows 0 and 2 receive two colours each from source positions 0
    // and 4. The limits keep the copy inside both buffers, whichever is smaller.
    for (int y = 0; y < height && y < decodedRows; ++y)
        memcpy(colors + (size_t)y * width, decoded.data() + (size_t)y * decodedWidth, sizeof(ColorRGBA32) * std::min(width, decodedWidth));
}

// ---- Texture -------------------------------------------------------------------------------

int Texture_Get_Custom_PropMasterTextureLimit()
{
    SCRIPTINGAPI_THREAD_CHECK("get_masterTextureLimit");
    return Texture::GetMasterTextureLimit();
}

void Texture_Set_Custom_PropMasterTextureLimit(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_masterTextureLimit");
    // Static, like the anisotropic limits below: the call names no texture and the setting applies
    // to them all.
    Texture::SetMasterTextureLimit(value, true);
}

int Texture_Get_Custom_PropAnisotropicFiltering()
{
    SCRIPTINGAPI_THREAD_CHECK("get_anisotropicFiltering");
    // The script property anisotropicFiltering is the engine's aniso limit; it is separate from
    // the anisoLevel that each texture has in its own settings.
    return Texture::GetAnisoLimit();
}

void Texture_Set_Custom_PropAnisotropicFiltering(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_anisotropicFiltering");
    Texture::SetAnisoLimit(value);
}

void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax)
{
    SCRIPTINGAPI_THREAD_CHECK("SetGlobalAnisotropicFilteringLimits");
    Texture::SetGlobalAnisoLimits(forcedMin, globalMax);
}

int Texture_CUSTOM_Internal_GetWidth(ScriptTexture t)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetWidth");
    // The data size, the same one from which the whole-level reads below derive their arrays. A
    // script that multiplies width by height therefore gets the length of the level 0 array of
    // GetPixels32.
    return t->GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(ScriptTexture t)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetHeight");
    return t->GetDataHeight();
}

int Texture_Get_Custom_PropFilterMode(ScriptTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_filterMode");
    return self->GetSettings().m_FilterMode;
}

void Texture_Set_Custom_PropFilterMode(ScriptTexture self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_filterMode");
    // Getters read the settings struct, but changes go through the texture's setters and never
    // into the struct, so whatever a change requires stays with the texture. The same holds for
    // aniso level, wrap mode and mip bias.
    self->SetFilterMode(value);
}

int Texture_Get_Custom_PropAnisoLevel(ScriptTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_anisoLevel");
    return self->GetSettings().m_Aniso;
}

void Texture_Set_Custom_PropAnisoLevel(ScriptTexture self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_anisoLevel");
    self->SetAnisoLevel(value);
}

int Texture_Get_Custom_PropWrapMode(ScriptTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_wrapMode");
    return self->GetSettings().m_WrapMode;
}

void Texture_Set_Custom_PropWrapMode(ScriptTexture self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_wrapMode");
    self->SetWrapMode(value);
}

float Texture_Get_Custom_PropMipMapBias(ScriptTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mipMapBias");
    return self->GetSettings().m_MipBias;
}

void Texture_Set_Custom_PropMipMapBias(ScriptTexture self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mipMapBias");
    self->SetMipMapBias(value);
}

void Texture_CUSTOM_Internal_GetTexelSize(ScriptTexture t, Vector2f* output)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetTexelSize");
    // Resolved before output is touched, so a missing texture raises and leaves the caller's
    // vector as it was.
    const Texture& texture = *t;
    *output = Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY());
}

void* Texture_CUSTOM_GetNativeTexturePtr(ScriptTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetNativeTexturePtr");
    return self->GetNativeTexturePtr();
}

int Texture_CUSTOM_GetNativeTextureID(ScriptTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetNativeTextureID");
    // Narrowed to int, the type that the script member returns; GetNativeTexturePtr is the member
    // that gives a value as wide as a pointer.
    return (int)self->GetNativeTextureID();
}

// ---- Texture2D -----------------------------------------------------------------------------

int Texture2D_Get_Custom_PropMipmapCount(ScriptTexture2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mipmapCount");
    return self->CountDataMipmaps();
}

void Texture2D_CUSTOM_Internal_Create(ScriptingObjectOfType<Texture2D> self, int width, int height, int format, ScriptingBool mipmap, ScriptingBool linear, void* nativeTex)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Create");
    intptr_t nativeTexture = (intptr_t)nativeTex;
    // Zero means that the script wants an ordinary texture, so it is not tested and logs nothing.
    // A value that the device does not know is logged and replaced by zero, and creation goes on
    // with an ordinary texture instead of failing.
    if (nativeTexture != 0 && !IsDeviceTexture(nativeTexture, "CreateExternalTexture", "the texture gets pixels of its own"))
        nativeTexture = 0;
    Texture2D* texture = BeginCreation<Texture2D>();
    // The short circuit sends a failed allocation and refused parameters down the same path. The 1
    // is the number of images; a cubemap passes 6 here.
    if (texture == nullptr || !texture->InitTexture(width, height, (TextureFormat)format, mipmap ? Texture2D::kMipmapMask : 0, 1, nativeTexture))
        AbandonCreation(texture);
    // Set after InitTexture and before FinishCreation, so the texture already has its colour space
    // when it awakes.
    texture->SetStoredColorSpaceNoDirtyNoApply(linear ? kTexColorSpaceLinear : kTexColorSpaceSRGB);
    FinishCreation(texture, self);
}

void Texture2D_CUSTOM_UpdateExternalTexture(ScriptTexture2D self, void* nativeTex)
{
    SCRIPTINGAPI_THREAD_CHECK("UpdateExternalTexture");
    // Resolved first: a missing texture raises even when the handle is bad as well.
    Texture2D& texture = *self;
    // A positive answer also proves that a device exists, which the next call needs. A refused
    // handle is only logged.
    if (IsDeviceTexture((intptr_t)nativeTex, "UpdateExternalTexture", "the texture keeps its device texture"))
        GetGfxDevice().UpdateExternalTextureFromNative(texture.GetTextureID(), (intptr_t)nativeTex);
}

int Texture2D_Get_Custom_PropFormat(ScriptTexture2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_format");
    return (int)self->GetTextureFormat();
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(ScriptTexture2D self, int x, int y, const ColorRGBAf* color)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetPixel");
    // The 0 is the image index, the place where the Cubemap members pass their face; a 2D texture
    // has just the one image.
    ReadableTexture(self).SetPixel(0, x, y, *color);
}

ColorRGBAf Texture2D_CUSTOM_GetPixel(ScriptTexture2D self, int x, int y)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixel");
    return ReadableTexture(self).GetPixel(0, x, y);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ScriptTexture2D self, float u, float v)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixelBilinear");
    return ReadableTexture(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_SetPixels(ScriptTexture2D self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPixels");
    Texture2D& texture = ReadableTexture(self);
    // The number of colours goes along with the pointer, so the texture can compare it with the
    // block and the level; nothing is checked here. The last argument is the image index again.
    texture.SetPixels(x, y, blockWidth, blockHeight, mono_array_length_safe(colors), ArrayElements<ColorRGBAf>(colors), miplevel, 0);
}

void Texture2D_CUSTOM_SetPixels32(ScriptTexture2D self, MonoArray* colors, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPixels32");
    Texture2D& texture = ReadableTexture(self);
    texture.SetPixels32(miplevel, ArrayElements<ColorRGBA32>(colors), mono_array_length_safe(colors));
}

ScriptingBool Texture2D_CUSTOM_LoadImage(ScriptTexture2D self, MonoArray* data)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadImage");
    // Readability is not required, because the picture replaces the old contents and nothing of
    // them is read.
    Texture2D& texture = *self;
    const TextureFormat format = texture.GetTextureFormat();
    // The range test covers every format whose number lies from DXT1 to DXT5, so it depends on the
    // order of the enum. A texture in one of these formats is compressed again after loading; any
    // other is loaded uncompressed.
    const LoadImageCompression compression = format >= kTexFormatDXT1 && format <= kTexFormatDXT5 ? kLoadImageDXTCompressDithered : kLoadImageUncompressed;
    const int size = mono_array_length_safe(data);
    std::string failure;
    if (LoadMemoryBufferIntoTexture(texture, ArrayElements<uint8_t>(data), (size_t)size, compression, false, &failure))
        return 1;
    // The loader gives a reason only for some failures; without one, the data was not recognised
    // as a picture.
    if (failure.empty())
        failure = "neither a JPEG nor a PNG picture";
    // Logged, not raised: the string above is still alive, and an exception would skip its
    // destructor. The script learns of the failure from the 0 returned.
    ErrorStringObject(Format("LoadImage: the %d bytes given to texture '%s' are %s; it now holds the 8 x 8 error picture", size, texture.GetName(), failure.c_str()), &texture);
    return 0;
}

void Texture2D_CUSTOM_LoadRawTextureData(ScriptTexture2D self, MonoArray* data)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadRawTextureData");
    Texture2D& texture = ReadableTexture(self);
    const int imageSize = texture.GetCompleteImageSize();
    // The data must cover the complete image. More is accepted and the surplus ignored: if the
    // image needs 64 bytes, 63 raise and 100 have their first 64 copied.
    if (mono_array_length_safe(data) < imageSize)
        Scripting::RaiseMonoException("LoadRawTextureData: not enough data provided (will result in overread).");
    // A texture may be readable and still have no pixel data in memory; nothing is copied then.
    if (imageSize > 0 && texture.CheckHasPixelData())
        memcpy(texture.GetRawImageData(0), ArrayElements<uint8_t>(data), (size_t)imageSize);
}

MonoArray* Texture2D_CUSTOM_GetPixels(ScriptTexture2D self, int x, int y, int blockWidth, int blockHeight, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixels");
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in an int and pass for an empty block.
    // Counts outside the int range return null before the texture is looked at.
    const int64_t count = (int64_t)blockWidth * blockHeight;
    if (count > INT_MAX || count < INT_MIN)
        return nullptr;
    // Negative sides are refused by the read below; the array then holds no colours.
    MonoArray* colors = NewValueArray(Classes().color, std::max<int64_t>(count, 0));
    if (colors == nullptr)
        return nullptr;
    // The texture is resolved after the array was made, which is harmless here: the array belongs
    // to the script runtime and is collected if this raises. The block and the level are left for
    // the texture to check.
    ReadableTexture(self).GetPixels(x, y, blockWidth, blockHeight, miplevel, ArrayElements<ColorRGBAf>(colors), 0);
    return colors;
}

MonoArray* Texture2D_CUSTOM_GetPixels32(ScriptTexture2D self, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixels32");
    const Texture2D& texture = ReadableTexture(self);
    // The array has the size of the level itself, not that of the decoded blocks: level 3 of a 16
    // x 16 texture gives 2 x 2 = 4 colours, whatever the format.
    const int width = LevelSide(texture.GetDataWidth(), miplevel);
    const int height = LevelSide(texture.GetDataHeight(), miplevel);
    MonoArray* colors = NewValueArray(Classes().color32, (int64_t)width * height);
    if (colors != nullptr)
        ReadLevelPixels32(texture, miplevel, ArrayElements<ColorRGBA32>(colors), width, height);
    return colors;
}

void Texture2D_CUSTOM_Apply(ScriptTexture2D self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    SCRIPTINGAPI_THREAD_CHECK("Apply");
    ReadableTexture(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

ScriptingBool Texture2D_CUSTOM_Resize(ScriptTexture2D self, int width, int height, int format, ScriptingBool hasMipMap)
{
    SCRIPTINGAPI_THREAD_CHECK("Resize");
    // Format and mipmaps come from the script. Unlike Internal_ResizeWH, this member also accepts
    // a texture that is not readable.
    return self->ResizeWithFormat(width, height, (TextureFormat)format, hasMipMap ? Texture2D::kMipmapMask : 0) ? 1 : 0;
}

ScriptingBool Texture2D_CUSTOM_Internal_ResizeWH(ScriptTexture2D self, int width, int height)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ResizeWH");
    Texture2D& texture = ReadableTexture(self);
    // Keeps what the script did not name: the present format, and mipmaps if the texture has them.
    // A refused size comes back as 0 and raises nothing here.
    return texture.ResizeWithFormat(width, height, texture.GetTextureFormat(), texture.HasMipMap() ? Texture2D::kMipmapMask : 0) ? 1 : 0;
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(ScriptTexture2D self, ScriptingBool highQuality)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Compress");
    self->Compress(highQuality != 0);
}

MonoArray* Texture2D_CUSTOM_PackTextures(ScriptTexture2D self, MonoArray* textures, int padding, int maximumAtlasSize, ScriptingBool makeNoLongerReadable)
{
    SCRIPTINGAPI_THREAD_CHECK("PackTextures");
    const int count = mono_array_length_safe(textures);
    // These outlive the block below, whose only purpose is to end the life of the sources array
    // before anything can raise.
    MonoArray* rects = nullptr;
    Texture2D* atlas = nullptr;
    bool packed = false;
    {
        dynamic_array<Texture2D*> sources(kMemTempAlloc);
        sources.resize_initialized((size_t)count, nullptr);
        for (int i = 0; i < count; ++i)
        {
            // GetPtr gives null for an empty or destroyed element instead of raising while the
            // array is held.
            Texture2D* source = ScriptTexture2D(GetScriptingArrayObjectElementNoRefImpl(textures, i)).GetPtr();
            if (source != nullptr && !source->GetIsReadable())
            {
                ErrorStringObject("Texture atlas needs textures to have Readable flag set!", source);
                // An unreadable source is logged and keeps its place as null. Dropping it would
                // shift the rest, and rectangle i would no longer belong to texture i.
                source = nullptr;
            }
            sources[i] = source;
        }
        rects = NewValueArray(Classes().rect, count);
        // Not dereferenced here, for the same reason: a missing atlas is only noted now and raised
        // after the block.
        atlas = self.GetPtr();
        // Without an atlas or without room for the rectangles the packing is skipped and packed
        // stays false.
        if (atlas != nullptr && rects != nullptr)
            packed = PackTextureAtlasSimple(atlas, maximumAtlasSize, count, sources.data(), ArrayElements<Rectf>(rects), padding, true, makeNoLongerReadable != 0);
    }
    // The array has been freed by now, so raising is allowed.
    if (atlas == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
    // On failure the script gets null and not an array of unfilled rectangles.
    return packed ? rects : nullptr;
}

void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptTexture2D self, const Rectf* source, int destX, int destY, ScriptingBool recalculateMipMaps)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ReadPixels");
    Texture2D& texture = ReadableTexture(self);
    // A static switch for the whole process, not a property of this texture; the check comes after
    // the one for readability, so an unreadable texture is reported first.
    if (!Texture2D::s_ScreenReadAllowed)
        Scripting::RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture without proper crossdomain.xml authorization");
    // Taken from the device's present projection state at the time of the call; without a device
    // the read counts as not flipped.
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // Position and size are truncated separately, so the far edge can fall short: x 10.7 with
    // width 5.6 reads 5 columns from 10 and ends at 15, although the sum is 16.3.
    texture.ReadPixels(0, TruncateToInt(source->x), TruncateToInt(source->y), TruncateToInt(source->width), TruncateToInt(source->height), destX, destY, flipped, recalculateMipMaps != 0);
}

MonoArray* Texture2D_CUSTOM_EncodeToPNG(ScriptTexture2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("EncodeToPNG");
    Texture2D& texture = ReadableTexture(self);
    // From here to the end nothing may raise, which is why a failed encoding and a failed
    // allocation both return null. The readability check has already been made above.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!texture.EncodeToPNG(bytes))
        return nullptr;
    return NewByteArray(bytes.data(), bytes.size());
}

// ---- Cubemap -------------------------------------------------------------------------------

void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(ScriptCubemap self, int face, int x, int y, const ColorRGBAf* color)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetPixel");
    // The face takes the place of the image index and is passed on unchecked.
    ReadableTexture(self).SetPixel(face, x, y, *color);
}

ColorRGBAf Cubemap_CUSTOM_GetPixel(ScriptCubemap self, int face, int x, int y)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixel");
    return ReadableTexture(self).GetPixel(face, x, y);
}

MonoArray* Cubemap_CUSTOM_GetPixels(ScriptCubemap self, int face, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixels");
    const Cubemap& cubemap = ReadableTexture(self);
    // Faces are square, so the width alone gives the side: level 2 of a cubemap with 64-pixel
    // faces has a side of 16 and 256 colours.
    const int size = LevelSide(cubemap.GetDataWidth(), miplevel);
    MonoArray* colors = NewValueArray(Classes().color, (int64_t)size * size);
    if (colors != nullptr)
        cubemap.GetPixels(0, 0, size, size, miplevel, ArrayElements<ColorRGBAf>(colors), face);
    return colors;
}

void Cubemap_CUSTOM_SetPixels(ScriptCubemap self, MonoArray* colors, int face, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPixels");
    Cubemap& cubemap = ReadableTexture(self);
    const int size = LevelSide(cubemap.GetDataWidth(), miplevel);
    // Always a whole face. Mind the order: the script passes face before level, the engine takes
    // level before face, and as both are ints the compiler would not notice a swap.
    cubemap.SetPixels(0, 0, size, size, mono_array_length_safe(colors), ArrayElements<ColorRGBAf>(colors), miplevel, face);
}

void Cubemap_CUSTOM_Apply(ScriptCubemap self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    SCRIPTINGAPI_THREAD_CHECK("Apply");
    Cubemap& cubemap = ReadableTexture(self);
    // The flags change before the update, so the update already sees an unreadable texture. From
    // then on the pixel members, and Apply itself, raise for this cubemap.
    if (makeNoLongerReadable)
    {
        cubemap.SetIsReadable(false);
        cubemap.SetIsUnreloadable(true);
    }
    // The two are alternatives: exactly one update runs in each Apply, also when the texture has
    // just been made unreadable.
    if (updateMipmaps)
        cubemap.UpdateImageData();
    else
        cubemap.UpdateImageDataDontTouchMipmap();
}

int Cubemap_Get_Custom_PropFormat(ScriptCubemap self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_format");
    return (int)self->GetTextureFormat();
}

void Cubemap_CUSTOM_Internal_Create(ScriptingObjectOfType<Cubemap> self, int size, int format, ScriptingBool mipmap)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Create");
    Cubemap* cubemap = BeginCreation<Cubemap>();
    // One size serves as both width and height, and the 6 images are the faces. Refused parameters
    // destroy the new cubemap and raise.
    if (cubemap == nullptr || !cubemap->InitTexture(size, size, (TextureFormat)format, mipmap ? Texture2D::kMipmapMask : 0, 6))
        AbandonCreation(cubemap);
    FinishCreation(cubemap, self);
}

void Cubemap_CUSTOM_SmoothEdges(ScriptCubemap self, int smoothRegionWidthInPixels)
{
    SCRIPTINGAPI_THREAD_CHECK("SmoothEdges");
    self->FixupEdges(smoothRegionWidthInPixels);
}

// ---- Texture3D -----------------------------------------------------------------------------

int Texture3D_Get_Custom_PropDepth(ScriptTexture3D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_depth");
    return self->GetDepth();
}

MonoArray* Texture3D_CUSTOM_GetPixels(ScriptTexture3D self, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPixels");
    const Texture3D& texture = *self;
    // Depth shrinks with the level as the other sides do, each down to 1: for 16 x 8 x 4, level 3
    // is 2 x 1 x 1, so 2 colours. The cast on the first factor makes the whole product 64-bit, and
    // NewValueArray then refuses a count that is too large.
    const int64_t count = (int64_t)LevelSide(texture.GetDataWidth(), miplevel) * LevelSide(texture.GetDataHeight(), miplevel) * LevelSide(texture.GetDepth(), miplevel);
    MonoArray* colors = NewValueArray(Classes().color, count);
    if (colors != nullptr)
        texture.GetPixels(ArrayElements<ColorRGBAf>(colors), miplevel);
    return colors;
}

void Texture3D_CUSTOM_SetPixels(ScriptTexture3D self, MonoArray* colors, int miplevel)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPixels");
    const int count = mono_array_length_safe(colors);
    const ColorRGBAf* values = ArrayElements<ColorRGBAf>(colors);
    self->SetPixels(count, values, miplevel);
}

void Texture3D_CUSTOM_Apply(ScriptTexture3D self, ScriptingBool updateMipmaps)
{
    SCRIPTINGAPI_THREAD_CHECK("Apply");
    self->UpdateImageData(updateMipmaps != 0);
}

int Texture3D_Get_Custom_PropFormat(ScriptTexture3D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_format");
    return (int)self->GetTextureFormat();
}

void Texture3D_CUSTOM_Internal_Create(ScriptingObjectOfType<Texture3D> self, int width, int height, int depth, int format, ScriptingBool mipmap)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Create");
    Texture3D* texture = BeginCreation<Texture3D>();
    // The volume's InitTexture takes a bool for the mipmaps, where the 2D and cube versions take a
    // mask.
    if (texture == nullptr || !texture->InitTexture(width, height, depth, (TextureFormat)format, mipmap != 0))
        AbandonCreation(texture);
    FinishCreation(texture, self);
}

// ---- RenderTexture -------------------------------------------------------------------------

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(ScriptingObjectOfType<RenderTexture> rt)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_CreateRenderTexture");
    RenderTexture* texture = BeginCreation<RenderTexture>();
    // Has its own message, because the script gives no parameters that could be wrong. Without a
    // texture there is no root to pop, so raising directly is enough.
    if (texture == nullptr)
        Scripting::RaiseMonoException("Failed to create a render texture: out of memory.");
    // Set before the texture awakes. Size, format and depth are not known yet; the script gives
    // them through the setters below, and the surfaces are made later, by Create or by the first
    // request for a buffer.
    texture->SetCreatedFromScript(true);
    FinishCreation(texture, rt);
}

ScriptingObjectPtr RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBuffer, int format, int readWrite, int antiAliasing)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTemporary");
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    // The script's depth is in bits and is rounded up to a format that exists, with 24 as the
    // ceiling: 0 and less give none, 1 to 16 give 16, and anything above, 32 included, gives 24.
    const DepthBufferFormat depthFormat = depthBuffer <= 0 ? kDepthFormatNone : depthBuffer <= 16 ? kDepthFormat16 : kDepthFormat24;
    // The texture comes from the pool and is meant to go back through ReleaseTemporary. Format,
    // read-write mode and antialiasing are cast or passed on without a check.
    RenderTexture* texture = pool->GetTempBuffer(width, height, depthFormat, (RenderTextureFormat)format, kTempBufferFromScript,
        (RenderTextureReadWrite)readWrite, antiAliasing);
    return Scripting::ScriptingWrapperFor(texture);
}

// Null and destroyed textures are ignored; the pool logs one that it did not hand out.
void RenderTexture_CUSTOM_ReleaseTemporary(ScriptRenderTexture temp)
{
    SCRIPTINGAPI_THREAD_CHECK("ReleaseTemporary");
    // Without a pool there is nothing to give back to, and the call does nothing.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(temp.GetPtr());
}

int RenderTexture_CUSTOM_Internal_GetWidth(ScriptRenderTexture rt)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetWidth");
    return rt->GetWidth();
}

void RenderTexture_CUSTOM_Internal_SetWidth(ScriptRenderTexture rt, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetWidth");
    rt->SetWidth(value);
}

int RenderTexture_CUSTOM_Internal_GetHeight(ScriptRenderTexture rt)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetHeight");
    return rt->GetHeight();
}

void RenderTexture_CUSTOM_Internal_SetHeight(ScriptRenderTexture rt, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetHeight");
    rt->SetHeight(value);
}

void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(ScriptRenderTexture rt, ScriptingBool sRGB)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetSRGBReadWrite");
    rt->SetSRGBReadWrite(sRGB != 0);
}

int RenderTexture_Get_Custom_PropDepth(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_depth");
    // Reports the format in bits, so the value need not be the one that was set: after 8 it reads
    // 16, after 32 it reads 24. Any other format, none included, reads 0.
    switch (self->GetDepthFormat())
    {
        case kDepthFormat16: return 16;
        case kDepthFormat24: return 24;
        default: return 0;
    }
}

void RenderTexture_Set_Custom_PropDepth(ScriptRenderTexture self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_depth");
    // The same thresholds as in GetTemporary; a change to one belongs in the other too.
    self->SetDepthFormat(value <= 0 ? kDepthFormatNone : value <= 16 ? kDepthFormat16 : kDepthFormat24);
}

// Each side with at most one bit set: 0 counts as a power of two.
ScriptingBool RenderTexture_Get_Custom_PropIsPowerOfTwo(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPowerOfTwo");
    const RenderTexture& texture = *self;
    // Unsigned, so that 0 - 1 wraps to all ones instead of going negative.
    const unsigned width = (unsigned)texture.GetWidth();
    const unsigned height = (unsigned)texture.GetHeight();
    // Subtracting 1 clears the lowest set bit and sets those below it, so the AND is 0 only if no
    // other bit was set: 256 & 255 is 0, but 100 & 99 is 96.
    return (width & (width - 1)) == 0 && (height & (height - 1)) == 0 ? 1 : 0;
}

// Has no effect beyond the thread check: the answer of the getter follows from the size alone. It
// exists so that the script property's setter has a function to bind to, and it does not even
// resolve the texture.
void RenderTexture_Set_Custom_PropIsPowerOfTwo(ScriptRenderTexture, ScriptingBool)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isPowerOfTwo");
}

ScriptingBool RenderTexture_Get_Custom_PropSRGB(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sRGB");
    // The property has no setter in the table; scripts change this value through
    // Internal_SetSRGBReadWrite.
    return self->GetSRGBReadWrite() ? 1 : 0;
}

int RenderTexture_Get_Custom_PropFormat(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_format");
    return (int)self->GetColorFormat();
}

void RenderTexture_Set_Custom_PropFormat(ScriptRenderTexture self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_format");
    self->SetColorFormat((RenderTextureFormat)value);
}

ScriptingBool RenderTexture_Get_Custom_PropUseMipMap(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useMipMap");
    return self->GetMipMap() ? 1 : 0;
}

void RenderTexture_Set_Custom_PropUseMipMap(ScriptRenderTexture self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useMipMap");
    self->SetMipMap(value != 0);
}

ScriptingBool RenderTexture_Get_Custom_PropGenerateMips(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_generateMips");
    return self->GetGenerateMips() ? 1 : 0;
}

void RenderTexture_Set_Custom_PropGenerateMips(ScriptRenderTexture self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_generateMips");
    self->SetGenerateMips(value != 0);
}

ScriptingBool RenderTexture_Get_Custom_PropIsCubemap(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isCubemap");
    // Cubemap and volume are two views of the single dimension field, so at most one of the two
    // properties is true.
    return self->GetDimension() == kTexDimCUBE ? 1 : 0;
}

void RenderTexture_Set_Custom_PropIsCubemap(ScriptRenderTexture self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isCubemap");
    // False means 2D and not "as before": clearing isCubemap on a volume texture makes it a flat
    // one.
    self->SetDimension(value ? kTexDimCUBE : kTexDim2D);
}

ScriptingBool RenderTexture_Get_Custom_PropIsVolume(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isVolume");
    return self->GetDimension() == kTexDim3D ? 1 : 0;
}

void RenderTexture_Set_Custom_PropIsVolume(ScriptRenderTexture self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isVolume");
    // The last write wins: isCubemap = true followed by isVolume = true leaves a volume, and
    // isCubemap then reads false.
    self->SetDimension(value ? kTexDim3D : kTexDim2D);
}

int RenderTexture_Get_Custom_PropVolumeDepth(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_volumeDepth");
    return self->GetVolumeDepth();
}

void RenderTexture_Set_Custom_PropVolumeDepth(ScriptRenderTexture self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_volumeDepth");
    self->SetVolumeDepth(value);
}

int RenderTexture_Get_Custom_PropAntiAliasing(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_antiAliasing");
    return self->GetAntiAliasing();
}

void RenderTexture_Set_Custom_PropAntiAliasing(ScriptRenderTexture self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_antiAliasing");
    self->SetAntiAliasing(value);
}

ScriptingBool RenderTexture_Get_Custom_PropEnableRandomWrite(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_enableRandomWrite");
    return self->GetEnableRandomWrite() ? 1 : 0;
}

void RenderTexture_Set_Custom_PropEnableRandomWrite(ScriptRenderTexture self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enableRandomWrite");
    self->SetEnableRandomWrite(value != 0);
}

ScriptingBool RenderTexture_CUSTOM_INTERNAL_CALL_Create(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Create");
    // A failed creation is reported to the script only as 0; nothing is raised here.
    return self->Create() ? 1 : 0;
}

void RenderTexture_CUSTOM_INTERNAL_CALL_Release(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Release");
    self->Release();
}

ScriptingBool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_IsCreated");
    return self->IsCreated() ? 1 : 0;
}

void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DiscardContents");
    self->DiscardContents();
}

void RenderTexture_CUSTOM_DiscardContents(ScriptRenderTexture self, ScriptingBool discardColor, ScriptingBool discardDepth)
{
    SCRIPTINGAPI_THREAD_CHECK("DiscardContents");
    self->DiscardContents(discardColor != 0, discardDepth != 0);
}

void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(ScriptRenderTexture self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_MarkRestoreExpected");
    self->MarkRestoreExpected();
}

// A missing texture gives the empty buffer; one without surfaces gets them first.
void FillRenderBuffer(ScriptRenderTexture self, bool color, ScriptingRenderBuffer* buffer)
{
    RenderTexture* texture = self.GetPtr();
    if (texture == nullptr)
    {
        *buffer = ScriptingRenderBuffer { 0, nullptr };
        return;
    }
    // The handles below belong to the surfaces, so these must be created first. Asking for a
    // buffer can therefore allocate device memory.
    if (!texture->IsCreated())
        texture->Create();
    // The buffer holds the ID and a bare surface pointer. Neither keeps the texture or its
    // surfaces alive.
    buffer->renderTextureInstanceID = texture->GetInstanceID();
    buffer->surface = color ? texture->GetColorSurfaceHandle().object : texture->GetDepthSurfaceHandle().object;
}

// The 16-byte result is written into storage of the caller. Colour and depth share one helper, so
// both treat a missing or not yet created texture alike.
void RenderTexture_CUSTOM_GetColorBuffer(ScriptRenderTexture self, ScriptingRenderBuffer* res)
{
    SCRIPTINGAPI_THREAD_CHECK("GetColorBuffer");
    FillRenderBuffer(self, true, res);
}

void RenderTexture_CUSTOM_GetDepthBuffer(ScriptRenderTexture self, ScriptingRenderBuffer* res)
{
    SCRIPTINGAPI_THREAD_CHECK("GetDepthBuffer");
    FillRenderBuffer(self, false, res);
}

void RenderTexture_CUSTOM_SetGlobalShaderProperty(ScriptRenderTexture self, ICallString propertyName)
{
    SCRIPTINGAPI_THREAD_CHECK("SetGlobalShaderProperty");
    Tintcraft::FastPropertyName name;
    // The script string is turned into a property index, and only the index is stored in the name;
    // the texture is resolved after that, in the next statement.
    name.index = ScriptingStringToProperty(propertyName);
    self->SetGlobalProperty(name);
}

ScriptingObjectPtr RenderTexture_Get_Custom_PropActive()
{
    SCRIPTINGAPI_THREAD_CHECK("get_active");
    return Scripting::ScriptingWrapperFor(RenderTexture::GetActive());
}

// A null or destroyed texture selects the screen.
void RenderTexture_Set_Custom_PropActive(ScriptRenderTexture value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_active");
    // Without a device the request is dropped silently, and the texture is not looked at.
    if (!IsGfxDevice())
        return;
    RenderTexture* texture = value.GetPtr();
    // GetPtr and not a dereference above, because null is a valid target here.
    RenderTexture::SetActive(texture, 0, kCubeFaceUnknown, 0);
    // Has to follow the switch, so that sRGB writing is chosen for the target just selected; it is
    // called for the screen as well, or the previous texture's setting would stay in force.
    RenderTexture::FindAndSetSRGBWrite(texture);
}

ScriptingBool RenderTexture_Get_Custom_PropEnabled()
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return RenderTexture::IsEnabled() ? 1 : 0;
}

void RenderTexture_Set_Custom_PropEnabled(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    RenderTexture::SetEnabled(value != 0);
}

void RenderTexture_CUSTOM_Internal_GetTexelOffset(ScriptRenderTexture tex, Vector2f* output)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetTexelOffset");
    // Without a device, or with one that needs no half-texel shift, the offset is zero. The
    // texture is not resolved on this path, so a missing one raises only where the offset is
    // really computed.
    if (!IsGfxDevice() || !GetGfxDevice().UsesHalfTexelOffset())
    {
        *output = Vector2f(0.0f, 0.0f);
        return;
    }
    // Half a texel in each direction: a texel size of 1/256 gives an offset of 1/512.
    const RenderTexture& texture = *tex;
    *output = Vector2f(texture.GetTexelSizeX() * 0.5f, texture.GetTexelSizeY() * 0.5f);
}

ScriptingBool RenderTexture_CUSTOM_SupportsStencil(ScriptRenderTexture rt)
{
    SCRIPTINGAPI_THREAD_CHECK("SupportsStencil");
    // The conditional applies to the whole && expression. A missing texture does not raise here;
    // it is passed on as null, and only when there is a device.
    return IsGfxDevice() && RenderTextureSupportsStencil(rt.GetPtr()) ? 1 : 0;
}

// Bound by position to s_TextureBindings_IcallFuncs. The class in each name matters: get_format
// occurs for four classes and Internal_Create for three, each with its own function.
const char* const s_TextureBindings_IcallNames[] = {
    "KorvaEngine.Texture::get_masterTextureLimit",
    "KorvaEngine.Texture::set_masterTextureLimit",
    "KorvaEngine.Texture::get_anisotropicFiltering",
    "KorvaEngine.Texture::set_anisotropicFiltering",
    "KorvaEngine.Texture::SetGlobalAnisotropicFilteringLimits",
    "KorvaEngine.Texture::Internal_GetWidth",
    "KorvaEngine.Texture::Internal_GetHeight",
    "KorvaEngine.Texture::get_filterMode",
    "KorvaEngine.Texture::set_filterMode",
    "KorvaEngine.Texture::get_anisoLevel",
    "KorvaEngine.Texture::set_anisoLevel",
    "KorvaEngine.Texture::get_wrapMode",
    "KorvaEngine.Texture::set_wrapMode",
    "KorvaEngine.Texture::get_mipMapBias",
    "KorvaEngine.Texture::set_mipMapBias",
    "KorvaEngine.Texture::Internal_GetTexelSize",
    "KorvaEngine.Texture::GetNativeTexturePtr",
    "KorvaEngine.Texture::GetNativeTextureID",
    "KorvaEngine.Texture2D::get_mipmapCount",
    "KorvaEngine.Texture2D::Internal_Create",
    "KorvaEngine.Texture2D::UpdateExternalTexture",
    "KorvaEngine.Texture2D::get_format",
    "KorvaEngine.Texture2D::INTERNAL_CALL_SetPixel",
    "KorvaEngine.Texture2D::GetPixel",
    "KorvaEngine.Texture2D::GetPixelBilinear",
    "KorvaEngine.Texture2D::SetPixels",
    "KorvaEngine.Texture2D::SetPixels32",
    "KorvaEngine.Texture2D::LoadImage",
    "KorvaEngine.Texture2D::LoadRawTextureData",
    "KorvaEngine.Texture2D::GetPixels",
    "KorvaEngine.Texture2D::GetPixels32",
    "KorvaEngine.Texture2D::Apply",
    "KorvaEngine.Texture2D::Resize",
    "KorvaEngine.Texture2D::Internal_ResizeWH",
    "KorvaEngine.Texture2D::INTERNAL_CALL_Compress",
    "KorvaEngine.Texture2D::PackTextures",
    "KorvaEngine.Texture2D::INTERNAL_CALL_ReadPixels",
    "KorvaEngine.Texture2D::EncodeToPNG",
    "KorvaEngine.Cubemap::INTERNAL_CALL_SetPixel",
    "KorvaEngine.Cubemap::GetPixel",
    "KorvaEngine.Cubemap::GetPixels",
    "KorvaEngine.Cubemap::SetPixels",
    "KorvaEngine.Cubemap::Apply",
    "KorvaEngine.Cubemap::get_format",
    "KorvaEngine.Cubemap::Internal_Create",
    "KorvaEngine.Cubemap::SmoothEdges",
    "KorvaEngine.Texture3D::get_depth",
    "KorvaEngine.Texture3D::GetPixels",
    "KorvaEngine.Texture3D::SetPixels",
    "KorvaEngine.Texture3D::Apply",
    "KorvaEngine.Texture3D::get_format",
    "KorvaEngine.Texture3D::Internal_Create",
    "KorvaEngine.RenderTexture::Internal_CreateRenderTexture",
    "KorvaEngine.RenderTexture::GetTemporary",
    "KorvaEngine.RenderTexture::ReleaseTemporary",
    "KorvaEngine.RenderTexture::Internal_GetWidth",
    "KorvaEngine.RenderTexture::Internal_SetWidth",
    "KorvaEngine.RenderTexture::Internal_GetHeight",
    "KorvaEngine.RenderTexture::Internal_SetHeight",
    "KorvaEngine.RenderTexture::Internal_SetSRGBReadWrite",
    "KorvaEngine.RenderTexture::get_depth",
    "KorvaEngine.RenderTexture::set_depth",
    "KorvaEngine.RenderTexture::get_isPowerOfTwo",
    "KorvaEngine.RenderTexture::set_isPowerOfTwo",
    "KorvaEngine.RenderTexture::get_sRGB",
    "KorvaEngine.RenderTexture::get_format",
    "KorvaEngine.RenderTexture::set_format",
    "KorvaEngine.RenderTexture::get_useMipMap",
    "KorvaEngine.RenderTexture::set_useMipMap",
    "KorvaEngine.RenderTexture::get_generateMips",
    "KorvaEngine.RenderTexture::set_generateMips",
    "KorvaEngine.RenderTexture::get_isCubemap",
    "KorvaEngine.RenderTexture::set_isCubemap",
    "KorvaEngine.RenderTexture::get_isVolume",
    "KorvaEngine.RenderTexture::set_isVolume",
    "KorvaEngine.RenderTexture::get_volumeDepth",
    "KorvaEngine.RenderTexture::set_volumeDepth",
    "KorvaEngine.RenderTexture::get_antiAliasing",
    "KorvaEngine.RenderTexture::set_antiAliasing",
    "KorvaEngine.RenderTexture::get_enableRandomWrite",
    "KorvaEngine.RenderTexture::set_enableRandomWrite",
    "KorvaEngine.RenderTexture::INTERNAL_CALL_Create",
    "KorvaEngine.RenderTexture::INTERNAL_CALL_Release",
    "KorvaEngine.RenderTexture::INTERNAL_CALL_IsCreated",
    "KorvaEngine.RenderTexture::INTERNAL_CALL_DiscardContents",
    "KorvaEngine.RenderTexture::DiscardContents",
    "KorvaEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected",
    "KorvaEngine.RenderTexture::GetColorBuffer",
    "KorvaEngine.RenderTexture::GetDepthBuffer",
    "KorvaEngine.RenderTexture::SetGlobalShaderProperty",
    "KorvaEngine.RenderTexture::get_active",
    "KorvaEngine.RenderTexture::set_active",
    "KorvaEngine.RenderTexture::get_enabled",
    "KorvaEngine.RenderTexture::set_enabled",
    "KorvaEngine.RenderTexture::Internal_GetTexelOffset",
    "KorvaEngine.RenderTexture::SupportsStencil",
};

// Must keep the order of the names exactly. All types are erased by the casts, so a swapped pair
// compiles and then calls a function with the wrong arguments.
const void* const s_TextureBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Texture_Get_Custom_PropMasterTextureLimit),
    reinterpret_cast<const void*>(&Texture_Set_Custom_PropMasterTextureLimit),
    reinterpret_cast<const void*>(&Texture_Get_Custom_PropAnisotropicFiltering),
    reinterpret_cast<const void*>(&Texture_Set_Custom_PropAnisotropicFiltering),
    reinterpret_cast<const void*>(&Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits),
    reinterpret_cast<const void*>(&Texture_CUSTOM_Internal_GetWidth),
    reinterpret_cast<const void*>(&Texture_CUSTOM_Internal_GetHeight),
    reinterpret_cast<const void*>(&Texture_Get_Custom_PropFilterMode),
    reinterpret_cast<const void*>(&Texture_Set_Custom_PropFilterMode),
    reinterpret_cast<const void*>(&Texture_Get_Custom_PropAnisoLevel),
    reinterpret_cast<const void*>(&Texture_Set_Custom_PropAnisoLevel),
    reinterpret_cast<const void*>(&Texture_Get_Custom_PropWrapMode),
    reinterpret_cast<const void*>(&Texture_Set_Custom_PropWrapMode),
    reinterpret_cast<const void*>(&Texture_Get_Custom_PropMipMapBias),
    reinterpret_cast<const void*>(&Texture_Set_Custom_PropMipMapBias),
    reinterpret_cast<const void*>(&Texture_CUSTOM_Internal_GetTexelSize),
    reinterpret_cast<const void*>(&Texture_CUSTOM_GetNativeTexturePtr),
    reinterpret_cast<const void*>(&Texture_CUSTOM_GetNativeTextureID),
    reinterpret_cast<const void*>(&Texture2D_Get_Custom_PropMipmapCount),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_Internal_Create),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_UpdateExternalTexture),
    reinterpret_cast<const void*>(&Texture2D_Get_Custom_PropFormat),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_INTERNAL_CALL_SetPixel),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_GetPixel),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_GetPixelBilinear),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_SetPixels),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_SetPixels32),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_LoadImage),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_LoadRawTextureData),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_GetPixels),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_GetPixels32),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_Apply),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_Resize),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_Internal_ResizeWH),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_INTERNAL_CALL_Compress),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_PackTextures),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels),
    reinterpret_cast<const void*>(&Texture2D_CUSTOM_EncodeToPNG),
    reinterpret_cast<const void*>(&Cubemap_CUSTOM_INTERNAL_CALL_SetPixel),
    reinterpret_cast<const void*>(&Cubemap_CUSTOM_GetPixel),
    reinterpret_cast<const void*>(&Cubemap_CUSTOM_GetPixels),
    reinterpret_cast<const void*>(&Cubemap_CUSTOM_SetPixels),
    reinterpret_cast<const void*>(&Cubemap_CUSTOM_Apply),
    reinterpret_cast<const void*>(&Cubemap_Get_Custom_PropFormat),
    reinterpret_cast<const void*>(&Cubemap_CUSTOM_Internal_Create),
    reinterpret_cast<const void*>(&Cubemap_CUSTOM_SmoothEdges),
    reinterpret_cast<const void*>(&Texture3D_Get_Custom_PropDepth),
    reinterpret_cast<const void*>(&Texture3D_CUSTOM_GetPixels),
    reinterpret_cast<const void*>(&Texture3D_CUSTOM_SetPixels),
    reinterpret_cast<const void*>(&Texture3D_CUSTOM_Apply),
    reinterpret_cast<const void*>(&Texture3D_Get_Custom_PropFormat),
    reinterpret_cast<const void*>(&Texture3D_CUSTOM_Internal_Create),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_CreateRenderTexture),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_GetTemporary),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_ReleaseTemporary),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_GetWidth),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_SetWidth),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_GetHeight),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_SetHeight),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_SetSRGBReadWrite),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropDepth),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropDepth),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropIsPowerOfTwo),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropIsPowerOfTwo),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropSRGB),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropFormat),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropFormat),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropUseMipMap),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropUseMipMap),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropGenerateMips),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropGenerateMips),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropIsCubemap),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropIsCubemap),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropIsVolume),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropIsVolume),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropVolumeDepth),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropVolumeDepth),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropAntiAliasing),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropAntiAliasing),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropEnableRandomWrite),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropEnableRandomWrite),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_INTERNAL_CALL_Create),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_INTERNAL_CALL_Release),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_DiscardContents),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_GetColorBuffer),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_GetDepthBuffer),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_SetGlobalShaderProperty),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropActive),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropActive),
    reinterpret_cast<const void*>(&RenderTexture_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&RenderTexture_Set_Custom_PropEnabled),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_Internal_GetTexelOffset),
    reinterpret_cast<const void*>(&RenderTexture_CUSTOM_SupportsStencil),
};

// Guards the length of the names table only: 18 members of Texture, 20 of Texture2D, 8 of Cubemap
// and 6 of Texture3D make the 52. It cannot detect a wrong order, so a new member still needs care
// in both tables, and its number raised here.
static_assert(sizeof(s_TextureBindings_IcallNames) / sizeof(s_TextureBindings_IcallNames[0]) == 96, "52 texture members and 44 render texture members");
}

// One call binds all five texture classes, as they share one pair of tables. It has to come before
// the first script use of any of them.
void ExportTextureBindings()
{
    AddInternalCalls(s_TextureBindings_IcallNames, s_TextureBindings_IcallFuncs);
}
