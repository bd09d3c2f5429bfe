// The texture and render texture internal calls as scripts call them ("TextureBindingScripts"),
// on the OpenGL device: render texture set-up before and after its surfaces exist, the temporary
// pool, the buffers and the active target, pixels read from the screen and from a render
// texture, pixels Apply uploads, and device textures a script hands over.
#include "bindings/BindingTestEnvironment.h"
#include "bindings/Graphics/TextureScriptsTestUtility.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

// Inside the helpers' namespace: the test programs compile several test files as one unit.
namespace TextureScripts
{
namespace
{
// Runs the script cases against a real OpenGL context. SetUp brings up the shader library, the
// temporary pool and the window rectangle on top of the base fixture, and TearDown undoes this in
// an order that keeps the device alive until the last step.
class TextureBindingsGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the failure has
        // to be asked for here. Going on without a device would make the calls below run on
        // nothing.
        if (m_Skipped || HasFatalFailure())
            return;
        ASSERT_NE(nullptr, Image());
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
        // Created last and reset in TearDown before the pool and the base fixture go, so its
        // lifetime encloses the test body while the device is usable.
        m_Made = std::make_unique<MadeObjectsGuard>();
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        // The active target is cleared first, so that no render texture is still being drawn to
        // when the pool and then the test's own objects are released. The pool's manager is
        // destroyed after that, and the base fixture with its device last.
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().Cleanup();
        m_Made.reset();
        device->UnbindObjects();
        RenderBufferManager::CleanupRenderBufferManager();
        GfxDeviceGLTest::TearDown();
    }

    MonoObject* NewRenderTexture(int width, int height, int depth)
    {
        // The list holds the addresses of the by-value parameters, which stay valid until the call
        // returns.
        return Call("RenderTextureCases", "NewRenderTexture", { &width, &height, &depth });
    }

    // A readable ARGB32 texture of one colour, made by a script.
    Texture2D* SolidTexture(int width, int height, const ColorRGBA32& color)
    {
        // The script receives its enum argument as a 4-byte int and its bool as a one-byte
        // MonoBoolean, so the locals have exactly these types before their addresses are passed.
        int format = kTexFormatARGB32;
        MonoBoolean mipmap = 0;
        Texture2D* texture = EngineObject<Texture2D>(Call("TextureCases", "NewTexture", { &width, &height, &format, &mipmap }));
        if (texture == nullptr)
            return nullptr;
        // The pixels are written through the native method and not through a script, so a test of
        // a script call starts from contents that do not depend on the calls under test.
        std::vector<ColorRGBA32> pixels((size_t)width * height, color);
        texture->SetPixels32(0, pixels.data(), (int)pixels.size());
        return texture;
    }

    // The RGBA bytes of level 0 of a device texture, bottom row first.
    std::vector<uint8_t> DeviceTexturePixels(intptr_t native, int width, int height)
    {
        // This binds behind the device's back, with GL directly, so UnbindObjects follows the read
        // and the binding does not leak into later device calls.
        glBindTexture(GL_TEXTURE_2D, (GLuint)native);
        std::vector<uint8_t> pixels((size_t)width * height * 4);
        // Alignment 1 packs the rows without padding, which the buffer size of width * height * 4
        // counts on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        device->UnbindObjects();
        return pixels;
    }

private:
    std::unique_ptr<MadeObjectsGuard> m_Made;
};

std::string Shown(const ColorRGBA32& c)
{
    // std::to_string promotes the channels to int, so a failed comparison prints numbers; a
    // uint8_t streamed by itself would print as a character.
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) + ")";
}

// A pixel of an 8-bit texture as its bytes.
ColorRGBA32 PixelBytes(const Texture2D& texture, int x, int y)
{
    const ColorRGBAf c = texture.GetPixel(0, x, y);
    // GetPixel gives channels as fractions of 255. Rounding to the nearest integer restores the
    // byte, where truncation could turn a product just below 191 into 190.
    const auto byte = [](float value) { return (uint8_t)std::lround(value * 255.0f); };
    return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
}

