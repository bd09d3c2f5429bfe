// Tests' reference decoder: compressed blocks uploaded to Mesa's software renderer on a headless
// context and read back as RGBA bytes. Suites that use it end in GL, which labels them gl.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/AddressSanitizer.h"

namespace GLDecodeTest
{
class MesaDecoder : public testing::Test
{
protected:
    // Mesa's driver keeps blocks past exit that the leak checker reports, so sanitizer builds
    // leave these comparisons to the plain build.
#if KORVA_ADDRESS_SANITIZER
    static constexpr bool kSkipped = true;
#else
    static constexpr bool kSkipped = false;
#endif

    static void SetUpTestSuite()
    {
        if (kSkipped)
            return;
        const GraphicsContextHandle context = MakeNewContext(16, 16);
        if (context.IsValid())
        {
            SetMainGraphicsContext(context);
            ActivateGraphicsContext(context);
        }
    }
    static void TearDownTestSuite()
    {
        if (kSkipped)
            return;
        DestroyMainContextGL();
        CleanupMasterContext();
    }
    void SetUp() override
    {
        if (kSkipped)
            GTEST_SKIP() << "Mesa comparisons do not run under the address sanitizer";
        ASSERT_TRUE(GetMainGraphicsContext().IsValid()) << "no headless OpenGL context";
    }

    static GLenum InternalFormat(TextureFormat format)
    {
        switch (format)
        {
            case kTexFormatDXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
            case kTexFormatDXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
            case kTexFormatDXT5: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            case kTexFormatETC2_RGB: return GL_COMPRESSED_RGB8_ETC2;
            case kTexFormatETC2_RGBA1: return GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2;
            case kTexFormatETC2_RGBA8: return GL_COMPRESSED_RGBA8_ETC2_EAC;
            default: return 0;
        }
    }

    // The RGBA bytes Mesa decodes the blocks of a width x height image to (empty on a GL error).
    static std::vector<uint8_t> Decode(TextureFormat format, int width, int height, const std::vector<uint8_t>& blocks)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(format), width, height, 0, (GLsizei)blocks.size(), blocks.data());
        std::vector<uint8_t> pixels((size_t)width * height * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const bool failed = glGetError() != GL_NO_ERROR;
        glDeleteTextures(1, &texture);
        if (failed)
            pixels.clear();
        return pixels;
    }
};
}
