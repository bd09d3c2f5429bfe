// The built-in textures: their generators, the builders and their binding to the device.
#include "Runtime/Graphics/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/TexEnv.h"

namespace
{
const int kBuiltinHideFlags = 13;

// Instance IDs are kept instead of pointers: a texture that has been destroyed then resolves to
// null in TextureOfID() and leaves no dangling pointer. 0 means no texture.
int gWhiteTex = 0, gBlackTex = 0, gAttenuationTex = 0, gHaloTex = 0, gDitherMaskTex = 0;
int s_RedTex = 0, s_GrayTex = 0, s_GrayRampTex = 0, s_NormalMapTex = 0, s_RandomRotationTex = 0;
bool texturesGenerated = false;
// A fixed seed makes the random texture the same in each run. ResetBuiltinTextureStateForTests()
// repeats these four values, so change both together.
uint32_t s_RandomState[4] = { 0, 1, 0x6C078966u, 0x714ACB3Fu };

// A xorshift generator over four words: the oldest word is mixed into the newest and the others
// move up. From the seed, t is 0 and the first result is 0x714ACB3F ^ 0xE29 = 0x714AC516. The
// state must not become all zero, or it would yield only zeros.
uint32_t NextBuiltinRandom()
{
    const uint32_t t = s_RandomState[0] ^ (s_RandomState[0] << 11);
    s_RandomState[0] = s_RandomState[1];
    s_RandomState[1] = s_RandomState[2];
    s_RandomState[2] = s_RandomState[3];
    s_RandomState[3] = s_RandomState[3] ^ (s_RandomState[3] >> 19) ^ t ^ (t >> 8);
    return s_RandomState[3];
}

// Clamping keeps the cast within a byte, and adding 0.5 rounds to the nearest step: 0.5 becomes
// 128, and 1 or more becomes 255.
uint8_t QuantizeUnit(float value)
{
    return (uint8_t)(int)(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void SetRGBA(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

// Read as value / 255 * 2 - 1, 127 is almost 0 and 255 is 1, so this is a normal pointing straight
// out of the surface.
void EmptyNormalMap(Texture2D*, uint8_t* texel, int, int, int, int) { SetRGBA(texel, 127, 127, 255, 127); }
void White(Texture2D*, uint8_t* texel, int, int, int, int) { SetRGBA(texel, 255, 255, 255, 255); }
// Alpha is 0 as well, unlike White with its alpha of 255; Red below also has an alpha of 0.
void Black(Texture2D*, uint8_t* texel, int, int, int, int) { SetRGBA(texel, 0, 0, 0, 0); }
void Red(Texture2D*, uint8_t* texel, int, int, int, int) { SetRGBA(texel, 255, 0, 0, 0); }
void Gray(Texture2D*, uint8_t* texel, int, int, int, int) { SetRGBA(texel, 127, 127, 127, 127); }
// The column is the gray level itself. This fits a width of 256, where x runs from 0 to 255; a
// wider texture would wrap around.
void GrayscaleRamp(Texture2D*, uint8_t* texel, int x, int, int, int) { SetRGBA(texel, (uint8_t)x, (uint8_t)x, (uint8_t)x, (uint8_t)x); }
void Empty2D(Texture2D*, uint8_t* texel, int, int, int, int) { SetRGBA(texel, 128, 128, 128, 128); }
void Empty3D(uint8_t* texel, int, int, int, int, int, int) { SetRGBA(texel, 128, 128, 128, 128); }
void EmptyCube(uint8_t* texel, const Vector3f&) { SetRGBA(texel, 128, 128, 128, 128); }

// Stores a 2x2 rotation matrix per texel as cos, -sin, sin, cos, each moved from -1..1 to 0..255.
// An angle of 0 gives 255, 128, 128, 255. One random number is used per texel, so the pattern
// depends on the order in which BuildTexture() visits them.
void RandomRotation(Texture2D*, uint8_t* texel, int, int, int, int)
{
    // The low 23 bits divided by their largest value give 0 to 1, which is scaled to a full turn.
    const float angle = (float)(NextBuiltinRandom() & 0x7FFFFF) * (1.0f / 8388607.0f) * 6.2831855f;
    const uint8_t r = QuantizeUnit(std::cos(angle) * 0.5f + 0.5f);
    SetRGBA(texel, r, QuantizeUnit(-0.5f * std::sin(angle) + 0.5f), QuantizeUnit(std::sin(angle) * 0.5f + 0.5f), r);
}

// Brightness is 1 minus the squared distance from the center, cut off at 0 outside the circle. At
// 64x64, texel (32, 32) gets 255, (48, 32) gets 0.75 * 255, rounded to 191, and (0, 32) gets 0.
// Both sides must be at least 2, or the half size would divide by zero.
void HaloTex(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    const int halfX = width / 2, halfY = height / 2;
    const float dx = (float)(x - halfX) / (float)halfX;
    const float dy = (float)(y - halfY) / (float)halfY;
    *texel = (uint8_t)(int)((1.0f - std::min(dx * dx + dy * dy, 1.0f)) * 255.0f + 0.5f);
}

// The position is x / width, so the last of 1024 texels stands for 1023 / 1024 and not for 1.
void LightAttenuation(Texture2D*, uint8_t* texel, int x, int, int width, int)
{
    *texel = (uint8_t)(int)(Light::AttenuateNormalized((float)x / (float)width) * 255.0f + 0.5f);
}

// The same curve in 65536 steps, for devices that can sample a 16-bit alpha texture.
void LightAttenuation16(Texture2D*, uint16_t* texel, int x, int, int width, int)
{
    *texel = (uint16_t)(int)(Light::AttenuateNormalized((float)x / (float)width) * 65535.0f + 0.5f);
}

template<class T>
T* CreateBuiltinObject()
{
    T* object = CreateObjectFromCode<T>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    if (object != nullptr)
        object->SetHideFlags(kBuiltinHideFlags);
    return object;
}

// Accepts null, so the results of the builders can be passed on unchecked. Changing the setting
// alone is not enough; ApplySettings() has to follow.
void ClampAndApply(Texture* texture)
{
    if (texture == nullptr)
        return;
    texture->GetSettings().m_WrapMode = 1;
    texture->ApplySettings();
}

int IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// An ID whose object is gone, or is not a texture, also ends as null, since dynamic_cast passes a
// null pointer through.
Texture* TextureOfID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return dynamic_cast<Texture*>(object);
}
}

// T is the type the generator writes and must suit the format: uint8_t for the byte formats,
// uint16_t for kTexFormatAlpha16. The texel address uses the format's size, not that of T, so
// four-channel formats work with uint8_t: in a 16 wide RGBA32 texture, texel (3, 2) starts at byte
// (2 * 16 + 3) * 4 = 140.
template<class T>
Texture2D* BuildTexture(int width, int height, TextureFormat format, Texel2DGenerator<T> generator, bool mipMaps)
{
    Texture2D* texture = CreateBuiltinObject<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    // On failure the caller gets the object without contents, not null, so a result other than
    // null does not prove that the texture was filled.
    if (!texture->InitTexture(width, height, format, mipMaps ? Texture2D::kMipmapMask : 0, 1))
        return texture;
    texture->GetSettings().m_Aniso = 0;
    uint8_t* data = texture->GetRawImageData();
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // The walk covers the data's own size; a padded device size must not index past it.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            generator(texture, reinterpret_cast<T*>(data + ((size_t)y * width + x) * bytesPerPixel), x, y, width, height);
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// The template's body is in this file, so other files can link only against the types instantiated
// here. A generator with another texel type needs a line of its own.
template Texture2D* BuildTexture<uint8_t>(int, int, TextureFormat, Texel2DGenerator<uint8_t>, bool);
template Texture2D* BuildTexture<uint16_t>(int, int, TextureFormat, Texel2DGenerator<uint16_t>, bool);

Texture3D* Build3DTexture(int width, int height, int depth, TextureFormat format, Texel3DGenerator generator)
{
    Texture3D* texture = CreateBuiltinObject<Texture3D>();
    // Covers both failures at once: null if the object could not be made, or an object left
    // unfilled if its storage could not.
    if (texture == nullptr || !texture->InitTexture(width, height, depth, format, false))
        return texture;
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // The pointer simply advances, with x running fastest, then y, then z. In a 4x4 slice layout,
    // texel (3, 2, 1) is number 16 + 8 + 3 = 27.
    uint8_t* texel = texture->GetData();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, texel += bytesPerPixel)
                generator(texel, x, y, z, width, height, depth);
    texture->UpdateImageData(false);
    return texture;
}

Cubemap* BuildCubeTexture(int size, TextureFormat format, TexelCubeGenerator generator)
{
    Cubemap* texture = CreateBuiltinObject<Cubemap>();
    if (texture == nullptr || !texture->InitTexture(size, size, format, 0, 6))
        return texture;
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* texel = texture->GetRawImageData(face);
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i, texel += bytesPerPixel)
            {
                // Maps the column to -1..1 by its left edge: a size of 2 gives -1 and 0, and a
                // size of 1 gives just -1.
                const float s = (float)i / (float)size * 2.0f - 1.0f;
                const float t = (float)j / (float)size * 2.0f - 1.0f;
                // One direction per face in the order +X, -X, +Y, -Y, +Z, -Z, which must match the
                // face index used for the image data. The vectors are not normalized; a generator
                // that needs unit length has to do that itself.
                const Vector3f directions[6] = {
                    Vector3f(1.0f, -t, -s), Vector3f(-1.0f, -t, s), Vector3f(s, 1.0f, t),
                    Vector3f(s, -1.0f, -t), Vector3f(s, -t, 1.0f), Vector3f(-s, -t, -1.0f),
                };
                generator(texel, directions[face]);
            }
    }
    texture->UpdateImageDataDontTouchMipmap();
    ClampAndApply(texture);
    return texture;
}

