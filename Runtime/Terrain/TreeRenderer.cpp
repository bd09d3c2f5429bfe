// TreeRenderer: the calls the terrain component makes; none draws anything yet.
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Terrain/TreeDatabase.h"

ColorRGBA32 TreeBillboardColor(ColorRGBA32 color, ColorRGBA32 lightmapColor)
{
    const auto channel = [](uint8_t c, uint8_t lightmap) {
        const float value = std::max(0.0f, (c / 255.0f) * (lightmap / 255.0f));
        return static_cast<uint8_t>((value > 1.0f ? 255.0f : value * 255.0f) + 0.5f);
    };
    return ColorRGBA32(channel(color.r, lightmapColor.r), channel(color.g, lightmapColor.g), channel(color.b, lightmapColor.b), channel(color.a, lightmapColor.a));
}

void WriteTreeBillboardVertices(TreeBillboardVertex* corners, const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale, ColorRGBA32 color, const Rectf& strip)
{
    const float most = std::max(size.width, size.height);
    const float halfSize = most * widthScale * 0.5f;
    const float halfWidth = size.width * widthScale * 0.5f;
    const float bottom = -(size.height - size.visibleHeight + (most - size.height) * 0.5f) * heightScale;
    const float top = ((most - size.height) * 0.5f + size.visibleHeight) * heightScale;
    const float u[2] = { strip.x, strip.x + strip.width };
    for (int corner = 0; corner < 4; ++corner)
    {
        const bool right = (corner & 1) != 0;
        const bool upper = (corner & 2) != 0;
        corners[corner].position = position;
        corners[corner].color = color;
        corners[corner].uv0 = Vector2f(u[right ? 1 : 0], upper ? halfSize : -halfSize);
        corners[corner].uv1 = Vector2f(right ? halfWidth : -halfWidth, upper ? top : bottom);
    }
}

AABB TreeBillboardBounds(const Vector3f& position, const TreeBillboardSize& size, float widthScale, float heightScale)
{
    const float halfWidth = size.width * widthScale * 0.5f;
    return AABB(Vector3f(position.x, position.y + (size.visibleHeight - 0.5f * size.height) * heightScale, position.z),
                Vector3f(halfWidth, 0.5f * size.height * heightScale, halfWidth));
}

void BuildTreeBillboardIndices(const std::vector<int>& vertexOrder, std::vector<uint32_t>& indices)
{
    indices.resize(vertexOrder.size() * 6);
    uint32_t* out = indices.data();
    for (int tree : vertexOrder)
    {
        const uint32_t b = static_cast<uint32_t>(tree) * 4;
        const uint32_t quad[6] = { b, b + 1, b + 2, b + 2, b + 1, b + 3 };
        out = std::copy(quad, quad + 6, out);
    }
}

AABB ScaledTreeMeshBounds(const AABB& meshBounds, float widthScale, float heightScale)
{
    const Vector3f& c = meshBounds.m_Center;
    const Vector3f& e = meshBounds.m_Extent;
    return AABB(Vector3f(c.x, c.y + e.y * (heightScale - 1.0f), c.z), Vector3f(e.x * widthScale, e.y * heightScale, e.z * widthScale));
}

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
    : m_Database(&database)
    , m_Position(position)
    , m_LightmapIndex(lightmapIndex)
{
}

void TreeRenderer::ReloadTrees()
{
}

void TreeRenderer::InjectTree(const TreeInstance&)
{
}

void TreeRenderer::RemoveTrees(const Vector3f&, float, int)
{
}

void TreeRenderer::Render(Camera&, const dynamic_array<Light*>&, float, float, float, int, int)
{
}

void TreeRenderer::CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>&, dynamic_array<AABB>&) const
{
}
