// ImposterRenderTexture: the atlas layout, the turn test, the billboard factors, and painting each
// prototype into its strip with the hidden camera.
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Set the target and leave the render state as it is: the strips are painted one after another.
constexpr int kImposterRenderFlags = Camera::kRenderFlagSetRenderTarget | Camera::kRenderFlagDontRestoreRenderState;
// The solid clear wipes the whole atlas once per repaint; the strips then render with no clear, so
// that painting one does not erase those already done.
constexpr unsigned kClearSolidColor = 2;
constexpr unsigned kClearNothing = 4;
constexpr int kTextureHideFlags = 4;
constexpr int kCameraHideFlags = 13;
// Zero alpha marks the texels no tree covers, so the billboards can cut them away.
const ColorRGBAf kImposterBackground(0.2f, 0.2f, 0.2f, 0.0f);

// Null when the camera has no game object or that object has no Transform; callers must test the
// result.
Transform* TransformOf(Camera& camera)
{
    Korva::GameObject* gameObject = camera.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}
}

// Aspects 0.5 and 2 at size 256 need 129 + 257 = 386 texels. That is 130 above 256 and 126 below
// 512, so the width is 512. The strips take 128/386 and 256/386 of it, each then narrowed by a
// texel on both sides.
ImposterAtlasLayout LayOutImposterAtlas(const std::vector<float>& aspectRatios, int imposterSize, int maxWidth)
{
    ImposterAtlasLayout layout;
    float sum = 0.0f;
    for (float aspect : aspectRatios)
        sum += std::min(aspect, 1.0f) * static_cast<float>(imposterSize) + 1.0f;

    const int needed = static_cast<int>(sum + 0.5f);
    int power = 1;
    // The second test stops the shift at 1 << 30, before it could overflow an int.
    while (power < needed && power < (1 << 30))
        power <<= 1;
    int width = (needed - power / 2 >= power - needed) ? power : power / 2;
    // An empty list gives needed 0 and power 1, which the line above turns into 0; the lower bound
    // of 1 keeps the division by width valid.
    width = std::max(1, std::min(width, maxWidth));
    layout.width = width;

    layout.areas.resize(aspectRatios.size());
    if (sum <= 0.0f)
        return layout;
    const float texel = 1.0f / static_cast<float>(width);
    float x = 0.0f;
    for (size_t i = 0; i < aspectRatios.size(); ++i)
    {
        // Shares are taken of sum, not of width, so a capped atlas squeezes the strips evenly.
        // Twelve full strips need 3084 texels, and at width 2048 each gets about 170 instead of
        // 256.
        const float w = std::min(aspectRatios[i], 1.0f) * static_cast<float>(imposterSize) / sum;
        // The inset keeps filtered reads at a strip's edge off its neighbour. Only the area
        // shrinks; x still advances by the full w.
        layout.areas[i] = Rectf(x + texel, 0.0f, w - 2.0f * texel, 1.0f);
        x += w;
    }
    return layout;
}

float WrapImposterAngle(float difference)
{
    const float twoPi = 6.28318530718f;
    // The floor brings the difference into one turn from 0 up, also for negative input; the step
    // below moves the upper half down. A difference of 359.8 degrees becomes -0.2.
    float wrapped = difference - std::floor(difference / twoPi) * twoPi;
    if (wrapped > 3.14159265359f)
        wrapped -= twoPi;
    return wrapped;
}

bool ImposterAnglesChanged(float lastX, float lastY, float x, float y)
{
    // Infinity must be caught before the subtraction: wrapping an infinite difference gives NaN,
    // which compares false with the threshold and would read as no change. The same holds for
    // lastY.
    if (std::isinf(lastX))
        return true;
    if (std::fabs(WrapImposterAngle(x - lastX)) >= kImposterAngleThreshold)
        return true;
    if (std::isinf(lastY))
        return true;
    return std::fabs(WrapImposterAngle(y - lastY)) >= kImposterAngleThreshold;
}