TEST_F(TextureBindingsGL, DepthsAreStoredAsTheirFormatAndReadBackAsBits)
{
    // Left of the equals sign is the depth asked for, right of it the one read back. Requests go
    // up to the next stored format, 8 to 16 and 20 to 24, and a negative one ends as 0.
    EXPECT_EQ("8=16;20=24;0=0;16=16;24=24;-3=0", CallText("RenderTextureCases", "Depths"));
}

TEST_F(TextureBindingsGL, SetUpIsStoredBeforeCreateAndRefusedWithItsMessageAfter)
{
    LogRecorder log;
    // The text follows the life of one texture: values set before creation are kept, the same
    // setters are refused once the surfaces exist ("kept" still shows the earlier set-up), and
    // after the release a new width of 64 is accepted again. An antiAliasing of 3 leaves the value
    // at 1.
    EXPECT_EQ("described=32x16 depth 24 ARGB32 created False;antiAliasing3=1;antiAliasing4=4;volume=true;plainAgain=False False;create=true;created=true;"
              "kept=32x16 depth 24 ARGB32 cube False samples 1;released=false;widthAfterRelease=64",
        CallText("RenderTextureCases", "SetUpAndCreate"));
    // The first message belongs to the antiAliasing of 3 before creation; the other five come from
    // the setters refused while the texture was created, in the order the script calls them.
    EXPECT_EQ((std::vector<std::string> { "Invalid antiAliasing value (must be 1, 2, 4 or 8)", "Resizing of render texture that is loaded not supported!",
                  "Setting depth of render texture that is loaded not supported!", "Changing format of render texture that is loaded not supported!",
                  "Setting dimension of already created render texture is not supported!", "Setting anti-aliasing of already created render texture is not supported!" }),
        Errors(log));
}

TEST_F(TextureBindingsGL, PowerOfTwoIsComputedAndItsSetterChangesNothing)
{
    // A height of 0 passes as a power of two while 100 does not. The last pair shows that the
    // property is worked out from the size, so assigning to it leaves the answer at false.
    EXPECT_EQ("256x0=true;256x100=false;afterSet=false", CallText("RenderTextureCases", "PowerOfTwo"));
}

TEST_F(TextureBindingsGL, TemporariesAreReusedAndOnlyPoolTexturesGoBack)
{
    LogRecorder log;
    // A released temporary is handed out again when the request matches, and a different depth
    // does not match. The unsupported sample count gives null without a log line, since the one
    // error expected below comes from a release.
    EXPECT_EQ("reused=true;depth=16;otherDepthIsNew=true;antiAliasing3=null", CallText("RenderTextureCases", "Temporaries"));
    // The texture made with new is refused, naming itself through the entry; null is ignored.
    EXPECT_EQ((std::vector<std::string> { "Attempting to release RenderTexture that were not gotten as a temp buffer" }), Errors(log));
    for (const LogRecorder::Entry& entry : log.Entries())
    {
        // mode is a set of bits, so the error bit is masked out of it and entries of other kinds
        // are passed over.
        if ((entry.mode & kError) != 0)
        {
            EXPECT_NE(0, entry.instanceID) << entry.message;
        }
    }
}

