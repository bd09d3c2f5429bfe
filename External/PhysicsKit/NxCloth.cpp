// Cloth as the library's soft body: a node per welded vertex, links along the triangle edges
// (and two edges apart for bending), thickness as the collision margin. What the soft body does
// not do is done here around each step: accelerations, attachments, the skinned region of each
// particle, tearing (a split vertex and a soft body rebuilt from the torn mesh), sleeping, and
// the write-back into the caller's buffers.
#include "External/PhysicsKit/NxCloth.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletSoftBody/btSoftBody.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxClothMesh.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"

namespace
{
// Particles with no triangle of their own still carry a little mass.
const float kMinParticleMass = 1e-6f;
// Stiffness the solver never divides by.
const float kMinStiffness = 1e-5f;
// At most this many vertices split in one step, so a cloth torn apart at once stays bounded.
const int kMaxTearsPerStep = 16;

bool NonNegativeFinite(float value) { return std::isfinite(value) && value >= 0.0f; }

template<class T>
T& Element(void* begin, NxU32 stride, NxU32 index)
{
    // The stride is widened to size_t before the multiplication, so the byte offset is not cut to
    // 32 bits on a 64-bit build: a stride of 32 at index 200,000,000 gives 6.4 billion. Nothing
    // here checks the range; the callers keep the index within the buffer.
    return *reinterpret_cast<T*>(static_cast<char*>(begin) + (size_t)stride * index);
}

template<class T>
const T& Element(const void* begin, NxU32 stride, NxU32 index)
{
    return *reinterpret_cast<const T*>(static_cast<const char*>(begin) + (size_t)stride * index);
}

// Whether the point lies inside (or on) the shape as it is placed now.
bool ShapeContains(const NxShape& shape, const NxVec3& point)
{
    const btCollisionShape* collisionShape = shape.getCollisionShape();
    // Concave shapes count as containing nothing, so attachToShape takes no particles from them.
    // The cast to btConvexShape below relies on this test.
    if (collisionShape == nullptr || !collisionShape->isConvex())
        return false;
    btGjkEpaSolver2::sResults results;
    // The point is tested as a sphere of radius zero, so no slack is added around the shape. The
    // distance is negative inside and zero on the surface.
    const btScalar distance = btGjkEpaSolver2::SignedDistance(ToBullet(point), 0.0f, static_cast<const btConvexShape*>(collisionShape), ToBullet(shape.getGlobalPose()), results);
    return distance <= 0.0f;
}
}

// Every condition is phrased so that a NaN fails it: !(thickness > 0.0f) turns NaN down, where
// thickness <= 0.0f would let it through.
bool NxClothDesc::isValid() const
{
    // The position buffer must hold at least the untorn mesh. Space beyond that is optional, and
    // it is what splitParticle uses up when the cloth tears.
    if (clothMesh == nullptr || meshData.verticesPosBegin == nullptr || meshData.maxVertices < clothMesh->getNbVertices())
        return false;
    if (meshData.verticesPosByteStride < sizeof(NxVec3) || (meshData.verticesNormalBegin != nullptr && meshData.verticesNormalByteStride < sizeof(NxVec3)))
        return false;
    // Indices are written as uint16_t, so a caller who wants them must set the 16-bit flag and
    // give a stride of at least two bytes. Without an index buffer neither matters.
    if (meshData.indicesBegin != nullptr && (meshData.indicesByteStride < sizeof(uint16_t) || (meshData.flags & NX_MDF_16_BIT_INDICES) == 0))
        return false;
    if (!IsFiniteValue(globalPose) || !(thickness > 0.0f) || !(density > 0.0f) || !std::isfinite(thickness) || !std::isfinite(density))
        return false;
    return NonNegativeFinite(bendingStiffness) && std::isfinite(stretchingStiffness) && NonNegativeFinite(dampingCoefficient) && NonNegativeFinite(friction)
        && std::isfinite(pressure) && std::isfinite(tearFactor) && IsFiniteValue(externalAcceleration);
}

