// Test support for frames whose pixels are checked against the screen footprints of what was
// drawn: the scene-frame fixture with a material of a given shader over a texture, a white
// texture, the projection of world points to pixels, facing squares, and the distance of a pixel
// from a convex screen polygon.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneFrameGLTestFixture.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"

// How far the pixel centre lies outside the convex polygon, in pixels (negative inside).
inline float DistanceOutside(const std::vector<Vector3f>& polygon, float x, float y)
{
    // The polygon's orientation decides which side of each edge is inside.
    float area = 0.0f;
    for (size_t k = 0; k < polygon.size(); ++k)
    {
        const Vector3f& a = polygon[k];
        const Vector3f& b = polygon[(k + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const float side = area < 0.0f ? -1.0f : 1.0f;
    float distance = -1e9f;
    for (size_t k = 0; k < polygon.size(); ++k)
    {
        const Vector3f& a = polygon[k];
        const Vector3f& b = polygon[(k + 1) % polygon.size()];
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (length <= 0.0f)
            continue;
        distance = std::max(distance, side * ((x - a.x) * ey - (y - a.y) * ex) / length);
    }
    return distance;
}

class ScreenFootprintGLTest : public SceneFrameGLTest
{
protected:
    // A camera at the origin looking along +z that clears to black.
    Camera* MakeCamera()
    {
        Korva::GameObject* gameObject = MakeGameObject("Camera", Vector3f::zero);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        gameObject->AddComponentInternal(camera);
        gameObject->Activate();
        return camera;
    }

    // A material of the shader source with the texture as its _MainTex.
    Korva::Material* MakeTexturedMaterial(const char* shaderSource, Texture2D* texture)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(shaderSource));
        EXPECT_TRUE(shader->IsSupported());
        Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
        material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);
        return material;
    }

    Texture2D* MakeWhiteTexture()
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        memset(texture->GetRawImageData(), 255, 2 * 2 * 4);
        texture->SetFilterMode(kTexFilterNearest);
        texture->AwakeFromLoad(kAwakeLoadedFromDisk);
        return texture;
    }

    // libpng's example picture (which the sample game's build uses too) as a texture sampled
    // nearest and clamped; null without the picture.
    Texture2D* LoadExamplePicture()
    {
        std::string picture;
        if (!ReadStringFromFile(&picture, "/usr/share/doc/libpng-dev/examples/pngtest.png"))
            return nullptr;
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        if (!LoadMemoryBufferIntoTexture(*texture, reinterpret_cast<const uint8_t*>(picture.data()), picture.size(), kLoadImageUncompressed))
            return nullptr;
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetWrapMode(kTexWrapClamp);
        return texture;
    }

    // The renderers brought up to date, the cameras' frame drawn and read back (rgba rows from
    // the bottom); empty when the read-back fails.
    std::vector<uint8_t> RenderAndReadFrame()
    {
        RenderManager::UpdateAllRenderers();
        device->BeginFrame();
        GetRenderManager().RenderCameras();
        device->EndFrame();
        std::vector<uint8_t> frame((size_t)kSize * kSize * 4);
        if (!device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()))
            frame.clear();
        return frame;
    }

    // The pixel position of a world point as the camera sees it.
    Vector3f ToPixels(const Camera& camera, const Vector3f& world)
    {
        const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
        const float x = clip.Get(0, 0) * world.x + clip.Get(0, 1) * world.y + clip.Get(0, 2) * world.z + clip.Get(0, 3);
        const float y = clip.Get(1, 0) * world.x + clip.Get(1, 1) * world.y + clip.Get(1, 2) * world.z + clip.Get(1, 3);
        const float w = clip.Get(3, 0) * world.x + clip.Get(3, 1) * world.y + clip.Get(3, 2) * world.z + clip.Get(3, 3);
        return Vector3f((x / w + 1.0f) * 0.5f * kSize, (y / w + 1.0f) * 0.5f * kSize, 0.0f);
    }

    std::vector<Vector3f> Project(const Camera& camera, const std::vector<Vector3f>& corners)
    {
        std::vector<Vector3f> pixels;
        for (const Vector3f& corner : corners)
            pixels.push_back(ToPixels(camera, corner));
        return pixels;
    }

    // A square of the side about the centre, facing a camera that looks along +z.
    static std::vector<Vector3f> FacingSquare(const Vector3f& centre, float side)
    {
        const float h = side * 0.5f;
        return { centre + Vector3f(-h, h, 0.0f), centre + Vector3f(h, h, 0.0f), centre + Vector3f(h, -h, 0.0f), centre + Vector3f(-h, -h, 0.0f) };
    }
};
