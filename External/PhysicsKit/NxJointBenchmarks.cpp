// One fixed step of a chain of 100 links hanging from the world by hinges, swinging from level:
// through the kit layer (simulate and fetch of the kit's actors and revolute joints), against the
// same chain of the library's bodies and six-degree-of-freedom spring constraints stepped by the
// library directly. The links never sleep and never touch each other, so that every iteration
// solves the same 100 joints.
#include "External/PhysicsKit/NxJoint.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <memory>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"

namespace
{
const int kLinkCount = 100;
const float kChainStep = 0.02f;
const float kLinkHalfLength = 0.25f;
const float kLinkHalfWidth = 0.05f;
const int kChainIterations = 6;
// Links lie along x from the world's origin, each hinged about z at its end to the one before.
float LinkCentre(int index)
{
    return (2.0f * (float)index + 1.0f) * kLinkHalfLength;
}

// Every link's shape in group 1, which does not collide with itself.
const int kLinkGroup = 1;

void ChainThroughTheKit(benchmark::State& state)
{
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc());
    NxSceneDesc sceneDesc;
    sceneDesc.gravity = NxVec3(0.0f, -9.81f, 0.0f);
    NxScene* scene = sdk->createScene(sceneDesc);
    scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    scene->setGroupCollisionFlag(kLinkGroup, kLinkGroup, false);
    NxActor* previous = nullptr;
    for (int i = 0; i < kLinkCount; ++i)
    {
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(kLinkHalfLength, kLinkHalfWidth, kLinkHalfWidth);
        box.group = kLinkGroup;
        NxBodyDesc body;
        body.mass = 1.0f;
        body.solverIterationCount = kChainIterations;
        body.sleepLinearVelocity = 0.0f;
        body.sleepAngularVelocity = 0.0f;
        NxActorDesc actorDesc;
        actorDesc.shapes.push_back(&box);
        actorDesc.body = &body;
        actorDesc.globalPose.t = NxVec3(LinkCentre(i), 0.0f, 0.0f);
        NxActor* link = scene->createActor(actorDesc);
        NxRevoluteJointDesc joint;
        joint.actor[0] = link;
        joint.actor[1] = previous;
        joint.localAnchor[0] = NxVec3(-kLinkHalfLength, 0.0f, 0.0f);
        joint.localAnchor[1] = previous != nullptr ? NxVec3(kLinkHalfLength, 0.0f, 0.0f) : NxVec3(0.0f, 0.0f, 0.0f);
        scene->createJoint(joint);
        previous = link;
    }
    for (int i = 0; i < 10; ++i)
    {
        scene->simulate(kChainStep);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    for (auto _ : state)
    {
        scene->simulate(kChainStep);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        benchmark::DoNotOptimize(previous->getGlobalPosition());
    }
    sdk->releaseScene(*scene);
    sdk->release();
    state.SetItemsProcessed(state.iterations() * kLinkCount);
}
BENCHMARK(ChainThroughTheKit)->Name("PhysicsFixedStep100LinkHingeChain_Kit")->Unit(benchmark::kMicrosecond);

void ChainThroughBullet(benchmark::State& state)
{
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    world.getSolverInfo().m_numIterations = kChainIterations;
    btBoxShape box(btVector3(kLinkHalfLength, kLinkHalfWidth, kLinkHalfWidth));
    btVector3 inertia;
    box.calculateLocalInertia(1.0f, inertia);
    btRigidBody fixed(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
    std::vector<std::unique_ptr<btRigidBody> > links;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint> > joints;
    // The hinge's axis is z: the frames' x axis along it.
    const btMatrix3x3 basis(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    for (int i = 0; i < kLinkCount; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(LinkCentre(i), 0.0f, 0.0f));
        links.emplace_back(new btRigidBody(info));
        btRigidBody& link = *links.back();
        link.setActivationState(DISABLE_DEACTIVATION);
        // The links' group does not collide with itself.
        world.addRigidBody(&link, 2, ~2);
        btRigidBody& before = i > 0 ? *links[(size_t)i - 1] : fixed;
        const btTransform frameInLink(basis, btVector3(-kLinkHalfLength, 0.0f, 0.0f));
        const btTransform frameInBefore(basis, i > 0 ? btVector3(kLinkHalfLength, 0.0f, 0.0f) : btVector3(0.0f, 0.0f, 0.0f));
        joints.emplace_back(new btGeneric6DofSpring2Constraint(link, before, frameInLink, frameInBefore));
        btGeneric6DofSpring2Constraint& joint = *joints.back();
        for (int axis = 0; axis < 6; ++axis)
            joint.setLimit(axis, 0.0f, 0.0f);
        joint.setLimit(3, 1.0f, -1.0f);
        world.addConstraint(&joint, true);
    }
    for (int i = 0; i < 10; ++i)
        world.stepSimulation(kChainStep, 0, kChainStep);
    for (auto _ : state)
    {
        world.stepSimulation(kChainStep, 0, kChainStep);
        benchmark::DoNotOptimize(links.back()->getWorldTransform());
    }
    for (std::unique_ptr<btGeneric6DofSpring2Constraint>& joint : joints)
        world.removeConstraint(joint.get());
    for (std::unique_ptr<btRigidBody>& link : links)
        world.removeRigidBody(link.get());
    state.SetItemsProcessed(state.iterations() * kLinkCount);
}
BENCHMARK(ChainThroughBullet)->Name("PhysicsFixedStep100LinkHingeChain_BulletDirect")->Unit(benchmark::kMicrosecond);
}