// Uses the descriptor as it stands and dereferences its mesh at once, so one that isValid() turns
// down must not reach this point. The rest shape is the mesh moved by the global pose, which means
// that all later work is in world space.
NxCloth::NxCloth(NxScene& scene, const NxClothDesc& desc)
    : m_Scene(scene)
    , m_Mesh(desc.clothMesh)
    , m_Desc(desc)
    , m_Body(nullptr)
    , m_InWorld(false)
    , m_Closed(false)
    , m_TopologyWritten(false)
    , m_Sleeping(false)
    , m_WakeCounter(desc.wakeUpCounter)
{
    userData = desc.userData;
    m_Mesh->addReference();
    const NxKitArray<NxVec3>& points = m_Mesh->getPoints();
    m_RestPositions.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        m_RestPositions[i] = FromBullet(ToBullet(desc.globalPose) * ToBullet(points[i]));
    // The cloth works on its own copy of the triangles, because tearing rewrites their indices and
    // the mesh must keep its own.
    m_Triangles = m_Mesh->getTriangles();
    // A particle that is its own parent is an original vertex. currentPosition() stops climbing
    // when it meets one.
    m_Parents.resize(points.size());
    for (size_t i = 0; i < m_Parents.size(); ++i)
        m_Parents[i] = (uint16_t)i;

    // Density spread over the triangles' areas, a third of each to each corner.
    m_Masses.assign(points.size(), 0.0f);
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const NxVec3& a = m_RestPositions[m_Triangles[t]];
        // The cross product is twice the triangle's area, hence the 0.5 below. A right triangle
        // with legs of 1 and a density of 3 has area 0.5 and mass 1.5, so each corner receives
        // 0.5.
        const NxVec3 area = Cross(m_RestPositions[m_Triangles[t + 1]] - a, m_RestPositions[m_Triangles[t + 2]] - a);
        const float share = desc.density * 0.5f * Magnitude(area) / 3.0f;
        for (int corner = 0; corner < 3; ++corner)
            m_Masses[m_Triangles[t + corner]] += share;
    }
    // A mass of zero would make the soft body treat the particle as immovable, the state
    // buildBody() reserves for pinned particles. A vertex outside every triangle would otherwise
    // hang in the air.
    for (float& mass : m_Masses)
        mass = std::max(mass, kMinParticleMass);

    buildBody();
    for (size_t i = 0; i < points.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[(int)i];
        node.m_x = node.m_q = ToBullet(m_RestPositions[i]);
    }
    m_Body->updateNormals();
    placeInWorld();
}

NxCloth::~NxCloth()
{
    releaseBody();
}

// Taken from the rest positions, so the count grows with each split vertex. Buffers handed to the
// setters for constrain data must hold this many records.
NxU32 NxCloth::getNumberOfParticles() const
{
    return (NxU32)m_RestPositions.size();
}

// Makes a new soft body from the rest positions, masses, triangles and attachments, carrying over
// the positions and velocities of the old one if there is one. The result is outside the world, so
// a caller notes m_InWorld beforehand or places the body itself. Pointers to nodes or links of the
// old body are dead afterwards.
void NxCloth::buildBody()
{
    // The body is built at rest, so that its links keep their rest lengths, and then takes the
    // particles' present state.
    const int count = (int)m_RestPositions.size();
    NxKitArray<btVector3> positions(count);
    NxKitArray<btVector3> velocities(count);
    for (int i = 0; i < count; ++i)
    {
        positions[i] = ToBullet(m_RestPositions[i]);
        const bool existing = m_Body != nullptr && i < m_Body->m_nodes.size();
        velocities[i] = existing ? m_Body->m_nodes[i].m_v : btVector3(0.0f, 0.0f, 0.0f);
    }
    NxKitArray<btVector3> current(count);
    for (int i = 0; i < count; ++i)
        current[i] = (m_Body != nullptr && i < m_Body->m_nodes.size()) ? m_Body->m_nodes[i].m_x : positions[i];
    // A split vertex starts where its parent was.
    for (int i = 0; i < count; ++i)
        if (m_Body != nullptr && i >= m_Body->m_nodes.size())
        {
            // The parent has a node in the old body, since tear() splits only the ends of existing
            // links, so its state is already gathered. Taking its velocity too lets both halves
            // leave the tear with the same motion.
            current[i] = current[m_Parents[i]];
            velocities[i] = velocities[m_Parents[i]];
        }
    releaseBody();

    btSoftRigidDynamicsWorld* world = m_Scene.getWorld();
    m_Body = new btSoftBody(&world->getWorldInfo(), count, positions.data(), m_Masses.data());
    btSoftBody::Material* stretch = m_Body->m_materials[0];
    // The solver divides by the stiffness and expects at most 1, so a setting of 0 becomes 0.00001
    // and one of 3 becomes 1.
    stretch->m_kLST = std::max(kMinStiffness, std::min(1.0f, m_Desc.stretchingStiffness));
    std::map<std::pair<int, int>, bool, std::less<std::pair<int, int> >, NxKitStlAllocator<std::pair<const std::pair<int, int>, bool> > > edges;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const int corners[3] = { m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2] };
        for (int e = 0; e < 3; ++e)
        {
            // The smaller index comes first, so an edge that one triangle walks as 2 to 5 and its
            // neighbour as 5 to 2 gives one key and one link.
            const int a = std::min(corners[e], corners[(e + 1) % 3]);
            const int b = std::max(corners[e], corners[(e + 1) % 3]);
            // A triangle that names a vertex twice would otherwise link the particle to itself
            // with a rest length of zero.
            if (a == b)
                continue;
            // An edge met again is shared; a closed cloth shares every edge.
            auto found = edges.emplace(std::make_pair(a, b), false);
            if (found.second)
                m_Body->appendLink(a, b, stretch);
            else
                found.first->second = true;
        }
        m_Body->appendFace(corners[0], corners[1], corners[2], stretch);
    }
    // The cloth is closed when each edge was met at least twice. A tetrahedron has six edges, each
    // met by two triangles, and counts as closed; a lone triangle meets its three edges once and
    // is open. Without edges it is open as well.
    m_Closed = !edges.empty();
    for (const auto& edge : edges)
        m_Closed = m_Closed && edge.second;
    if ((m_Desc.flags & NX_CLF_BENDING) != 0)
    {
        btSoftBody::Material* bend = m_Body->appendMaterial();
        bend->m_kLST = std::max(kMinStiffness, std::min(1.0f, m_Desc.bendingStiffness));
        // These links are marked as bending links, and the stretch measurements for tearing pass
        // over them: they span two edges and are no part of the weave.
        m_Body->generateBendingConstraints(2, bend);
    }
    // Must run while the nodes still stand at their rest positions. Measured after the present
    // positions are restored below, a stretched cloth would take its stretch as its natural
    // length.
    m_Body->updateConstants();
    m_Body->m_bUpdateRtCst = false;
    // The face tree serves only self-collision, and costs much on large cloths.
    m_Body->m_fdbvt.clear();
    if ((m_Desc.flags & NX_CLF_SELFCOLLISION) != 0)
        m_Body->initializeFaceTree();
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // The previous position is set together with the present one, so the jump from the rest
        // shape is not read as movement.
        node.m_x = node.m_q = current[i];
        node.m_v = velocities[i];
    }
    m_Body->setUserPointer(this);
    // Makes the next writeResults() send the triangles and parents again, whatever the reason for
    // the rebuild.
    m_TopologyWritten = false;
    applyParameters();

    // Attachments hold their particles again.
    for (const Attachment& attachment : m_Attachments)
    {
        // This has to follow the restoring of positions, because an anchor records where its node
        // stands relative to the rigid body. A two-way particle keeps its mass and is joined to
        // the actor; a one-way particle gets zero mass, so the solver cannot move it and
        // prepareStep() drives it by velocity.
        if ((attachment.flags & NX_CLOTH_ATTACHMENT_TWOWAY) != 0)
            m_Body->appendAnchor((int)attachment.particle, attachment.shape->getActor().getRigidBody(), false, std::max(0.0f, std::min(1.0f, m_Desc.attachmentResponseCoefficient)));
        else
            m_Body->setMass((int)attachment.particle, 0.0f);
    }
    m_Body->updateNormals();
    m_Body->updateBounds();
}