void GenerateDitherTextures()
{
    Texture3D* texture = CreateBuiltinObject<Texture3D>();
    // The ID is stored before the storage is set up, so the getter finds the object even if
    // InitTexture() fails.
    gDitherMaskTex = IDOf(texture);
    if (texture == nullptr || !texture->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
        return;
    texture->GetSettings().m_Aniso = 0;
    texture->GetSettings().m_FilterMode = 0;
    texture->ApplySettings();
    // The values 0 to 7 occur once each and 9 eight times. Slice i lights the texels whose
    // threshold is below i, so it has exactly i of 16 lit; the nines stay dark throughout the
    // lower half.
    static const int kThresholds[16] = { 0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5 };
    uint8_t* data = texture->GetData();
    // Each round fills two slices of 16 bytes, the second being the inverse of the first. Slice 0
    // is empty and slice 15 full; slice 7 has 7 texels lit and slice 8 has 9. Eight rounds thus
    // cover all 16 slices with rising density.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 16; ++j)
        {
            data[i * 16 + j] = kThresholds[j] < i ? 255 : 0;
            data[(15 - i) * 16 + j] = kThresholds[j] < i ? 0 : 255;
        }
    texture->UpdateImageData(false);
}

namespace builtintex
{
TextureID gDefaultTextures[kDefaultTextureCount] = {};

void GenerateBuiltinTextures()
{
    if (texturesGenerated)
        return;
    // Set before the work, so later calls return at once even if some texture could not be made.
    texturesGenerated = true;
    s_NormalMapTex = IDOf(BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, EmptyNormalMap, false));
    gWhiteTex = IDOf(BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, White, false));
    gBlackTex = IDOf(BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, Black, false));
    s_RandomRotationTex = IDOf(BuildTexture<uint8_t>(16, 16, kTexFormatRGBA32, RandomRotation, false));
    s_RedTex = IDOf(BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, Red, true));
    s_GrayTex = IDOf(BuildTexture<uint8_t>(4, 4, kTexFormatRGBA32, Gray, false));
    Texture2D* ramp = BuildTexture<uint8_t>(256, 2, kTexFormatRGBA32, GrayscaleRamp, false);
    s_GrayRampTex = IDOf(ramp);
    ClampAndApply(ramp);
    Texture2D* halo = BuildTexture<uint8_t>(64, 64, kTexFormatAlpha8, HaloTex, false);
    gHaloTex = IDOf(halo);
    ClampAndApply(halo);
    // The generator and the format are chosen together, since each generator writes texels of its
    // own width.
    Texture2D* attenuation = GetGraphicsCaps().supportsTextureFormat[kTexFormatAlpha16]
        ? BuildTexture<uint16_t>(1024, 1, kTexFormatAlpha16, LightAttenuation16, false)
        : BuildTexture<uint8_t>(1024, 1, kTexFormatAlpha8, LightAttenuation, false);
    gAttenuationTex = IDOf(attenuation);
    ClampAndApply(attenuation);

    Texture2D* default2D = BuildTexture<uint8_t>(16, 16, kTexFormatRGBA32, Empty2D, false);
    gDefaultTextures[kTexDim2D] = default2D != nullptr ? default2D->GetTextureID() : 0;
    // Without 3D textures this entry keeps its 0, and the dither mask further down is not
    // generated either.
    if (GetGraphicsCaps().has3DTexture)
    {
        Texture3D* default3D = Build3DTexture(1, 1, 1, kTexFormatRGBA32, Empty3D);
        gDefaultTextures[kTexDim3D] = default3D != nullptr ? default3D->GetTextureID() : 0;
    }
    Cubemap* defaultCube = BuildCubeTexture(1, kTexFormatRGBA32, EmptyCube);
    gDefaultTextures[kTexDimCUBE] = defaultCube != nullptr ? defaultCube->GetTextureID() : 0;
    if (GetGraphicsCaps().has3DTexture)
        GenerateDitherTextures();
    // Must come after the 2D default has been stored, since it copies that ID.
    gDefaultTextures[kTexDimAny] = gDefaultTextures[kTexDim2D];
    // Comes last because it binds by the IDs stored above.
    ReinitBuiltinTextures();
}

