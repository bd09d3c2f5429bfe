// Volume and cube textures uploaded through the OpenGL device and read back from the driver.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture3D.h"

namespace
{
// Uploads small RGBA32 textures, then reads the texels back from OpenGL and compares them with the
// texture's own CPU-side bytes. Each test fills that memory before the upload, binds the native
// texture by its id for the readback, and unbinds before cleaning up.
class VolumeAndCubeTexturesGL : public GfxDeviceGLTest
{
};
}

TEST_F(VolumeAndCubeTexturesGL, VolumeUploadHoldsEverySlice)
{
    Texture3D texture(kMemBaseObject, kCreateOnMainThread);
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    // The 4x4x2 texels take 128 bytes. Values wrap past 255, yet multiples of 3 stay distinct over
    // 128 steps, so swapped slices or rows would show.
    for (uint32_t i = 0; i < texture.GetDataSize(); ++i)
        texture.GetData()[i] = (uint8_t)(i * 3);
    texture.UpdateImageData(false);
    ASSERT_TRUE(texture.IsUploaded());
    glBindTexture(GL_TEXTURE_3D, (GLuint)TextureIdMap::QueryNativeTexture(texture.GetTextureID()));
    // Rows are packed without padding, matching the tightly packed bytes they are compared with.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels(texture.GetDataSize());
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(std::vector<uint8_t>(texture.GetData(), texture.GetData() + texture.GetDataSize()), pixels);
    device->UnbindObjects();
    texture.MainThreadCleanup();
}

TEST_F(VolumeAndCubeTexturesGL, CubeUploadHoldsEveryFaceAndClamps)
{
    Cubemap cube(kMemBaseObject, kCreateOnMainThread);
    cube.Reset();
    ASSERT_TRUE(cube.InitTexture(4, 4, kTexFormatRGBA32, 0));
    // Faces start at 0, 40, 80, 120, 160 and 200, so swapped faces would differ even though their
    // value ranges overlap.
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 4 * 4 * 4; ++i)
            cube.GetRawImageData(face)[i] = (uint8_t)(face * 40 + i);
    // Set before the upload: the test expects the setting to read 1 afterwards, and the driver to
    // report clamping too.
    cube.SetWrapMode(0);
    cube.UpdateImageDataDontTouchMipmap();
    EXPECT_EQ(cube.GetSettings().m_WrapMode, 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, (GLuint)TextureIdMap::QueryNativeTexture(cube.GetTextureID()));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int face = 0; face < 6; ++face)
    {
        std::vector<uint8_t> pixels(4 * 4 * 4);
        // The six cube face targets are consecutive enum values, so the face index selects one
        // directly.
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(std::vector<uint8_t>(cube.GetRawImageData(face), cube.GetRawImageData(face) + 64), pixels) << face;
    }
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    device->UnbindObjects();
    cube.MainThreadCleanup();
}