// Takes the body out of the world before deleting it, so the world keeps no pointer to freed
// memory. It also clears m_InWorld, which is why callers of buildBody() read that flag first.
void NxCloth::releaseBody()
{
    if (m_Body == nullptr)
        return;
    if (m_InWorld)
        m_Scene.getWorld()->removeSoftBody(m_Body);
    m_InWorld = false;
    delete m_Body;
    m_Body = nullptr;
}

// Translates the descriptor into the body's settings. It needs an existing body and a current
// m_Closed, so buildBody() calls it after the edges have been counted.
void NxCloth::applyParameters()
{
    btSoftBody::Config& config = m_Body->m_cfg;
    // Damping and friction are fractions to the solver, so larger settings act as 1. Damping
    // counts only while its flag is set, though the setting itself is kept.
    config.kDP = (m_Desc.flags & NX_CLF_DAMPING) != 0 ? std::min(1.0f, m_Desc.dampingCoefficient) : 0.0f;
    config.kDF = std::min(1.0f, m_Desc.friction);
    // Pressure needs an enclosed volume: on an open cloth it would blow the particles apart.
    config.kPR = (m_Desc.flags & NX_CLF_PRESSURE) != 0 && m_Closed ? m_Desc.pressure : 0.0f;
    config.kAHR = 0.7f;
    // Between 1 and 32 passes: none at all would leave the links unsolved, and the upper limit
    // bounds the cost of a step.
    config.piterations = (int)std::max<NxU32>(1, std::min<NxU32>(m_Desc.solverIterations, 32));
    // Built up from nothing each time, so that a flag taken away also takes its collision mode
    // away.
    config.collisions = 0;
    if ((m_Desc.flags & NX_CLF_DISABLE_COLLISION) == 0)
        config.collisions |= btSoftBody::fCollision::SDF_RS;
    if ((m_Desc.flags & NX_CLF_SELFCOLLISION) != 0)
        config.collisions |= btSoftBody::fCollision::VF_SS;
    m_Body->m_softSoftCollision = (m_Desc.flags & NX_CLF_SELFCOLLISION) != 0;
    m_Body->getCollisionShape()->setMargin(std::max(kMinStiffness, m_Desc.thickness));
    m_Body->m_materials[0]->m_kLST = std::max(kMinStiffness, std::min(1.0f, m_Desc.stretchingStiffness));
    // The second material exists only in a body built with bending.
    if (m_Body->m_materials.size() > 1)
        m_Body->m_materials[1]->m_kLST = std::max(kMinStiffness, std::min(1.0f, m_Desc.bendingStiffness));
}

