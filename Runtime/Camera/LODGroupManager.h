// LODGroupManager: the values every registered LOD group needs for a quick choice of its level of
// detail (its world reference point and the distance up to which each level is used), and the
// per-camera computation of one 8-bit level mask and one fade value per group. Entry 0 is
// reserved for disabled groups and always selects nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class LODGroup;
struct CullingParameters;

// The levels one group can hold.
enum { kMaximumLODLevels = 8 };

class LODGroupManager
{
public:
    struct LODSelectionData
    {
        Vector3f worldReferencePoint;
        // Beyond the square root of this nothing of the group is drawn.
        float maxDistanceSqr;
        // Per level: world size / screen-relative height, the distance up to which it is used.
        float distances[kMaximumLODLevels];
        int lodCount;
        // Width of the cross-fade zone before each switch; 0 for no fade.
        float fadeDistance;
        LODGroup* lodGroup;
        // 0, or the mask used whatever the distance.
        uint32_t forceLODMask;
    };

    LODGroupManager();

    // Appends an entry for the group and tells the group its index.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last entry moves into the group's place (its group is told); the group's index is -1.
    void RemoveLODGroup(LODGroup& group);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint);
    void SetForceLODMask(int index, uint32_t mask);
    void ClearAllForceLODMask();

    // One mask and one fade per entry into arrays of GetLODGroupCount() elements.
    void CalculateLODMasks(const CullingParameters& parameters, uint8_t* outMasks, float* outFades) const;
    // The fade of a renderer with those level bits in the group of that entry.
    static float CalculateLODFade(size_t index, uint32_t rendererMask, const uint8_t* masks, const float* fades);
    // One entry seen from `position`; k is twice the visible half height per unit of distance
    // (the orthographic size for orthographic cameras) divided by the LOD bias.
    uint8_t CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& position, float k, float& outFade) const;
    uint8_t CalculateOrthoLODMask(const LODSelectionData& data, float k, float& outFade) const;

    size_t GetLODGroupCount() const { return m_SelectionData.size(); }
    const LODSelectionData& GetSelectionData(size_t index) const { return m_SelectionData[index]; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    // The first level from the maximum LOD level whose distance passes the test, with the fade
    // rule; 0 when none does.
    template<class PassesLevel>
    uint8_t SelectLevel(const LODSelectionData& data, float value, PassesLevel passes, float& outFade) const;

    dynamic_array<LODSelectionData> m_SelectionData;
    float m_LODBias;
    int m_MaximumLODLevel;
};

// size / height; a level of height 0 or less is used at any distance.
float CalculateLODDistance(float relativeScreenHeight, float size);
// tan of half the field of view (given in degrees).
float CalculateFOVHalfAngle(const CullingParameters& parameters);
// The screen-relative height of an object of that size at that distance.
float DistanceToRelativeHeight(const CullingParameters& parameters, float distance, float size);
// Twice the visible half height per unit of distance (the orthographic size for orthographic
// cameras), and that per pixel of the camera's height.
void CalculateLODFudge(const CullingParameters& parameters, float& outFudge, float& outFudgePerPixel);

void InitializeLODGroupManager();
void CleanupLODGroupManager();
LODGroupManager& GetLODGroupManager();
LODGroupManager* GetLODGroupManagerPtr();
