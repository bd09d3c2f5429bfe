// One step of a 32 × 32 interactive cloth hanging from two corners: through the layer (the
// cloth's fixed step, the physics manager's simulate and fetch with the write-back into the
// cloth's buffers, then ProcessMeshForRenderer), against the same soft body built and stepped by
// Bullet directly (one stepSimulation, the positions and normals copied out), with the same two
// static posts. Sleeping is off, so
// that every iteration is a step of a moving cloth.
#include "Runtime/Dynamics/InteractiveCloth.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
const int kClothSide = 32;
const float kClothSize = 2.0f;
const float kClothStep = 0.02f;
const float kClothHeight = 2.0f;

// Spreads the grid indices over a square centred on the origin in the plane y = 0. Index 0 gives 2
// × (0 - 0.5) = -1 and index 31 gives 2 × (1 - 0.5) = 1, so neighbours are 2 / 31, about 0.0645,
// apart. Callers add kClothHeight themselves where they need world positions.
Vector3f ClothPoint(int x, int z)
{
    return Vector3f(kClothSize * ((float)x / (kClothSide - 1) - 0.5f), 0.0f, kClothSize * ((float)z / (kClothSide - 1) - 0.5f));
}

// Both benchmarks build their cloth from this one list, so they have the same topology: 31 × 31
// cells of two triangles, 1922 triangles or 5766 indices. The highest index is 1023, well within
// 16 bits.
std::vector<uint16_t> ClothTriangles()
{
    std::vector<uint16_t> triangles;
    for (int z = 0; z + 1 < kClothSide; ++z)
        for (int x = 0; x + 1 < kClothSide; ++x)
        {
            // The first cell has a = 0, b = 1, c = 32 and d = 33, which gives the triangles (0,
            // 32, 1) and (1, 32, 33). In this order the faces look up along +y, in agreement with
            // the normals the mesh is given.
            const uint16_t a = (uint16_t)(z * kClothSide + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + kClothSide), d = (uint16_t)(c + 1);
            triangles.insert(triangles.end(), { a, c, b, b, c, d });
        }
    return triangles;
}

void StepClothThroughTheLayer(benchmark::State& state)
{
    // The benchmark library may enter this function several times while it looks for an iteration
    // count, but the engine's classes may already be started by then, so they are started only if
    // there is no message handler yet.
    if (Korva::GameObject::GetMessageHandlerPtr() == nullptr)
        StartEngineClasses();
    // Stays null when a time manager already exists. The clean-up at the end uses it to tell a
    // manager made here, which it must destroy, from one that belongs to somebody else.
    TimeManager* time = nullptr;
    if (GetTimeManagerPtr() == nullptr)
    {
        time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    // The same 0.02 s that the Bullet benchmark passes to stepSimulation, so that an iteration
    // covers equal simulated time on both sides.
    GetTimeManager().SetFixedDeltaTime(kClothStep);
    PhysicsManager* physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
    physics->AwakeFromLoad(kAwakeDefault);
    physics->SetSleepVelocity(0.0f);

    std::vector<Vector3f> positions, normals;
    for (int z = 0; z < kClothSide; ++z)
        for (int x = 0; x < kClothSide; ++x)
        {
            positions.push_back(ClothPoint(x, z));
            normals.push_back(Vector3f(0.0f, 1.0f, 0.0f));
        }
    const std::vector<uint16_t> triangles = ClothTriangles();
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(triangles.data(), (unsigned)triangles.size(), 0, kPrimitiveTriangles);

    std::vector<Korva::GameObject*> made;
    Korva::GameObject* clothObject = MakeActiveGameObjectForTest(Vector3f(0.0f, kClothHeight, 0.0f));
    made.push_back(clothObject);
    InteractiveCloth* cloth = AddResetComponentForTest<InteractiveCloth>(*clothObject, kInteractiveClothClassID);
    // Columns 0 and 31 of row 0 put the posts at (-1, 2, -1) and (1, 2, -1), where the cloth's two
    // corners are. A post reaches 0.025 from its centre and the next vertex is 0.0645 away, so
    // just the corner vertex starts inside it.
    for (int corner : { 0, kClothSide - 1 })
    {
        Korva::GameObject* post = MakeActiveGameObjectForTest(ClothPoint(corner, 0) + Vector3f(0.0f, kClothHeight, 0.0f));
        AddResetComponentForTest<BoxCollider>(*post, kBoxColliderClassID)->SetSize(Vector3f(0.05f, 0.05f, 0.05f));
        made.push_back(post);
        ClothAttachment attachment;
        attachment.m_Collider = post->GetComponentT<BoxCollider>();
        cloth->GetAttachedColliders().push_back(attachment);
    }
    cloth->SetMesh(PPtr<Mesh>(mesh));

    for (auto _ : state)
    {
        cloth->FixedUpdate();
        physics->FixedUpdate();
        cloth->ProcessMeshForRenderer();
        // Marks the drawn vertices as used, so that the compiler cannot treat the result of the
        // loop as dead.
        benchmark::DoNotOptimize(cloth->GetDrawnVertices().data());
    }
    // An item is one vertex, 1024 for each iteration, as in the Bullet benchmark, which makes the
    // two rates comparable.
    state.SetItemsProcessed(state.iterations() * kClothSide * kClothSide);

    // The cloth and the posts go first, while the physics manager still exists. Each manager is
    // then taken out of the context before it is destroyed, so that no lookup can return a dead
    // one.
    for (Korva::GameObject* gameObject : made)
        DestroyObjectHighLevel(gameObject);
    DestroySingleObject(mesh);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(physics);
    if (time != nullptr)
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
    }
}