void NxCloth::placeInWorld()
{
    // A sleeping or static cloth is out of the world: it neither moves nor collides.
    const bool wanted = !m_Sleeping && (m_Desc.flags & NX_CLF_STATIC) == 0;
    // Acting only on a difference makes repeated calls harmless and keeps the body from being
    // added to the world twice or removed twice.
    if (wanted == m_InWorld)
        return;
    if (wanted)
        m_Scene.getWorld()->addSoftBody(m_Body);
    else
        m_Scene.getWorld()->removeSoftBody(m_Body);
    m_InWorld = wanted;
}

// Makes one setter for each scalar setting. The check is an expression over value; if it fails,
// the setter reports and returns with the old setting in place, otherwise it stores the value and
// passes it to the body. Tear factors start at 1 because that is the ratio of a link at rest
// length: a factor of 0.9 would tear an unstretched cloth.
#define NX_CLOTH_SETTER(name, field, check)                                                      \
    void NxCloth::name(float value)                                                              \
    {                                                                                            \
        if (!(check))                                                                            \
        {                                                                                        \
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCloth::" #name ": the value is not usable"); \
            return;                                                                              \
        }                                                                                        \
        m_Desc.field = value;                                                                    \
        applyParameters();                                                                       \
    }

NX_CLOTH_SETTER(setBendingStiffness, bendingStiffness, NonNegativeFinite(value))
NX_CLOTH_SETTER(setStretchingStiffness, stretchingStiffness, NonNegativeFinite(value))
NX_CLOTH_SETTER(setDampingCoefficient, dampingCoefficient, NonNegativeFinite(value))
NX_CLOTH_SETTER(setThickness, thickness, std::isfinite(value) && value > 0.0f)
NX_CLOTH_SETTER(setSelfCollisionThickness, selfCollisionThickness, std::isfinite(value) && value > 0.0f)
NX_CLOTH_SETTER(setFriction, friction, NonNegativeFinite(value))
NX_CLOTH_SETTER(setPressure, pressure, std::isfinite(value))
NX_CLOTH_SETTER(setTearFactor, tearFactor, std::isfinite(value) && value >= 1.0f)
NX_CLOTH_SETTER(setCollisionResponseCoefficient, collisionResponseCoefficient, NonNegativeFinite(value))
NX_CLOTH_SETTER(setAttachmentResponseCoefficient, attachmentResponseCoefficient, NonNegativeFinite(value))
NX_CLOTH_SETTER(setAttachmentTearFactor, attachmentTearFactor, std::isfinite(value) && value >= 1.0f)
#undef NX_CLOTH_SETTER

void NxCloth::setFlags(NxU32 flags)
{
    // Bending links are made only while the body is built, so switching them on or off takes a new
    // body. The exclusive or picks out flags that differ between the old and new sets.
    const bool rebuild = ((flags ^ m_Desc.flags) & NX_CLF_BENDING) != 0;
    m_Desc.flags = flags;
    if (rebuild)
    {
        const bool inWorld = m_InWorld;
        buildBody();
        m_InWorld = false;
        if (inWorld)
            placeInWorld();
    }
    applyParameters();
    // The static flag may have changed, which decides whether the cloth belongs in the world.
    placeInWorld();
}

void NxCloth::setExternalAcceleration(const NxVec3& acceleration)
{
    if (!IsFiniteValue(acceleration))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCloth::setExternalAcceleration: the acceleration must be finite");
        return;
    }
    m_Desc.externalAcceleration = acceleration;
}

void NxCloth::wakeUp(float wakeCounterValue)
{
    // A negative time counts as zero, and one that is not finite falls back to the descriptor's.
    // An awake cloth only has its counter replaced, which can shorten it. A static cloth is marked
    // awake but placeInWorld() still leaves it out.
    m_WakeCounter = std::isfinite(wakeCounterValue) ? std::max(0.0f, wakeCounterValue) : m_Desc.wakeUpCounter;
    if (!m_Sleeping)
        return;
    m_Sleeping = false;
    placeInWorld();
}

// Stops every particle, so that a later wakeUp() starts from rest, and takes the body out of the
// world. From then on prepareStep() and finishStep() return at once, while positions stay readable
// for writeResults().
void NxCloth::putToSleep()
{
    m_WakeCounter = 0.0f;
    if (m_Sleeping)
        return;
    m_Sleeping = true;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v.setZero();
    placeInWorld();
}

void NxCloth::attachToShape(const NxShape* shape, NxU32 attachmentFlags)
{
    if (shape == nullptr)
        return;
    // Particles are remembered in the shape's own frame, and prepareStep() turns them back into
    // world space with the pose of the moment. For an unrotated shape at x = 10, a particle at
    // 10.5 is stored as 0.5; once the shape is at 12 its target is 12.5.
    const btTransform inverse = ToBullet(shape->getGlobalPose()).inverse();
    bool attached = false;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        const NxVec3 point = FromBullet(m_Body->m_nodes[i].m_x);
        if (!ShapeContains(*shape, point))
            continue;
        bool known = false;
        // A particle this shape already holds is left alone and keeps its earlier flags, so
        // attaching twice adds no second record. Another shape may still hold the same particle.
        for (const Attachment& attachment : m_Attachments)
            known = known || (attachment.shape == shape && attachment.particle == (NxU32)i);
        if (known)
            continue;
        m_Attachments.push_back(Attachment { shape, (NxU32)i, FromBullet(inverse * ToBullet(point)), attachmentFlags });
        attached = true;
    }
    // One rebuild serves all new attachments. It is done after the loop, which reads the nodes of
    // the present body.
    if (attached)
    {
        const bool inWorld = m_InWorld;
        buildBody();
        if (inWorld)
            placeInWorld();
    }
}