// Called after generation and again on a device reset. It builds no textures, but looks each one
// up by its ID and fills the device's parameter values anew.
void ReinitBuiltinTextures()
{
    if (!IsGfxDevice())
        return;
    // The device's built-in texture parameters, in its order.
    const int textures[kShaderTexEnvBuiltinCount] = {
        gWhiteTex, gBlackTex, s_RedTex, s_GrayTex, s_GrayTex, s_GrayRampTex, s_GrayRampTex,
        s_NormalMapTex, gBlackTex, gBlackTex, gBlackTex, gBlackTex, gDitherMaskTex, s_RandomRotationTex,
    };
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < kShaderTexEnvBuiltinCount; ++i)
    {
        // -1 tells InitFromTexture() that there is no vector parameter for the texel size. The
        // index is set back after a failed lookup, so nothing the lookup may have written is used.
        int vectorIndex = -1;
        const std::string texelSizeName = std::string(GetBuiltinTexEnvParamName(i)) + "_TexelSize";
        if (!IsVectorBuiltinParam(texelSizeName.c_str(), &vectorIndex))
            vectorIndex = -1;
        // The texture may be null, for example the dither mask on a device without 3D textures.
        values.GetWritableTexEnvParam((BuiltinShaderTexEnvParam)i).InitFromTexture(TextureOfID(textures[i]), nullptr, vectorIndex);
    }
}

