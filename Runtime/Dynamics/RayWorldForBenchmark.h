// The world of the physics query benchmarks: a grid of 100 by 100 static unit box colliders,
// 3 units apart, in a physics manager of its own, and one ray per cell falling straight down from
// 2 units up, off the cell's centre by up to a unit (about half of them meet the box), listed
// tile after tile of 16 by 16 cells.
#pragma once

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace PhysicsBenchmarks
{
const int kGridSide = 100;
const float kCellSpacing = 3.0f;
const int kTileSide = 16;
const float kRayHeight = 2.0f;
const float kRayLength = 4.0f;

// The grid of boxes and the rays over it, in tile order.
class RayWorldForBenchmark
{
public:
    RayWorldForBenchmark()
    {
        StartEngineClassesOnce();
        m_Physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kAwakeDefault);
        for (int row = 0; row < kGridSide; ++row)
        {
            for (int column = 0; column < kGridSide; ++column)
            {
                Korva::GameObject* gameObject = MakeActiveGameObjectForTest(Vector3f((float)column * kCellSpacing, 0.0f, (float)row * kCellSpacing));
                AddResetComponentForTest<BoxCollider>(*gameObject, kBoxColliderClassID);
                m_GameObjects.push_back(gameObject);
            }
        }
        // One ray per cell, a tile after another, off the cell's centre by up to a unit.
        for (int tileRow = 0; tileRow < kGridSide; tileRow += kTileSide)
        {
            for (int tileColumn = 0; tileColumn < kGridSide; tileColumn += kTileSide)
            {
                m_TileStarts.push_back(m_Segments.size());
                for (int row = tileRow; row < std::min(tileRow + kTileSide, kGridSide); ++row)
                {
                    for (int column = tileColumn; column < std::min(tileColumn + kTileSide, kGridSide); ++column)
                    {
                        const int cell = row * kGridSide + column;
                        const float offsetX = (float)((cell * 37) % 200 - 100) / 100.0f;
                        const float offsetZ = (float)((cell * 61) % 200 - 100) / 100.0f;
                        const Vector3f from((float)column * kCellSpacing + offsetX, kRayHeight, (float)row * kCellSpacing + offsetZ);
                        m_Segments.push_back(BatchedRaycast((uint32_t)cell, from, from - Vector3f(0.0f, kRayLength, 0.0f)));
                    }
                }
            }
        }
        m_TileStarts.push_back(m_Segments.size());
        // The broad phase settles its tree in the steps of a running game.
        for (int i = 0; i < 10; ++i)
            m_Physics->FixedUpdate();
    }

    ~RayWorldForBenchmark()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
    }

    PhysicsManager& Physics() { return *m_Physics; }
    // The top centre of the cell's box.
    static Vector3f CellTop(int cell) { return Vector3f((float)(cell % kGridSide) * kCellSpacing, 0.5f, (float)(cell / kGridSide) * kCellSpacing); }
    const std::vector<BatchedRaycast>& Segments() const { return m_Segments; }
    // Where each tile's rays start in the segments, and the end after the last.
    const std::vector<size_t>& TileStarts() const { return m_TileStarts; }

private:
    PhysicsManager* m_Physics = nullptr;
    std::vector<Korva::GameObject*> m_GameObjects;
    std::vector<BatchedRaycast> m_Segments;
    std::vector<size_t> m_TileStarts;
};

}