void NxCloth::detachFromShape(const NxShape* shape)
{
    const size_t before = m_Attachments.size();
    m_Attachments.erase(std::remove_if(m_Attachments.begin(), m_Attachments.end(), [shape](const Attachment& a) { return a.shape == shape; }), m_Attachments.end());
    if (m_Attachments.size() == before)
        return;
    // Erasing the records is not enough: the zero masses and anchors live in the body. The rebuild
    // restores the masses from m_Masses and makes only the attachments that remain.
    const bool inWorld = m_InWorld;
    buildBody();
    if (inWorld)
        placeInWorld();
}

// Attachments keep bare pointers to their shapes, and prepareStep() and buildBody() follow them. A
// shape must therefore be forgotten here before it is destroyed.
void NxCloth::forgetShape(const NxShape& shape)
{
    detachFromShape(&shape);
}

void NxCloth::addDirectedForceAtPos(const NxVec3& position, const NxVec3& force, float radius, int mode)
{
    if (!IsFiniteValue(position) || !IsFiniteValue(force) || !std::isfinite(radius))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCloth::addDirectedForceAtPos: the values must be finite");
        return;
    }
    const btVector3 centre = ToBullet(position);
    const btVector3 value = ToBullet(force);
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        // Pinned particles have no inverse mass. Skipping them also protects the division in the
        // acceleration case.
        if (node.m_im <= 0.0f)
            continue;
        const float distance = (node.m_x - centre).length();
        // With a radius of zero or less, only particles exactly at the position are affected, at
        // full weight.
        if (radius > 0.0f ? distance > radius : distance > 0.0f)
            continue;
        // The weight falls in a straight line from 1 at the centre to 0 at the edge: with a radius
        // of 2, a particle 0.5 away gets 0.75.
        const float weight = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
        switch (mode)
        {
        case NX_IMPULSE:
        case NX_SMOOTH_IMPULSE:
            node.m_v += value * (weight * node.m_im);
            break;
        case NX_VELOCITY_CHANGE:
        case NX_SMOOTH_VELOCITY_CHANGE:
            node.m_v += value * weight;
            break;
        case NX_ACCELERATION:
            // The solver multiplies forces by the inverse mass, so dividing by it here cancels out
            // and light and heavy particles gain the same acceleration.
            node.m_f += value * (weight / node.m_im);
            break;
        default:
            node.m_f += value * weight;
            break;
        }
    }
}

// Reads one record for each node of the present body, split vertices included. A record that is
// not finite leaves its particle as it was; the others are moved at once and lose their velocity,
// so the jump does not fling them.
void NxCloth::setPositions(const void* buffer, NxU32 byteStride)
{
    if (buffer == nullptr || byteStride < sizeof(NxVec3))
        return;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        const NxVec3& position = Element<NxVec3>(buffer, byteStride, (NxU32)i);
        if (!IsFiniteValue(position))
            continue;
        btSoftBody::Node& node = m_Body->m_nodes[i];
        node.m_x = node.m_q = ToBullet(position);
        node.m_v.setZero();
    }
    // The body's bounds still enclose the old positions until they are recomputed.
    m_Body->updateBounds();
}

// Copies the records, so the caller's buffer is free again on return. A null buffer or too short a
// stride leaves the list empty, which switches the constraints off in applyConstraints().
void NxCloth::setConstrainPositions(const void* buffer, NxU32 byteStride)
{
    m_ConstrainPositions.clear();
    if (buffer == nullptr || byteStride < sizeof(NxVec3))
        return;
    m_ConstrainPositions.resize(m_RestPositions.size());
    for (NxU32 i = 0; i < m_ConstrainPositions.size(); ++i)
        m_ConstrainPositions[i] = Element<NxVec3>(buffer, byteStride, i);
}