void ComputeImposterBillboardParams(float angleX, float& angleFactor, float& offsetFactor)
{
    float degrees = angleX * 0.5f / 3.14159265359f * 360.0f;
    if (!(degrees <= 90.0f))
        degrees -= 360.0f; // a pitch of 350 degrees looks up by 10
    angleFactor = 1.0f - std::cos(degrees / 360.0f * 6.28318530718f);
    // The absolute value makes looking up and looking down by the same angle give the same offset.
    const float a = std::fabs(degrees);
    if (a < 40.0f)
    {
        offsetFactor = 0.1f;
        return;
    }
    const float s = std::clamp((a - 40.0f) / 50.0f, 0.0f, 1.0f);
    // A smooth curve from 0 at 40 degrees to 1 at 90. The floor of 0.1 joins it to the flat part
    // without a drop: at 45 degrees the curve alone is 0.028.
    offsetFactor = std::max(3.0f * s * s - 2.0f * s * s * s, 0.1f);
}

ImposterRenderTexture::ImposterRenderTexture(TreeDatabase& database)
    : m_TreeDatabase(database)
    , m_AngleX(std::numeric_limits<float>::infinity())
    , m_AngleY(std::numeric_limits<float>::infinity())
    , m_CameraOrientationMatrix(Matrix4x4f::identity)
{
    // Leaves the texture and camera null and m_Supported false, so UpdateImposters returns at
    // once.
    if (!RenderTexture::IsEnabled())
        return;
    m_Supported = true;

    const std::vector<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    std::vector<float> aspects;
    aspects.reserve(prototypes.size());
    for (const TreeDatabase::Prototype& prototype : prototypes)
        aspects.push_back(prototype.treeAspectRatio);
    ImposterAtlasLayout layout = LayOutImposterAtlas(aspects, m_ImposterSize, m_MaxTextureWidth);
    // Areas are indexed like the prototypes and laid out only here; a prototype added later gets
    // no strip from this object.
    m_Areas = std::move(layout.areas);

    m_Texture = KORVA_NEW_AS_ROOT_NO_POP(RenderTexture, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    if (m_Texture != nullptr)
    {
        Object::AllocateAndAssignInstanceID(m_Texture);
        m_Texture->Reset();
        m_Texture->SetHideFlags(kTextureHideFlags);
        m_Texture->SetWidth(layout.width);
        m_Texture->SetHeight(m_ImposterSize);
        m_Texture->SetColorFormat(static_cast<RenderTextureFormat>(0));
        m_Texture->SetDepthFormat(static_cast<DepthBufferFormat>(1));
        m_Texture->SetName("Tree Imposter Texture");
        m_Texture->SetMipMap(true);
        // A bias of -1 picks a mip level one finer than usual, which keeps distant billboards
        // sharper.
        m_Texture->SetMipMapBias(-1.0f);
        // Called last, once the size, formats and mip settings are in place.
        m_Texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    }
    // Matches the root that the NO_POP allocation left in place, so it must run even when the
    // texture is null.
    pop_allocation_root();

    Korva::GameObject& cameraObject = CreateGameObjectWithHideFlags("Imposter Camera", true, kCameraHideFlags, "Camera", nullptr);
    m_Camera = cameraObject.GetComponentT<Camera>();
    if (m_Camera != nullptr)
    {
        m_Camera->SetTargetTexture(m_Texture);
        m_Camera->SetClearFlags(kClearSolidColor);
        m_Camera->SetBackgroundColor(kImposterBackground);
        m_Camera->SetOrthographic(true);
        // With an empty mask the camera draws no scene objects; it supplies the target, clear,
        // viewport and matrices, and UpdateImposter draws the trees itself. Being disabled, it
        // renders only when asked.
        m_Camera->SetCullingMask(0);
        m_Camera->SetEnabled(false);
    }
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // The camera goes first because it still targets the texture; destroying its game object takes
    // the component along.
    if (m_Camera != nullptr)
        DestroyObjectHighLevel(m_Camera->GetGameObjectPtr());
    if (m_Texture != nullptr)
        DestroyObjectHighLevel(m_Texture);
}

void ImposterRenderTexture::UpdateImposters(Camera& drawingCamera)
{
    if (!m_Supported || m_Camera == nullptr || m_Texture == nullptr)
        return;
    Transform* drawingTransform = TransformOf(drawingCamera);
    Transform* imposterTransform = TransformOf(*m_Camera);
    if (drawingTransform == nullptr || imposterTransform == nullptr)
        return;

    const Vector3f euler = QuaternionToEuler(drawingTransform->GetRotation());
    // Lost means that neither surface is valid; the pictures are then repainted even if the camera
    // has not turned.
    const bool lost = !m_Texture->GetColorSurfaceHandle().IsValid() && !m_Texture->GetDepthSurfaceHandle().IsValid();
    if (!lost && !ImposterAnglesChanged(m_AngleX, m_AngleY, euler.x, euler.y))
        return;
    m_AngleX = euler.x;
    m_AngleY = euler.y;

    // Converts radians to degrees and drops the roll, so the pictures depend on just the two
    // angles compared above.
    imposterTransform->SetLocalEulerAngles(Vector3f(euler.x * 57.2958f, euler.y * 57.2958f, 0.0f));
    // Read after the turn, so it holds the orientation all strips share; UpdateImposter later
    // changes only the position.
    m_CameraOrientationMatrix = m_Camera->GetCameraToWorldMatrix();

    Camera* current = GetRenderManager().GetCurrentCameraPtr();
    // The previous repaint left the viewport on its last strip and clearing switched off, so both
    // are reset before the whole atlas is wiped.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(kClearSolidColor);
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, KorvaStr());

    const std::vector<TreeDatabase::Prototype>& prototypes = m_TreeDatabase.GetPrototypes();
    for (size_t i = 0; i < prototypes.size() && i < m_Areas.size(); ++i)
        UpdateImposter(m_Areas[i], prototypes[i]);

    // The render flags leave the hidden camera's state in place, so the camera that was current
    // must set up its own again before drawing goes on.
    if (current != nullptr)
        current->StandaloneSetup();
}