void StepClothWithBullet(benchmark::State& state)
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    btSoftBodyWorldInfo& info = world.getWorldInfo();
    // Bullet's soft bodies take their gravity from the world info and its rigid bodies from
    // setGravity, so the value has to be set in both places.
    info.m_gravity = btVector3(0.0f, -9.81f, 0.0f);
    info.m_sparsesdf.Initialize();

    const int count = kClothSide * kClothSide;
    std::vector<btVector3> points;
    for (int z = 0; z < kClothSide; ++z)
        for (int x = 0; x < kClothSide; ++x)
        {
            const Vector3f p = ClothPoint(x, z);
            points.push_back(btVector3(p.x, p.y + kClothHeight, p.z));
        }
    // The layer's masses: the triangles' areas at density 1, a third to each corner.
    const std::vector<uint16_t> triangles = ClothTriangles();
    std::vector<btScalar> masses(count, 0.0f);
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        // Half the length of the cross product is the triangle's area: 0.5 × 0.0645 × 0.0645 =
        // 0.00208, so each corner gets 0.00069. An inner vertex belongs to six triangles and
        // collects 0.00416, the area of one cell. All the masses together come to 4, the area of
        // the cloth.
        const btScalar share = 0.5f * (points[triangles[t + 1]] - points[triangles[t]]).cross(points[triangles[t + 2]] - points[triangles[t]]).length() / 3.0f;
        for (int c = 0; c < 3; ++c)
            masses[triangles[t + c]] += share;
    }
    btSoftBody body(&info, count, points.data(), masses.data());
    // Used as a set of the edges already linked. The smaller index comes first in the key, so an
    // edge met from either side has the same key: the diagonal of the first cell is 32 to 1 in one
    // triangle and 1 to 32 in the next, both (1, 32). A second link on a shared edge would be
    // solved twice and make that edge stiffer.
    std::map<std::pair<int, int>, bool> edges;
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        for (int e = 0; e < 3; ++e)
        {
            const int a = std::min(triangles[t + e], triangles[t + (e + 1) % 3]);
            const int b = std::max(triangles[t + e], triangles[t + (e + 1) % 3]);
            if (edges.emplace(std::make_pair(a, b), true).second)
                body.appendLink(a, b);
        }
        body.appendFace(triangles[t], triangles[t + 1], triangles[t + 2]);
    }
    body.m_cfg.piterations = 5;
    body.m_cfg.kDF = 0.5f;
    body.getCollisionShape()->setMargin(0.2f);
    // To Bullet a mass of zero means an immovable node. This must follow the construction of the
    // body, which gives the corners their share of the area. The corners hang by this alone,
    // whereas the layer's cloth hangs by its attachments to the posts.
    body.setMass(0, 0.0f);
    body.setMass(kClothSide - 1, 0.0f);
    world.addSoftBody(&body);
    // The two posts the corners hang from, which the cloth collides with as the layer's does.
    btBoxShape postShape(btVector3(0.025f, 0.025f, 0.025f));
    std::vector<std::unique_ptr<btRigidBody> > posts;
    for (int corner : { 0, kClothSide - 1 })
    {
        // Zero mass makes the body static, and without a motion state it takes its place from
        // m_startWorldTransform.
        btRigidBody::btRigidBodyConstructionInfo postInfo(0.0f, nullptr, &postShape);
        postInfo.m_startWorldTransform.setOrigin(points[corner]);
        posts.emplace_back(new btRigidBody(postInfo));
        world.addRigidBody(posts.back().get());
    }

    std::vector<btVector3> outPositions(count), outNormals(count);
    for (auto _ : state)
    {
        // With a maximum of 0 substeps Bullet does not accumulate time or interpolate: it makes
        // exactly one step of the length passed first.
        world.stepSimulation(kClothStep, 0, kClothStep);
        for (int i = 0; i < count; ++i)
        {
            outPositions[i] = body.m_nodes[i].m_x;
            outNormals[i] = body.m_nodes[i].m_n;
        }
        benchmark::DoNotOptimize(outPositions.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The world keeps plain pointers. The body and the posts are declared after it and so are
    // destroyed before it, which means they must be taken out while they are still alive.
    world.removeSoftBody(&body);
    for (std::unique_ptr<btRigidBody>& post : posts)
        world.removeRigidBody(post.get());
}
}

BENCHMARK(StepClothWithBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepClothThroughTheLayer)->Unit(benchmark::kMicrosecond);