// Normals are optional: without them applyConstraints() skips the collision sphere and centres the
// region on the constrain position.
void NxCloth::setConstrainNormals(const void* buffer, NxU32 byteStride)
{
    m_ConstrainNormals.clear();
    if (buffer == nullptr || byteStride < sizeof(NxVec3))
        return;
    m_ConstrainNormals.resize(m_RestPositions.size());
    for (NxU32 i = 0; i < m_ConstrainNormals.size(); ++i)
        m_ConstrainNormals[i] = Element<NxVec3>(buffer, byteStride, i);
}

void NxCloth::setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride)
{
    m_Coefficients.clear();
    if (coefficients == nullptr || byteStride < sizeof(NxClothConstrainCoefficients))
        return;
    m_Coefficients.resize(m_RestPositions.size());
    for (NxU32 i = 0; i < m_Coefficients.size(); ++i)
        m_Coefficients[i] = Element<NxClothConstrainCoefficients>(coefficients, byteStride, i);
}

void NxCloth::prepareStep(float elapsedTime)
{
    // The negated comparison also turns away a NaN, and a zero time would break the division for
    // pinned particles below.
    if (!m_InWorld || !(elapsedTime > 0.0f))
        return;
    // The world's gravity reaches every particle; a cloth without gravity takes it away again.
    NxVec3 acceleration = m_Desc.externalAcceleration;
    if ((m_Desc.flags & NX_CLF_GRAVITY) == 0)
    {
        NxVec3 gravity;
        m_Scene.getGravity(gravity);
        // Subtracting gravity cancels what the world adds: with gravity of -9.81 upwards, the
        // particle is given +9.81 times the step.
        acceleration -= gravity;
    }
    const btVector3 change = ToBullet(acceleration) * elapsedTime;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        if (m_Body->m_nodes[i].m_im > 0.0f)
            m_Body->m_nodes[i].m_v += change;
    // Particles pinned to a shape move with it through the step.
    for (const Attachment& attachment : m_Attachments)
    {
        if ((attachment.flags & NX_CLOTH_ATTACHMENT_TWOWAY) != 0)
            continue;
        btSoftBody::Node& node = m_Body->m_nodes[(int)attachment.particle];
        const btVector3 target = ToBullet(attachment.shape->getGlobalPose()) * ToBullet(attachment.localPoint);
        // The velocity that covers the remaining distance in exactly this step: 0.1 away with a
        // step of 0.02 gives 5. Even without mass the node is carried along by its velocity.
        node.m_v = (target - node.m_x) / elapsedTime;
    }
}

void NxCloth::finishStep(float elapsedTime)
{
    if (!m_InWorld || !(elapsedTime > 0.0f))
        return;
    // The order matters. Constraints come first, so that stretch is measured on corrected
    // positions; lost attachments come before tearing, each rebuilding the body if needed; sleep
    // comes last, because it may take the body out of the world, where the rebuilds put it.
    applyConstraints();
    tearAttachments();
    // Both the flag and the mesh must allow tearing. tear() stands last in the condition because
    // it changes the triangles and particles, and the body does not match them until buildBody()
    // has run.
    if ((m_Desc.flags & NX_CLF_TEARABLE) != 0 && m_Mesh->isTearable() && tear())
    {
        buildBody();
        m_InWorld = false;
        placeInWorld();
    }
    updateSleep(elapsedTime);
}

void NxCloth::applyConstraints()
{
    if (m_Coefficients.empty() || m_ConstrainPositions.empty())
        return;
    // Particles split off after the coefficients were handed in have no record and move freely.
    const int count = std::min(m_Body->m_nodes.size(), (int)m_Coefficients.size());
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        const NxClothConstrainCoefficients& c = m_Coefficients[i];
        const btVector3 anchor = ToBullet(m_ConstrainPositions[i]);
        // A missing normal becomes the zero vector, which fails the length tests below.
        const btVector3 normal = i < (int)m_ConstrainNormals.size() ? ToBullet(m_ConstrainNormals[i]) : btVector3(0.0f, 0.0f, 0.0f);
        // Out of the collision sphere behind the vertex, when the vertex has a normal.
        if (c.collisionSphereRadius > 0.0f && normal.length2() > 0.25f)
        {
            // The centre lies behind the anchor by the distance plus the radius, so the near side
            // of the sphere is the given distance behind it. With a radius of 1 and a distance of
            // 0.1 the centre is 1.1 behind.
            const btVector3 centre = anchor - normal.normalized() * (c.collisionSphereDistance + c.collisionSphereRadius);
            const btVector3 offset = node.m_x - centre;
            const float distance = offset.length();
            // At the very centre there is no direction to push along, so such a particle is left
            // where it is.
            if (distance < c.collisionSphereRadius && distance > 1e-6f)
                node.m_x = centre + offset * (c.collisionSphereRadius / distance);
        }
        // Within the allowed region, which the bias moves along the normal.
        const float maxDistance = std::max(0.0f, c.maxDistance);
        const float bias = std::max(-1.0f, std::min(1.0f, c.maxDistanceBias));
        const btVector3 centre = normal.length2() > 0.25f ? anchor + normal.normalized() * (bias * maxDistance) : anchor;
        // Shifting the centre by the bias shrinks the radius by as much. With a maximum distance
        // of 2 and a bias of 0.5, the centre moves 1 along the normal and the radius is 1, so the
        // region reaches from the anchor to 2 in front of it.
        const float radius = maxDistance * (1.0f - std::fabs(bias));
        const btVector3 offset = node.m_x - centre;
        const float distance = offset.length();
        if (radius <= 0.0f)
        {
            // With no room left the particle is simply held at the centre, as happens with a
            // maximum distance of zero.
            node.m_x = centre;
            node.m_v.setZero();
        }
        else if (distance > radius)
        {
            const btVector3 outward = offset / distance;
            node.m_x = centre + outward * radius;
            // Only the outward part of the velocity is removed, so the particle can still slide
            // along the boundary or return inside.
            const float away = node.m_v.dot(outward);
            if (away > 0.0f)
                node.m_v -= outward * away;
        }
    }
}

