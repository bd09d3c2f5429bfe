// ImposterRenderTexture: the atlas of billboard pictures, one horizontal strip per tree prototype,
// seen from the drawing camera's pitch and heading by a hidden orthographic camera. The pictures
// are painted again only when the drawing camera has turned by a tenth of a degree.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Camera;
class RenderTexture;

// Default atlas height in texels (also the width of a full strip) and the widest atlas.
constexpr int kImposterSize = 256;
constexpr int kMaxImposterTextureWidth = 2048;

// The smallest turn, in radians (a tenth of a degree), that asks for new pictures.
constexpr float kImposterAngleThreshold = 0.00174533f;

struct ImposterAtlasLayout
{
    int width = 0;
    // Each prototype's strip in texture coordinates, one texel inside each side, full height.
    std::vector<Rectf> areas;
};

// Strips laid left to right, each as wide as min(aspect, 1) of a full strip, plus one texel per
// prototype left over as a margin at the right end. The width is the nearest power of two (ties
// up) to the texels needed, capped at maxWidth.
ImposterAtlasLayout LayOutImposterAtlas(const std::vector<float>& aspectRatios, int imposterSize = kImposterSize, int maxWidth = kMaxImposterTextureWidth);

// An angle difference in radians brought to (-pi, pi], so 359.9 degrees to 0.1 is 0.2 degrees.
float WrapImposterAngle(float difference);

// True when the atlas rendered at (lastX, lastY) no longer fits a camera at pitch and heading
// (x, y), all in radians; an infinite last angle means the atlas was never rendered.
bool ImposterAnglesChanged(float lastX, float lastY, float x, float y);

// The billboard shader's angle and offset factors for an atlas rendered at pitch angleX (radians).
void ComputeImposterBillboardParams(float angleX, float& angleFactor, float& offsetFactor);

class ImposterRenderTexture
{
public:
    // Lays out the atlas from the database's prototype records (which must be filled) and makes
    // the render texture and the hidden camera, unless render textures are unavailable.
    explicit ImposterRenderTexture(TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // Paints every strip again when the atlas was lost or the camera has turned; afterwards the
    // render manager's current camera is set up again.
    void UpdateImposters(Camera& drawingCamera);
    void UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& prototype);
    void GetBillboardParams(float& angleFactor, float& offsetFactor) const { ComputeImposterBillboardParams(m_AngleX, angleFactor, offsetFactor); }

    RenderTexture* GetTexture() const { return m_Texture; }
    Camera* GetCamera() const { return m_Camera; }
    const std::vector<Rectf>& GetAreas() const { return m_Areas; }
    const Matrix4x4f& GetCameraOrientationMatrix() const { return m_CameraOrientationMatrix; }
    bool IsSupported() const { return m_Supported; }
    float GetAngleX() const { return m_AngleX; }
    float GetAngleY() const { return m_AngleY; }

private:
    TreeDatabase& m_TreeDatabase;
    std::vector<Rectf> m_Areas;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    bool m_Supported = false;
    float m_AngleX;
    float m_AngleY;
    int m_ImposterSize = kImposterSize;
    int m_MaxTextureWidth = kMaxImposterTextureWidth;
    Matrix4x4f m_CameraOrientationMatrix;
};