TEST_F(TextureBindingsGL, BuffersCreateTheSurfacesTheyName)
{
    // Pairs the script method with the native getter that must return the same surface, so one
    // loop body checks both buffers.
    const struct
    {
        const char* method;
        RenderSurfaceHandle (RenderTexture::*surface)() const;
    } cases[] = {
        { "ColorBuffer", &RenderTexture::GetColorSurfaceHandle },
        { "DepthBuffer", &RenderTexture::GetDepthSurfaceHandle },
    };
    for (const auto& row : cases)
    {
        // A fresh texture per row is needed: asking for one buffer creates the texture's surfaces,
        // so on a shared texture the second row would already find it created.
        MonoObject* wrapper = NewRenderTexture(16, 16, 24);
        RenderTexture* texture = EngineObject<RenderTexture>(wrapper);
        ASSERT_NE(nullptr, texture) << row.method;
        EXPECT_FALSE(texture->IsCreated()) << row.method;
        // Asking for the buffer is what creates the texture, as the IsCreated checks before and
        // after this call show.
        const ScriptingRenderBuffer buffer = Unboxed<ScriptingRenderBuffer>(Call("RenderTextureCases", row.method, { wrapper }));
        EXPECT_TRUE(texture->IsCreated()) << row.method;
        EXPECT_TRUE(Unboxed<MonoBoolean>(Call("RenderTextureCases", "IsCreated", { wrapper }))) << row.method;
        EXPECT_EQ(texture->GetInstanceID(), buffer.renderTextureInstanceID) << row.method;
        EXPECT_NE(nullptr, buffer.surface) << row.method;
        // The parentheses are required because a function call binds tighter than ->*.
        EXPECT_EQ((texture->*row.surface)().object, buffer.surface) << row.method;

        // The script still holds the wrapper of the destroyed texture.
        Call("RenderTextureCases", "Destroy", { wrapper });
        // The native object is gone, so the entry answers with a zero ID and a null surface and
        // does not raise. The local pointer named texture dangles from here on and is not used
        // again.
        const ScriptingRenderBuffer gone = Unboxed<ScriptingRenderBuffer>(Call("RenderTextureCases", row.method, { wrapper }));
        EXPECT_EQ(0, gone.renderTextureInstanceID) << row.method;
        EXPECT_EQ(nullptr, gone.surface) << row.method;
    }
}