// The ratio of present length to rest length, at its largest over the edges that meet the
// particle: 1 is unstretched. A particle without such an edge gives 0, which exceeds no tear
// factor. Each call walks all the links.
float NxCloth::largestStretchAround(NxU32 particle) const
{
    float largest = 0.0f;
    for (int i = 0; i < m_Body->m_links.size(); ++i)
    {
        const btSoftBody::Link& link = m_Body->m_links[i];
        if (link.m_bbending || link.m_rl <= 0.0f)
            continue;
        if (link.m_n[0] != &m_Body->m_nodes[(int)particle] && link.m_n[1] != &m_Body->m_nodes[(int)particle])
            continue;
        largest = std::max(largest, (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl);
    }
    return largest;
}

void NxCloth::tearAttachments()
{
    bool torn = false;
    for (size_t i = 0; i < m_Attachments.size();)
    {
        const Attachment& attachment = m_Attachments[i];
        if ((attachment.flags & NX_CLOTH_ATTACHMENT_TEARABLE) != 0 && largestStretchAround(attachment.particle) > m_Desc.attachmentTearFactor)
        {
            // The reference to the attachment is dead after this, and the index stays put because
            // the next record moves into its place.
            m_Attachments.erase(m_Attachments.begin() + (ptrdiff_t)i);
            torn = true;
        }
        else
            ++i;
    }
    if (torn)
    {
        buildBody();
        m_InWorld = false;
        placeInWorld();
    }
}

bool NxCloth::tear()
{
    // The links stretched past the tear factor, worst first.
    NxKitArray<std::pair<float, int> > stretched;
    for (int i = 0; i < m_Body->m_links.size(); ++i)
    {
        const btSoftBody::Link& link = m_Body->m_links[i];
        if (link.m_bbending || link.m_rl <= 0.0f)
            continue;
        const float ratio = (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl;
        // A link with a rest length of 0.5 that now measures 0.8 has a ratio of 1.6 and tears at a
        // factor of 1.5.
        if (ratio > m_Desc.tearFactor)
            stretched.push_back(std::make_pair(ratio, i));
    }
    if (stretched.empty())
        return false;
    std::sort(stretched.begin(), stretched.end(), [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; });
    const btSoftBody::Node* first = &m_Body->m_nodes[0];
    bool torn = false;
    int tears = 0;
    for (const std::pair<float, int>& entry : stretched)
    {
        if (tears == kMaxTearsPerStep)
            break;
        const btSoftBody::Link& link = m_Body->m_links[entry.second];
        // Nodes lie in one array, so the difference of the pointers is the particle's index. This
        // holds through the loop because splitParticle() leaves the body's nodes alone.
        const NxU32 a = (NxU32)(link.m_n[0] - first);
        const NxU32 b = (NxU32)(link.m_n[1] - first);
        const NxVec3 pa = FromBullet(link.m_n[0]->m_x);
        const NxVec3 pb = FromBullet(link.m_n[1]->m_x);
        // The second end is tried only if the first cannot split, so one link costs at most one
        // new vertex. A failed attempt does not count towards the limit.
        if (splitParticle(a, pb) || splitParticle(b, pa))
        {
            torn = true;
            ++tears;
        }
    }
    return torn;
}

NxVec3 NxCloth::currentPosition(NxU32 particle) const
{
    // A vertex split in this step has no node until the body is rebuilt: it is where its
    // parent is.
    while (particle >= (NxU32)m_Body->m_nodes.size() && particle < m_Parents.size() && m_Parents[particle] != particle)
        particle = m_Parents[particle];
    return particle < (NxU32)m_Body->m_nodes.size() ? FromBullet(m_Body->m_nodes[(int)particle].m_x) : NxVec3(0.0f, 0.0f, 0.0f);
}

// Changes the triangles, rest positions, masses and parents but not the body, which the caller
// must rebuild after a success. On failure nothing has changed. The three per-particle arrays grow
// together, so they keep one length.
bool NxCloth::splitParticle(NxU32 particle, const NxVec3& towards)
{
    // Room for one more vertex in every buffer the caller gave.
    const NxU32 next = (NxU32)m_RestPositions.size();
    const NxMeshData& data = m_Desc.meshData;
    if (next + 1 > data.maxVertices || next >= 0xFFFFu || (data.parentIndicesBegin != nullptr && next + 1 > data.maxParentIndices))
        return false;
    // The triangles around the vertex on the side of the stretched link go to a new vertex.
    const NxVec3 origin = FromBullet(m_Body->m_nodes[(int)particle].m_x);
    const NxVec3 direction = towards - origin;
    NxKitArray<size_t> moving;
    size_t staying = 0;
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        int corner = -1;
        for (int c = 0; c < 3; ++c)
            if (m_Triangles[t + c] == particle)
                corner = c;
        if (corner < 0)
            continue;
        // An earlier split in the same step may already have put a vertex without a node into this
        // triangle, so the positions are looked up through currentPosition().
        const NxVec3 centre = (currentPosition(m_Triangles[t]) + currentPosition(m_Triangles[t + 1]) + currentPosition(m_Triangles[t + 2])) / 3.0f;
        if (Dot(centre - origin, direction) > 0.0f)
            moving.push_back(t + (size_t)corner);
        else
            ++staying;
    }
    // Triangles must remain on both sides. If all went one way, the split would only rename the
    // vertex and leave a loose particle behind.
    if (moving.empty() || staying == 0)
        return false;
    for (size_t index : moving)
        m_Triangles[index] = (uint16_t)next;
    // The new vertex has the same rest position as its parent, so the rebuilt links keep their
    // rest lengths.
    m_RestPositions.push_back(m_RestPositions[particle]);
    // The mass goes with the triangles: half to each side.
    m_Masses[particle] *= 0.5f;
    m_Masses.push_back(m_Masses[particle]);
    m_Parents.push_back((uint16_t)particle);
    return true;
}

void NxCloth::updateSleep(float elapsedTime)
{
    float fastest = 0.0f;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        fastest = std::max(fastest, m_Body->m_nodes[i].m_v.length2());
    // Speeds are compared squared, which saves a root for each particle: a sleep velocity of 0.1
    // gives 0.01. The SDK's default is already squared.
    const float threshold = m_Desc.sleepLinearVelocity >= 0.0f ? m_Desc.sleepLinearVelocity * m_Desc.sleepLinearVelocity
                                                               : m_Scene.getPhysicsSDK().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED);
    if (fastest >= threshold)
    {
        // One fast particle keeps the whole cloth awake and refills the counter. The maximum
        // preserves a longer time given to wakeUp().
        m_WakeCounter = std::max(m_WakeCounter, m_Desc.wakeUpCounter);
        return;
    }
    // Counts down only in steps where all particles are slow: from 0.4 with steps of 0.02, the
    // cloth sleeps after about 20 of them in a row.
    m_WakeCounter -= elapsedTime;
    if (m_WakeCounter <= 0.0f)
        putToSleep();
}

