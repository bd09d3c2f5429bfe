// builtintex: the textures the engine makes in code (white, black, bump, the attenuation ramp,
// the halo, the dither mask, random rotations and the default texture of each dimension), bound
// to the device's built-in texture parameters and bound again after the device is recreated.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"

class Texture;
class Texture2D;
class Texture3D;
class Cubemap;
class Vector3f;

namespace builtintex
{
enum { kDefaultTextureCount = 6 };

// Device handles indexed by TextureDimension 0 to 5; 0 until the built-in textures exist.
extern TextureID gDefaultTextures[kDefaultTextureCount];

// Makes every built-in texture once and binds them; later calls do nothing.
void GenerateBuiltinTextures();
// Binds the built-in textures to the current device's built-in texture parameters.
void ReinitBuiltinTextures();

Texture* GetWhiteTexture();
Texture* GetBlackTexture();
Texture* GetHaloTexture();
Texture* GetAttenuationTexture();
Texture* GetDitherMaskTexture();
Texture* GetRandomRotationTexture();
Texture* GetGrayscaleRampTexture();
TextureID GetBlackTextureID();

// The default texture of the dimension; 0 for a dimension outside 0 to 5.
TextureID GetDefaultTexture(TextureDimension dimension);

// Restarts the random-rotation generator; for tests that build the textures more than once.
void ResetBuiltinTextureStateForTests();
}

// Builders of small procedural textures. The generator writes the whole texel it is given.
template<class T>
using Texel2DGenerator = void (*)(Texture2D* texture, T* texel, int x, int y, int width, int height);
using Texel3DGenerator = void (*)(uint8_t* texel, int x, int y, int z, int width, int height, int depth);
using TexelCubeGenerator = void (*)(uint8_t* texel, const Vector3f& direction);

template<class T>
Texture2D* BuildTexture(int width, int height, TextureFormat format, Texel2DGenerator<T> generator, bool mipMaps);
Texture3D* Build3DTexture(int width, int height, int depth, TextureFormat format, Texel3DGenerator generator);
Cubemap* BuildCubeTexture(int size, TextureFormat format, TexelCubeGenerator generator);
void GenerateDitherTextures();