namespace
{
// The constructor of this static object registers the callback at startup. A reset that comes
// before the textures exist finds IDs of 0 and binds null.
RegisterGfxDeviceResetCallback s_BuiltinTexturesRebindOnDeviceReset(kGfxResetRebindBuiltinTextures, &ReinitBuiltinTextures);
}

Texture* GetWhiteTexture() { return TextureOfID(gWhiteTex); }
Texture* GetBlackTexture() { return TextureOfID(gBlackTex); }
Texture* GetHaloTexture() { return TextureOfID(gHaloTex); }
Texture* GetAttenuationTexture() { return TextureOfID(gAttenuationTex); }
Texture* GetDitherMaskTexture() { return TextureOfID(gDitherMaskTex); }
Texture* GetRandomRotationTexture() { return TextureOfID(s_RandomRotationTex); }
Texture* GetGrayscaleRampTexture() { return TextureOfID(s_GrayRampTex); }

TextureID GetBlackTextureID()
{
    Texture* black = GetBlackTexture();
    return black != nullptr ? black->GetTextureID() : 0;
}

TextureID GetDefaultTexture(TextureDimension dimension)
{
    // The upper bound is excluded because kDefaultTextureCount is the array's size. For a valid
    // dimension, 0 can also come back when its texture was not made.
    if ((int)dimension < 0 || (int)dimension >= (int)kDefaultTextureCount)
        return 0;
    return gDefaultTextures[dimension];
}

// Lets GenerateBuiltinTextures() run again in the same process. Restoring the seed makes the
// random rotation texture come out identical; the texture objects built before are not destroyed
// here.
void ResetBuiltinTextureStateForTests()
{
    texturesGenerated = false;
    s_RandomState[0] = 0;
    s_RandomState[1] = 1;
    s_RandomState[2] = 0x6C078966u;
    s_RandomState[3] = 0x714ACB3Fu;
    for (TextureID& id : gDefaultTextures)
        id = 0;
}
}