// Works from the body's nodes whether or not the cloth is in the world, so a sleeping or static
// cloth can be written too.
void NxCloth::writeResults()
{
    const NxMeshData& data = m_Desc.meshData;
    const NxU32 vertices = std::min((NxU32)m_Body->m_nodes.size(), data.maxVertices);
    for (NxU32 i = 0; i < vertices; ++i)
    {
        const btSoftBody::Node& node = m_Body->m_nodes[(int)i];
        Element<NxVec3>(data.verticesPosBegin, data.verticesPosByteStride, i) = FromBullet(node.m_x);
        if (data.verticesNormalBegin != nullptr)
            Element<NxVec3>(data.verticesNormalBegin, data.verticesNormalByteStride, i) = FromBullet(node.m_n);
    }
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = vertices;
    // The triangles and parents change only when the cloth tears: written once after each change.
    if (m_TopologyWritten)
        return;
    m_TopologyWritten = true;
    if (data.indicesBegin != nullptr)
    {
        // The limit is rounded down to whole triangles, so a buffer for 100 indices receives at
        // most 99.
        const NxU32 indices = std::min((NxU32)m_Triangles.size(), data.maxIndices / 3 * 3);
        for (NxU32 i = 0; i < indices; ++i)
            Element<uint16_t>(data.indicesBegin, data.indicesByteStride, i) = m_Triangles[i];
        if (data.numIndicesPtr != nullptr)
            *data.numIndicesPtr = indices;
    }
    if (data.parentIndicesBegin != nullptr)
    {
        const NxU32 parents = std::min((NxU32)m_Parents.size(), data.maxParentIndices);
        for (NxU32 i = 0; i < parents; ++i)
            Element<uint16_t>(data.parentIndicesBegin, data.parentIndicesByteStride, i) = m_Parents[i];
        if (data.numParentIndicesPtr != nullptr)
            *data.numParentIndicesPtr = parents;
    }
}