TEST_F(TextureBindingsGL, TheActiveTargetTheStencilAndTheGlobalProperty)
{
    const std::string text = CallText("RenderTextureCases", "Targets");
    // The script ends its text with the instance ID of its texture. The part before it contains
    // semicolons too, so the split is made at the last one: "...;enabled=true;57" would give 57.
    const size_t split = text.rfind(';');
    ASSERT_NE(std::string::npos, split);
    // The OpenGL device needs no half-texel offset; only a 24-bit depth buffer has stencil.
    EXPECT_EQ("screenFirst=null;active=true;createdByActivation=true;texelOffset=(0,0);screenAgain=null;stencil=True False;enabled=true", text.substr(0, split));
    RenderTexture* texture = dynamic_instanceID_cast<RenderTexture*>(std::stoi(text.substr(split + 1)));
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, Tintcraft::g_GlobalProperties);
    // Looks the script's global texture up on the native side. The entry must name this very
    // texture and carry an identity matrix, meaning that no texture-coordinate transform came with
    // it.
    const Tintcraft::TexEnv* property = Tintcraft::g_GlobalProperties->GetTexEnv(Tintcraft::FastPropertyName("_KorvaGrab"));
    ASSERT_NE(nullptr, property);
    EXPECT_EQ(texture, property->GetTexture());
    EXPECT_TRUE(property->IsIdentityMatrix());
    // The script has to leave the screen as the target; a null active texture stands for it.
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(TextureBindingsGL, ReadPixelsCopiesTheTrimmedRectangleOfTheTarget)
{
    // The screen: blue, with its bottom-left quarter red.
    device->BeginFrame();
    // The clear and the quad, and the screen reads below, are made between BeginFrame and
    // EndFrame, because reading the screen outside a frame logs an error and the cases expect
    // none.
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    const float red[4] = { 1, 0, 0, 1 };
    DrawQuad(-1, -1, 0, 0, 0.0f, red);

    // In the second row, destination 40 leaves 64 - 40 = 24 pixels each way, so the 32 x 32 source
    // is cut to 24 x 24. Texture pixel (40, 40) comes from screen pixel (16, 16), which is red,
    // and (60, 40) from (36, 16), past the red quarter and so blue. Pixel (39, 39) lies before the
    // destination and stays green.
    const struct
    {
        const char* name;
        Rectf source;
        int destX, destY;
        // Texture pixels and what they hold afterwards; the texture starts green.
        struct { int x, y; ColorRGBA32 color; } pixels[4];
    } cases[] = {
        { "whole screen, rows bottom first", Rectf(0, 0, 64, 64), 0, 0, { { 2, 2, kRed }, { 2, 60, kBlue }, { 60, 2, kBlue }, { 60, 60, kBlue } } },
        { "trimmed to the texture from the destination", Rectf(16, 16, 32, 32), 40, 40, { { 40, 40, kRed }, { 60, 40, kBlue }, { 40, 60, kBlue }, { 39, 39, kGreen } } },
        { "negative origin cut off", Rectf(-8.7f, 0, 16, 4), 0, 0, { { 0, 0, kRed }, { 7, 3, kRed }, { 8, 0, kGreen }, { 0, 4, kGreen } } },
    };
    // The last row fixes how a fractional, negative origin is treated: -8.7 counts as -8, so 16 -
    // 8 = 8 columns remain. They land at column 0, not shifted by the part cut off, which is why
    // column 7 is red and column 8 is still green.
    for (const auto& row : cases)
    {
        Texture2D* texture = SolidTexture(64, 64, kGreen);
        ASSERT_NE(nullptr, texture) << row.name;
        LogRecorder log;
        // The row is const while the arguments are passed as plain pointers, so the call gets
        // local copies.
        Rectf source = row.source;
        int destX = row.destX, destY = row.destY;
        Call("TextureCases", "ReadPixels", { Scripting::ScriptingWrapperFor(texture), &source, &destX, &destY });
        EXPECT_TRUE(Errors(log).empty()) << row.name;
        for (const auto& pixel : row.pixels)
        {
            EXPECT_EQ(Shown(pixel.color), Shown(PixelBytes(*texture, pixel.x, pixel.y))) << row.name << " at (" << pixel.x << ", " << pixel.y << ")";
        }
    }

    // The whole frame, with a grey square over the middle, against what GL itself reads.
    const float grey[4] = { 0.3f, 0.6f, 0.9f, 0.5f };
    // These channels fall between byte values, 0.3 * 255 being 76.5, so the result depends on how
    // GL rounds. The reference is therefore glReadPixels on the same frame and not a set of fixed
    // bytes.
    DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f, grey);
    Texture2D* texture = SolidTexture(kSize, kSize, kGreen);
    ASSERT_NE(nullptr, texture);
    Rectf whole(0, 0, kSize, kSize);
    int dest = 0;
    Call("TextureCases", "ReadPixels", { Scripting::ScriptingWrapperFor(texture), &whole, &dest, &dest });
    std::vector<uint8_t> screen((size_t)kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
    // The mismatches are counted so that a wrong read gives one failure with a number, not one
    // failure per pixel.
    int differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // glReadPixels delivers the bottom row first, as the texture stores it, so both sides
            // use the same y.
            const uint8_t* read = &screen[((size_t)y * kSize + x) * 4];
            if (Shown(ColorRGBA32(read[0], read[1], read[2], read[3])) != Shown(PixelBytes(*texture, x, y)))
                ++differing;
        }
    EXPECT_EQ(0, differing) << "pixels that differ from glReadPixels";
    device->EndFrame();
}

TEST_F(TextureBindingsGL, ReadPixelsReadsTheActiveRenderTextureAndTheScreenOutsideAFrame)
{
    MonoObject* wrapper = NewRenderTexture(16, 16, 0);
    RenderTexture* target = EngineObject<RenderTexture>(wrapper);
    ASSERT_NE(nullptr, target);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    device->SetViewport(0, 0, 16, 16);
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    // The 32 x 32 source is larger than the 16 x 16 target, so (15, 15) is the last pixel the
    // target can supply.
    Texture2D* texture = SolidTexture(32, 32, kGreen);
    ASSERT_NE(nullptr, texture);
    {
        // The inner scope ends this recorder before the second one starts, so the error expected
        // for the screen cannot mix with the empty list expected here.
        LogRecorder log;
        Rectf source(0, 0, 32, 32);
        int dest = 0;
        Call("TextureCases", "ReadPixels", { Scripting::ScriptingWrapperFor(texture), &source, &dest, &dest });
        EXPECT_TRUE(Errors(log).empty()) << "a render texture is read outside a frame too";
    }
    EXPECT_EQ(Shown(kRed), Shown(PixelBytes(*texture, 15, 15)));

    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    device->SetViewport(0, 0, kSize, kSize);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    LogRecorder log;
    Rectf source(0, 0, 4, 4);
    int dest = 0;
    Call("TextureCases", "ReadPixels", { Scripting::ScriptingWrapperFor(texture), &source, &dest, &dest });
    EXPECT_EQ((std::vector<std::string> { "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame." }), Errors(log));
    EXPECT_EQ(Shown(kBlue), Shown(PixelBytes(*texture, 3, 3))) << "the screen is read all the same";
}

