// The LOD group manager's entries and the level choice per camera: perspective cameras by the
// distance to each group's reference point, orthographic cameras by their size alone.
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
LODGroupManager* gLODGroupManager = nullptr;

PROFILER_INFORMATION(gComputeLODProfile, "LOD.ComputeLOD", kProfilerRender);

constexpr float kPi = 3.14159265358979323846f;
}

float CalculateLODDistance(float relativeScreenHeight, float size)
{
    // A level that never gets too small on screen stays to any distance; dividing by its zero
    // height would give the same for a positive size but NaN for a size of 0.
    if (!(relativeScreenHeight > 0.0f))
        return std::numeric_limits<float>::infinity();
    return size / relativeScreenHeight;
}

float CalculateFOVHalfAngle(const CullingParameters& parameters)
{
    return std::tan(parameters.lodFieldOfView * kPi / 360.0f);
}

float DistanceToRelativeHeight(const CullingParameters& parameters, float distance, float size)
{
    if (parameters.isOrthographic)
        return (size * 0.5f) / parameters.lodOrthoSize;
    return (size * 0.5f) / (distance * CalculateFOVHalfAngle(parameters));
}

void CalculateLODFudge(const CullingParameters& parameters, float& outFudge, float& outFudgePerPixel)
{
    outFudge = 2.0f * (parameters.isOrthographic ? parameters.lodOrthoSize : CalculateFOVHalfAngle(parameters));
    outFudgePerPixel = parameters.cameraPixelHeight != 0 ? outFudge / (float)parameters.cameraPixelHeight : 0.0f;
}

LODGroupManager::LODGroupManager()
    : m_SelectionData(MemLabelId(kMemRendererId))
    , m_LODBias(1.0f)
    , m_MaximumLODLevel(0)
{
    // The reserved entry of disabled groups: never evaluated, always mask 0.
    m_SelectionData.push_back(LODSelectionData());
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = (int)m_SelectionData.size();
    m_SelectionData.push_back(LODSelectionData());
    group.SetLODGroupManagerIndex(index);
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    m_SelectionData[index].forceLODMask = 0;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupManagerIndex();
    if (index <= 0 || (size_t)index >= m_SelectionData.size())
        return;
    const size_t last = m_SelectionData.size() - 1;
    if ((size_t)index != last)
    {
        m_SelectionData[index] = m_SelectionData[last];
        if (LODGroup* moved = m_SelectionData[index].lodGroup)
            moved->NotifyLODGroupManagerIndexChange(index);
    }
    m_SelectionData.pop_back();
    group.SetLODGroupManagerIndex(-1);
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    if (index <= 0 || (size_t)index >= m_SelectionData.size())
        return;
    LODSelectionData& data = m_SelectionData[index];
    const int lodCount = std::min(group.GetLODCount(), (int)kMaximumLODLevels);
    data.worldReferencePoint = worldReferencePoint;
    data.lodGroup = &group;
    data.lodCount = lodCount;
    float maxDistance = 0.0f;
    for (int i = 0; i < kMaximumLODLevels; ++i)
    {
        data.distances[i] = i < lodCount ? CalculateLODDistance(group.GetLOD(i).screenRelativeHeight, worldSize) : 0.0f;
        if (i < lodCount)
            maxDistance = std::max(maxDistance, data.distances[i]);
    }
    data.maxDistanceSqr = maxDistance * maxDistance;

    // The zone is as wide as the distance between the first level's switch and where it would
    // switch at a height larger by the transition height; a first level no taller than the
    // transition height leaves no room for a zone.
    data.fadeDistance = 0.0f;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > 0.00001f && lodCount > 0)
    {
        const float firstHeight = group.GetLOD(0).screenRelativeHeight;
        if (firstHeight - transition > 0.00001f)
            data.fadeDistance = worldSize / (firstHeight - transition) - worldSize / firstHeight;
    }
}