void ImposterRenderTexture::UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& prototype)
{
    static const Tintcraft::FastPropertyName kColor("_Color");
    static const Tintcraft::FastPropertyName kHalfOverCutoff("_HalfOverCutoff");
    static const Tintcraft::FastPropertyName kBendTree("_TerrainEngineBendTree");

    // A prototype without materials, or without a mesh below, keeps the plain background in its
    // strip.
    if (prototype.imposterMaterials.empty())
        return;
    Mesh* mesh = prototype.mesh;
    Transform* transform = TransformOf(*m_Camera);
    if (mesh == nullptr || transform == nullptr)
        return;

    // From the middle of the mesh bounds, back along the view far enough to see the whole tree.
    transform->SetPosition(Vector3f(0.0f, prototype.treeVisibleHeight - 0.5f * prototype.treeHeight, 0.0f));
    const Vector3f backward = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    // A tree 10 high and 6 wide puts the camera 32 units back. The projection is orthographic, so
    // the distance does not alter the picture's size.
    transform->SetPosition(transform->GetPosition() + backward * (2.0f * (prototype.treeHeight + prototype.treeWidth)));

    m_Camera->SetClearFlags(kClearNothing);
    m_Camera->SetNormalizedViewportRect(area);
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // This is half the visible height. A tree 12 wide and 6 high with ratio 2 gets aspect 1 and
    // size 6, a view of 12 by 12 that holds its full width.
    m_Camera->SetOrthographicSize(0.5f * std::max(prototype.treeWidth, prototype.treeHeight));
    // Must come before the draws below, since it puts this strip's viewport and matrices into
    // effect.
    m_Camera->StandaloneRender(kImposterRenderFlags, nullptr, KorvaStr());

    // The index i ties together a material, its colour, its cutoff and the mesh part passed to
    // DrawMesh, so a null material is skipped without shifting the rest.
    for (size_t i = 0; i < prototype.imposterMaterials.size(); ++i)
    {
        Korva::Material* material = prototype.imposterMaterials[i];
        if (material == nullptr)
            continue;
        // The colour and cutoff lists may be shorter than the material list; a material past their
        // end keeps its own value.
        if (i < prototype.materialColors.size())
            material->SetColor(kColor, prototype.materialColors[i]);
        if (i < prototype.halfOverCutoff.size())
            material->SetFloat(kHalfOverCutoff, prototype.halfOverCutoff[i]);
        // An identity matrix bends nothing, so the tree is pictured upright whatever was set on
        // the material before.
        material->SetMatrix(kBendTree, Matrix4x4f::identity);
        Shader* shader = material->GetShader();
        if (shader == nullptr)
            continue;
        const int passCount = material->GetPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            if (!CheckShouldRenderPass(pass, *shader))
                continue;
            const ChannelAssigns* channels = material->SetPass(pass, 0, true);
            // Drawn unrotated at the origin, the place the camera position above is worked out
            // for.
            if (channels != nullptr)
                DrawUtil::DrawMesh(*channels, *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, static_cast<int>(i));
        }
    }
}