TEST_F(TextureBindingsGL, ApplyUploadsThePixelsScriptsSet)
{
    // Both variants must upload the same pixels. Giving up readability drops the copy in memory,
    // so the pixels are fetched back from GL, which works for either.
    for (const bool makeNoLongerReadable : { false, true })
    {
        MonoBoolean unreadable = makeNoLongerReadable ? 1 : 0;
        MonoObject* wrapper = Call("TextureCases", "Uploaded", { &unreadable });
        Texture2D* texture = EngineObject<Texture2D>(wrapper);
        ASSERT_NE(nullptr, texture) << makeNoLongerReadable;
        EXPECT_EQ(!makeNoLongerReadable, texture->GetRawImageData() != nullptr) << makeNoLongerReadable;
        // The map turns the engine's texture ID into the GL name, which is also what the script
        // sees as its native pointer.
        const intptr_t native = TextureIdMap::QueryNativeTexture(texture->GetTextureID());
        ASSERT_NE(0, native) << makeNoLongerReadable;
        EXPECT_EQ(native, Unboxed<int>(Call("TextureCases", "NativeID", { wrapper }))) << makeNoLongerReadable;
        const std::vector<uint8_t> pixels = DeviceTexturePixels(native, 4, 2);
        for (int i = 0; i < 8; ++i)
        {
            // Repeats the formula of the script's colours. Pixel 3 is (90, 165, 21, 252), and the
            // last one, pixel 7, is (210, 45, 49, 248), so no channel wraps.
            const ColorRGBA32 expected((uint8_t)(i * 30), (uint8_t)(255 - i * 30), (uint8_t)(i * 7), (uint8_t)(255 - i));
            const ColorRGBA32 uploaded(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2], pixels[i * 4 + 3]);
            EXPECT_EQ(Shown(expected), Shown(uploaded)) << "pixel " << i << (makeNoLongerReadable ? ", made unreadable" : "");
        }
    }
}

TEST_F(TextureBindingsGL, DeviceTexturesAScriptHandsOverAreWrappedAndSwapped)
{
    GLuint names[2] = {};
    glGenTextures(2, names);
    const uint8_t texels[2][4] = { { 10, 20, 30, 255 }, { 200, 100, 50, 255 } };
    for (int i = 0; i < 2; ++i)
    {
        glBindTexture(GL_TEXTURE_2D, names[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels[i]);
    }
    device->UnbindObjects();

    LogRecorder log;
    int side = 1;
    // The names are widened to 64 bits because the script takes a pointer-sized integer, read
    // through the address it is given; a 4-byte GLuint would be too short.
    int64_t first = names[0], second = names[1];
    MonoObject* wrapper = Call("TextureCases", "External", { &side, &side, &first });
    Texture2D* texture = EngineObject<Texture2D>(wrapper);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ((intptr_t)names[0], TextureIdMap::QueryNativeTexture(texture->GetTextureID()));
    EXPECT_EQ((int)names[0], Unboxed<int>(Call("TextureCases", "NativeID", { wrapper })));
    // The wrapper and its Texture2D stay the same and just the GL name behind the texture ID
    // changes. The test still has names[0] to delete at the end.
    Call("TextureCases", "UpdateExternal", { wrapper, &second });
    EXPECT_EQ((intptr_t)names[1], TextureIdMap::QueryNativeTexture(texture->GetTextureID()));
    EXPECT_TRUE(Errors(log).empty());
    // The second name is the texture's now and goes with it.
    glDeleteTextures(1, &names[0]);
}
}