void LODGroupManager::UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint)
{
    if (index <= 0 || (size_t)index >= m_SelectionData.size())
        return;
    m_SelectionData[index].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::SetForceLODMask(int index, uint32_t mask)
{
    if (index <= 0 || (size_t)index >= m_SelectionData.size())
        return;
    m_SelectionData[index].forceLODMask = mask;
}

void LODGroupManager::ClearAllForceLODMask()
{
    for (LODSelectionData& data : m_SelectionData)
        data.forceLODMask = 0;
}

template<class PassesLevel>
uint8_t LODGroupManager::SelectLevel(const LODSelectionData& data, float value, PassesLevel passes, float& outFade) const
{
    const int startLevel = std::clamp(m_MaximumLODLevel, 0, (int)kMaximumLODLevels);
    uint32_t bit = 1u << startLevel;
    for (int i = startLevel; i < data.lodCount; ++i, bit <<= 1)
    {
        if (!passes(data.distances[i]))
            continue;
        const float remaining = data.distances[i] - value;
        if (data.fadeDistance > 0.0f && data.fadeDistance > remaining)
        {
            // Inside the zone before the switch both this level and the next are drawn.
            outFade = remaining / data.fadeDistance;
            return (uint8_t)(bit | (bit << 1));
        }
        outFade = 1.0f;
        return (uint8_t)bit;
    }
    return 0;
}

uint8_t LODGroupManager::CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& position, float k, float& outFade) const
{
    if (data.forceLODMask != 0)
    {
        outFade = 1.0f;
        return (uint8_t)(data.forceLODMask & 0xFF);
    }
    outFade = 0.0f;
    const float value = k * Magnitude(position - data.worldReferencePoint);
    const float valueSqr = value * value;
    if (!(valueSqr <= data.maxDistanceSqr))
        return 0;
    return SelectLevel(data, value, [valueSqr](float distance) { return distance * distance > valueSqr; }, outFade);
}

uint8_t LODGroupManager::CalculateOrthoLODMask(const LODSelectionData& data, float k, float& outFade) const
{
    if (data.forceLODMask != 0)
    {
        outFade = 1.0f;
        return (uint8_t)(data.forceLODMask & 0xFF);
    }
    outFade = 0.0f;
    return SelectLevel(data, k, [k](float distance) { return distance > k; }, outFade);
}

void LODGroupManager::CalculateLODMasks(const CullingParameters& parameters, uint8_t* outMasks, float* outFades) const
{
    PROFILER_AUTO(gComputeLODProfile, nullptr);
    if (m_SelectionData.empty())
        return;
    const float halfHeight = parameters.isOrthographic ? parameters.lodOrthoSize : CalculateFOVHalfAngle(parameters);
    // A bias of 0 (what the quality settings keep of a bias that is not positive) makes every
    // group infinitely small: only forced masks are drawn.
    const bool anyVisible = m_LODBias > 0.0f;
    const float k = anyVisible ? 2.0f * halfHeight / m_LODBias : 0.0f;
    outMasks[0] = 0;
    outFades[0] = 0.0f;
    for (size_t i = 1; i < m_SelectionData.size(); ++i)
    {
        const LODSelectionData& data = m_SelectionData[i];
        if (!anyVisible && data.forceLODMask == 0)
        {
            outMasks[i] = 0;
            outFades[i] = 0.0f;
            continue;
        }
        if (parameters.isOrthographic)
            outMasks[i] = CalculateOrthoLODMask(data, k, outFades[i]);
        else
            outMasks[i] = CalculatePerspectiveLODMask(data, parameters.lodPosition, k, outFades[i]);
    }
}

float LODGroupManager::CalculateLODFade(size_t index, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    const float kOpaque = 0.999f;
    if (rendererMask == 0)
        return kOpaque;
    const uint32_t mask = masks[index];
    if ((mask & rendererMask) == mask)
        return kOpaque;
    uint32_t highest = 0x80;
    while ((highest & mask) == 0)
        highest >>= 1;
    // Two bits mean a cross-fade between the lower (current) level and the one after it.
    const bool twoLevels = (mask & (mask - 1)) != 0;
    const uint32_t currentLevelBit = twoLevels ? highest >> 1 : highest;
    const float fade = fades[index];
    const float value = (rendererMask & currentLevelBit) != 0 ? fade : 1.0f - fade;
    return std::clamp(value, 0.0f, kOpaque);
}

void InitializeLODGroupManager()
{
    if (gLODGroupManager != nullptr)
        return;
    gLODGroupManager = KORVA_NEW_AS_ROOT_NO_POP(LODGroupManager, MemLabelId(kMemRendererId))();
    set_root_allocation(gLODGroupManager, MemLabelId(kMemRendererId), "Rendering", "LODGroupManager");
}

void CleanupLODGroupManager()
{
    KORVA_DELETE(gLODGroupManager, MemLabelId(kMemRendererId));
}

LODGroupManager& GetLODGroupManager()
{
    return *gLODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return gLODGroupManager;
}
