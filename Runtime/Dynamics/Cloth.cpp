// Cloth: the stored parameters and their kit values, the welded simulation buffers and the
// render arrays built from the source mesh, cooking and the common cloth description, the
// per-step accelerations, pausing, and the render data of torn cloth.
#include "Runtime/Dynamics/Cloth.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxCloth.h"
#include "External/PhysicsKit/NxClothMesh.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kClothBehaviourQueue = -1;
// Render and simulation vertices are numbered by 16-bit indices.
const size_t kMaxClothVertices = 0xFFFF;

// The shared xorshift-128 generator of random cloth motion and its seed state.
uint32_t gRandState[4];

void ResetRandSeedCallback()
{
    Cloth::ResetRandSeed();
}

bool IsFiniteAcceleration(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The low 23 bits scaled by 2 to the power -23 give r from 0 up to but not including 1, and the
// result is bound * (1 - 2r). With r = 0 it is bound, with r = 0.5 it is 0; a bound of 0 gives no
// motion.
float RandomFactor(float bound)
{
    const float r = (float)(Cloth::RandomWord() & 0x7FFFFF) * (1.0f / 8388608.0f);
    return (1.0f - r) * bound - r * bound;
}

// Destination element i takes source element order[i], or element i when order is empty. Elements
// without a source keep the value they had, so the caller sizes and initialises the destination
// first.
template<class T>
void CopyAttribute(const dynamic_array<T>& source, const dynamic_array<uint16_t>& order, dynamic_array<T>& destination, size_t count)
{
    for (size_t i = 0; i < count && i < destination.size(); ++i)
    {
        const size_t from = order.empty() ? i : order[i];
        if (from < source.size())
            destination[i] = source[from];
    }
}
}

float Cloth::ClampToNonNegative(float value)
{
    if (value < 0.0f)
    {
        ErrorString("value must be greater than or equal to 0");
        return 0.0f;
    }
    return value;
}

float Cloth::ClampToUnit(float value)
{
    value = ClampToNonNegative(value);
    if (value > 1.0f)
    {
        ErrorString("value must be smaller than or equal to 1");
        return 1.0f;
    }
    return value;
}

float Cloth::ClampToPositive(float value)
{
    // Written as a negated comparison so that NaN is caught as well. The result is then 0, and the
    // callers raise it to kMinKitValue before the kit sees it.
    if (!(value > 0.0f))
    {
        ErrorString("value must be greater than 0");
        return 0.0f;
    }
    return value;
}

// The drawn pointers refer to this object's own arrays from the start, so they are not null before
// SetupMeshData chooses between simulation and render arrays.
Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_BendingStiffness(0.0f)
    , m_StretchingStiffness(1.0f)
    , m_Damping(0.0f)
    , m_Thickness(0.2f)
    , m_UseGravity(true)
    , m_SelfCollision(false)
    , m_ExternalAcceleration(0.0f, 0.0f, 0.0f)
    , m_RandomAcceleration(0.0f, 0.0f, 0.0f)
    , m_Cloth(nullptr)
    , m_ClothScene(nullptr)
    , m_SuspendCount(0)
    , m_IsPaused(false)
    , m_ParametersChanged(false)
    , m_AccelerationReported(false)
    , m_NumVertices(0)
    , m_NumVerticesFromPhysics(0)
    , m_NumRenderVertices(0)
    , m_NumIndices(0)
    , m_NumIndicesFromPhysics(0)
    , m_NumRenderIndices(0)
    , m_Vertices(kMemVertexData)
    , m_Normals(kMemVertexData)
    , m_Indices(kMemVertexData)
    , m_RenderVertices(kMemVertexData)
    , m_RenderNormals(kMemVertexData)
    , m_RenderIndices(kMemVertexData)
    , m_DrawnVertices(&m_Vertices)
    , m_DrawnNormals(&m_Normals)
    , m_DrawnIndices(&m_Indices)
    , m_Tangents(kMemVertexData)
    , m_UV0(kMemVertexData)
    , m_UV1(kMemVertexData)
    , m_Colors(kMemVertexData)
    , m_NumParentIndices(0)
    , m_ParentIndices(kMemVertexData)
    , m_RenderToSimulation(kMemVertexData)
    , m_SimulationToRender(kMemVertexData)
    , m_FixedUpdateNode(this)
{
}

Cloth::~Cloth()
{
    // A derived class has cleaned up its own links already; the kit cloth goes here.
    Cloth::Cleanup();
    // The behaviour manager's list must not keep a node that lies inside a destroyed object.
    m_FixedUpdateNode.RemoveFromList();
}

void Cloth::InitializeClass()
{
    ResetRandSeed();
    // Unregistering first keeps a second InitializeClass from adding the callback twice.
    GlobalCallbacks::Get().didLoadLevel.Unregister(&ResetRandSeedCallback);
    GlobalCallbacks::Get().didLoadLevel.Register(&ResetRandSeedCallback);
}

void Cloth::CleanupClass()
{
    GlobalCallbacks::Get().didLoadLevel.Unregister(&ResetRandSeedCallback);
}

// Fixed seeds make random motion repeat from each reset. The first word is 1 because xorshift
// would stay at zero forever from an all-zero state; the others follow by a multiply and add that
// wraps at 32 bits.
void Cloth::ResetRandSeed()
{
    gRandState[0] = 1;
    for (int i = 1; i < 4; ++i)
        gRandState[i] = gRandState[i - 1] * 1812433253u + 1u;
}

// Mixes the oldest word with the newest, moves the other three down and stores the result as the
// newest. All cloths share this state, so the order in which they draw decides what each one gets.
uint32_t Cloth::RandomWord()
{
    const uint32_t t = gRandState[0] ^ (gRandState[0] << 11);
    gRandState[0] = gRandState[1];
    gRandState[1] = gRandState[2];
    gRandState[2] = gRandState[3];
    gRandState[3] = gRandState[3] ^ (gRandState[3] >> 19) ^ t ^ (t >> 8);
    return gRandState[3];
}

Vector3f Cloth::DrawRandomAcceleration() const
{
    Vector3f random;
    // Three words are drawn each time, even for zero bounds, and z comes first. Another order
    // would hand the same words to other components and change the motion.
    random.z = RandomFactor(m_RandomAcceleration.z);
    random.y = RandomFactor(m_RandomAcceleration.y);
    random.x = RandomFactor(m_RandomAcceleration.x);
    return random;
}

// A NaN or infinite component makes the whole vector zero before it can reach the kit. The error
// is given once and again only after an acceleration setter has seen a changed value, since
// FixedUpdate calls this every step.
Vector3f Cloth::UsableAcceleration(const Vector3f& acceleration)
{
    if (IsFiniteAcceleration(acceleration))
        return acceleration;
    if (!m_AccelerationReported)
        ErrorStringObject("Cloth acceleration is not a finite vector; the cloth is given none", this);
    m_AccelerationReported = true;
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// Changes the stored values alone; AwakeFromLoad is what sends them to a live kit cloth.
void Cloth::Reset()
{
    Super::Reset();
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    if (m_Cloth == nullptr)
        return;
    // Read, changed and written back, so that the other flags stay as they are.
    const NxU32 flags = m_Cloth->getFlags();
    m_Cloth->setFlags(on ? (flags | flag) : (flags & ~flag));
}

// Serves bending and damping, which the kit can switch off. A value of 0.5 is stored, sent and its
// flag set; 0 is stored and clears the flag, leaving the kit's own coefficient at its last value.
void Cloth::SetSwitchedParameter(float& stored, float value, void (NxCloth::*setter)(float), uint32_t flag)
{
    value = ClampToUnit(value);
    StoreParameter(stored, value);
    if (m_Cloth == nullptr)
        return;
    // 0 switches the kit's feature off; the value goes to the kit only while it is on.
    if (value > 0.0f)
        (m_Cloth->*setter)(value);
    SetKitFlag(flag, value > 0.0f);
}

void Cloth::SetBendingStiffness(float value)
{
    SetSwitchedParameter(m_BendingStiffness, value, &NxCloth::setBendingStiffness, NX_CLF_BENDING);
}

void Cloth::SetStretchingStiffness(float value)
{
    // ClampToUnit would accept 0 silently, but this stiffness has no flag to turn it off. Zero or
    // less is therefore an error: it is stored as 0 and the kit gets kMinKitValue.
    value = ClampToPositive(value);
    if (value > 1.0f)
    {
        ErrorString("value must be smaller than or equal to 1");
        value = 1.0f;
    }
    StoreParameter(m_StretchingStiffness, value);
    if (m_Cloth != nullptr)
        m_Cloth->setStretchingStiffness(std::max(kMinKitValue, value));
}

void Cloth::SetDamping(float value)
{
    SetSwitchedParameter(m_Damping, value, &NxCloth::setDampingCoefficient, NX_CLF_DAMPING);
}

// One stored value feeds both kit thicknesses, as it does in SetupClothDesc. There is no upper
// bound.
void Cloth::SetThickness(float value)
{
    value = ClampToPositive(value);
    StoreParameter(m_Thickness, value);
    if (m_Cloth == nullptr)
        return;
    m_Cloth->setThickness(std::max(kMinKitValue, value));
    m_Cloth->setSelfCollisionThickness(std::max(kMinKitValue, value));
}

void Cloth::SetUseGravity(bool value)
{
    StoreParameter(m_UseGravity, value);
    SetKitFlag(NX_CLF_GRAVITY, value);
}

void Cloth::SetSelfCollision(bool value)
{
    StoreParameter(m_SelfCollision, value);
    SetKitFlag(NX_CLF_SELFCOLLISION, value);
}

void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    // Negated equality makes NaN count as a change, since NaN equals nothing. A change has the
    // next FixedUpdate wake the cloth and lets a bad value be reported anew.
    if (!(value.x == m_ExternalAcceleration.x && value.y == m_ExternalAcceleration.y && value.z == m_ExternalAcceleration.z))
    {
        m_ParametersChanged = true;
        m_AccelerationReported = false;
    }
    m_ExternalAcceleration = value;
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (!(value.x == m_RandomAcceleration.x && value.y == m_RandomAcceleration.y && value.z == m_RandomAcceleration.z))
    {
        m_ParametersChanged = true;
        m_AccelerationReported = false;
    }
    m_RandomAcceleration = value;
}

void Cloth::SetEnabled(bool enabled)
{
    // Needed because SetSuspended counts: disabling twice would add two holds, and enabling once
    // would take away just one.
    if (enabled == GetEnabled())
        return;
    Behaviour::SetEnabled(enabled);
    // Disabling suspends the cloth as invisibility does; each is undone by itself.
    SetSuspended(!enabled);
}

// Counts the reasons for holding the cloth still. Disabled and invisible gives 2; enabling brings
// it to 1 and the cloth stays asleep, and it resumes at 0. The count is kept even while there is
// no kit cloth.
void Cloth::SetSuspended(bool suspended)
{
    m_SuspendCount += suspended ? 1 : -1;
    if (m_Cloth == nullptr)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

void Cloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kClothBehaviourQueue);
}

void Cloth::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

// Ends with no kit cloth and zero counts; AwakeFromLoad on an active object builds the cloth
// again.
void Cloth::Deactivate(DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    Cleanup();
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A cloth that is already live gets the stored values again. Going through the setters also
    // clamps values that loading may have put out of range.
    if (m_Cloth != nullptr)
    {
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        // The stored switches are already right here, so just the kit's flags are brought into
        // line.
        SetKitFlag(NX_CLF_GRAVITY, m_UseGravity);
        SetKitFlag(NX_CLF_SELFCOLLISION, m_SelfCollision);
        if (!IsFiniteAcceleration(m_ExternalAcceleration) || !IsFiniteAcceleration(m_RandomAcceleration))
            m_ParametersChanged = true;
    }
    Behaviour::AwakeFromLoad(mode);
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        if (m_Cloth == nullptr)
            Create();
        else
            m_ParametersChanged = true;
    }
    else
        Cleanup();
    // The count restarts from the enabled state alone: 0 when enabled, 1 when disabled. This
    // stands after Create so that a cloth just made for a disabled component is put to sleep at
    // once.
    m_SuspendCount = 0;
    if (!GetEnabled())
    {
        m_SuspendCount = 1;
        if (m_Cloth != nullptr)
            PauseSimulation();
    }
}

void Cloth::FixedUpdate()
{
    if (m_Cloth != nullptr)
    {
        // Drawn even while the cloth is paused, so pausing one cloth does not shift the shared
        // sequence for the others.
        const Vector3f random = DrawRandomAcceleration();
        m_Cloth->setExternalAcceleration(UsableAcceleration(m_ExternalAcceleration + random));
        // A paused cloth must stay asleep, so a change does not wake it. The flag is cleared below
        // all the same, because ResumeSimulation wakes the cloth by itself.
        if (m_ParametersChanged && !m_IsPaused)
            m_Cloth->wakeUp(kWakeCounter);
    }
    m_ParametersChanged = false;
}

void Cloth::PauseSimulation()
{
    // A cloth that has come to rest by itself is not marked as paused, so ResumeSimulation later
    // leaves it asleep.
    if (m_Cloth == nullptr || m_Cloth->isSleeping())
        return;
    m_IsPaused = true;
    m_Cloth->putToSleep();
}

void Cloth::ResumeSimulation()
{
    if (!m_IsPaused)
        return;
    m_IsPaused = false;
    if (m_Cloth != nullptr)
        m_Cloth->wakeUp(kWakeCounter);
}

void Cloth::Cleanup()
{
    if (m_Cloth != nullptr)
    {
        // Fetched before the cloth is released, as the cloth can't be asked afterwards. The mesh
        // goes second because the cloth uses it.
        NxClothMesh* mesh = m_Cloth->getClothMesh();
        m_ClothScene->releaseCloth(*m_Cloth);
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseClothMesh(*mesh);
        m_Cloth = nullptr;
        m_ClothScene = nullptr;
    }
    m_IsPaused = false;
    // Zeroed after the release, since the kit holds pointers to two of these counts. The arrays
    // keep their contents; a zero count is what marks them as unused.
    m_NumVertices = m_NumVerticesFromPhysics = m_NumRenderVertices = 0;
    m_NumIndices = m_NumIndicesFromPhysics = m_NumRenderIndices = 0;
}

// Drops the cloth without calling releaseCloth, and releases just its mesh. The cloth must still
// be valid here, because it is asked for that mesh. Unlike Cleanup, this leaves the counts alone.
void Cloth::ForgetKitCloth()
{
    if (m_Cloth != nullptr)
        if (NxPhysicsSDK* sdk = GetDynamicsSDK())
            sdk->releaseClothMesh(*m_Cloth->getClothMesh());
    m_Cloth = nullptr;
    m_ClothScene = nullptr;
    m_IsPaused = false;
}

// Fills the arrays that CookClothMesh and SetupClothDesc read, so it has to run before them. A
// tearMultiplier of 1 or less leaves no room for torn vertices. On false the simulation arrays and
// the map are empty.
bool Cloth::SetupMeshData(Mesh& mesh, bool toWorldSpace, bool skinned, int tearMultiplier)
{
    // 1. Welded simulation vertices, their triangles and the map from each mesh vertex.
    m_RenderToSimulation.clear();
    if (!ExtractDataFromMesh(mesh, m_Vertices, m_Indices, m_RenderToSimulation))
    {
        m_Vertices.clear();
        m_Indices.clear();
        m_RenderToSimulation.clear();
        // A skinned mesh that has vertices goes on even when extraction fails, with no welded
        // vertices; any other mesh stops here.
        if (mesh.GetVertexCount() == 0 || !skinned)
            return false;
    }
    const size_t meshVertices = mesh.GetVertexCount();
    const size_t welded = m_Vertices.size();
    const size_t multiplier = (size_t)std::max(1, tearMultiplier);
    // Room for the torn vertices too, and every vertex numbered by a 16-bit index.
    if (welded * multiplier > kMaxClothVertices || (multiplier - 1) * welded + meshVertices > kMaxClothVertices)
    {
        ErrorStringObject(Format("Cloth mesh '%s' has too many vertices: %u welded vertices with room for tearing pass the 65535 that 16-bit indices reach", mesh.GetName(), (unsigned)welded), this);
        m_Vertices.clear();
        m_Indices.clear();
        m_RenderToSimulation.clear();
        return false;
    }
    m_NumVertices = (uint32_t)welded;
    m_NumIndices = (uint32_t)m_Indices.size();

    // The first mesh vertex of each welded vertex carries its attributes.
    dynamic_array<uint16_t> representative(kMemTempAlloc);
    representative.resize_initialized(welded, 0);
    dynamic_array<bool> seen(kMemTempAlloc);
    seen.resize_initialized(welded, false);
    // Runs backwards so that the lowest index is written last and stays: if mesh vertices 2 and 5
    // weld into one, 5 is stored first and 2 replaces it.
    for (size_t i = m_RenderToSimulation.size(); i-- > 0;)
        if (m_RenderToSimulation[i] < welded)
        {
            representative[m_RenderToSimulation[i]] = (uint16_t)i;
            seen[m_RenderToSimulation[i]] = true;
        }

    const unsigned channels = mesh.GetAvailableChannels();
    const bool hasNormals = (channels & (1u << kShaderChannelNormal)) != 0;
    const bool hasColors = (channels & (1u << kShaderChannelColor)) != 0;
    const bool hasUV0 = (channels & (1u << kShaderChannelTexCoord0)) != 0;
    const bool hasUV1 = (channels & (1u << kShaderChannelTexCoord1)) != 0;
    const bool hasTangents = (channels & (1u << kShaderChannelTangent)) != 0;
    dynamic_array<Vector2f> meshUV0(kMemTempAlloc), meshUV1(kMemTempAlloc);
    dynamic_array<ColorRGBA32> meshColors(kMemTempAlloc);
    dynamic_array<Vector4f> meshTangents(kMemTempAlloc);
    dynamic_array<Vector3f> meshNormals(kMemTempAlloc);
    if (meshVertices != 0 && !m_RenderToSimulation.empty())
    {
        if (hasUV0)
        {
            meshUV0.resize_uninitialized(meshVertices);
            mesh.ExtractUvArray(0, meshUV0.data());
        }
        if (hasUV1)
        {
            meshUV1.resize_uninitialized(meshVertices);
            mesh.ExtractUvArray(1, meshUV1.data());
        }
        if (hasColors)
        {
            meshColors.resize_uninitialized(meshVertices);
            mesh.ExtractColorArray(meshColors.data());
        }
        if (hasTangents)
        {
            meshTangents.resize_uninitialized(meshVertices);
            mesh.ExtractTangentArray(meshTangents.data());
        }
        if (hasNormals)
        {
            meshNormals.resize_uninitialized(meshVertices);
            mesh.ExtractNormalArray(meshNormals.data());
        }
    }

    // 2. Rendering needs vertices of its own only where welded vertices differ in texture
    // coordinates or colours.
    bool ownRenderVertices = false;
    // A texture seam is the usual case: one position, two mesh vertices with different
    // coordinates. Normals and tangents are not compared, so a corner split by those alone is
    // still drawn from its welded vertex.
    if (!skinned)
    {
        for (size_t i = 0; i < m_RenderToSimulation.size() && !ownRenderVertices; ++i)
        {
            const size_t first = representative[m_RenderToSimulation[i]];
            if (first == i)
                continue;
            if (hasUV0 && !(meshUV0[i].x == meshUV0[first].x && meshUV0[i].y == meshUV0[first].y))
                ownRenderVertices = true;
            if (hasUV1 && !(meshUV1[i].x == meshUV1[first].x && meshUV1[i].y == meshUV1[first].y))
                ownRenderVertices = true;
            if (hasColors && !(meshColors[i] == meshColors[first]))
                ownRenderVertices = true;
        }
    }
    // The simulation vertices in the order their attributes are looked up.
    dynamic_array<uint16_t> attributeOrder(kMemTempAlloc);
    // Left empty when rendering has its own vertices, because those keep the mesh's numbering and
    // CopyAttribute then copies index for index.
    if (!ownRenderVertices)
        attributeOrder = representative;

    // 3. Room for what the kit may add by tearing.
    const size_t n = std::max({ welded, (size_t)m_NumVerticesFromPhysics, welded * multiplier });
    m_Vertices.resize_initialized(n, Vector3f(0.0f, 0.0f, 0.0f));
    m_Normals.resize_initialized(n, Vector3f(0.0f, 0.0f, 0.0f));
    m_Indices.resize_initialized(std::max(m_Indices.size(), m_Indices.size() * multiplier), 0);
    // SetupClothDesc takes an empty array to mean that the kit should report no parents, which is
    // right for cloth without room to tear.
    if (multiplier >= 2)
        m_ParentIndices.resize_initialized(n, 0);
    else
        m_ParentIndices.clear();
    m_NumParentIndices = 0;

    // 4. The arrays the renderer draws.
    size_t attributeCount = n;
    if (ownRenderVertices)
    {
        Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
        mesh.GetTriangles(triangles);
        m_RenderIndices.clear();
        m_RenderIndices.reserve(triangles.size() + (multiplier - 1) * m_NumIndices);
        for (size_t i = 0; i < triangles.size(); ++i)
            m_RenderIndices.push_back((uint16_t)triangles[i]);
        // Taken before the array grows, so that the spare places at the end are not drawn.
        m_NumRenderIndices = (uint32_t)m_RenderIndices.size();
        m_RenderIndices.resize_initialized(triangles.size() + (multiplier - 1) * m_NumIndices, 0);
        // All mesh vertices plus one for every vertex tearing may add: 100 welded, 130 in the mesh
        // and a multiplier of 2 give 230.
        const size_t renderCapacity = (multiplier - 1) * welded + meshVertices;
        m_RenderVertices.resize_initialized(renderCapacity, Vector3f(0.0f, 0.0f, 0.0f));
        m_RenderNormals.resize_initialized(renderCapacity, Vector3f(0.0f, 0.0f, 0.0f));
        m_NumRenderVertices = (uint32_t)meshVertices;
        m_DrawnVertices = &m_RenderVertices;
        m_DrawnNormals = &m_RenderNormals;
        m_DrawnIndices = &m_RenderIndices;
        attributeCount = renderCapacity;
        // The way back from a simulation vertex to one render vertex. ProcessMeshForRenderer needs
        // it to move torn corners and to find the attributes of a parent.
        m_SimulationToRender.resize_initialized(n, 0);
        for (size_t s = 0; s < welded; ++s)
            m_SimulationToRender[s] = representative[s];
    }
    else
    {
        // Frees what an earlier setup may have left, and points the drawn arrays back at the
        // simulation buffers.
        m_RenderVertices.clear_dealloc();
        m_RenderNormals.clear_dealloc();
        m_RenderIndices.clear_dealloc();
        m_SimulationToRender.clear_dealloc();
        m_DrawnVertices = &m_Vertices;
        m_DrawnNormals = &m_Normals;
        m_DrawnIndices = &m_Indices;
        m_NumRenderVertices = m_NumVertices;
        m_NumRenderIndices = m_NumIndices;
    }

    // 5. Normals.
    if (!hasNormals)
    {
        WarningStringObject("Cloth simulation requires normals!", this);
        std::fill(m_Normals.begin(), m_Normals.end(), Vector3f(0.0f, 0.0f, 0.0f));
    }
    else if (ownRenderVertices || skinned)
    {
        // Several mesh vertices can write to one simulation vertex here; the last one's normal
        // stays.
        for (size_t i = 0; i < m_RenderToSimulation.size() && i < meshNormals.size(); ++i)
            m_Normals[m_RenderToSimulation[i]] = meshNormals[i];
    }
    else
        CopyAttribute(meshNormals, attributeOrder, m_Normals, welded);

    // 6. Attributes, by render vertex.
    if (!skinned)
    {
        const size_t copied = ownRenderVertices ? meshVertices : welded;
        auto fill = [&](auto& destination, const auto& source, bool present) {
            if (!present)
            {
                destination.clear_dealloc();
                return;
            }
            // Sized with the room for tearing, though just the existing vertices are filled;
            // ProcessMeshForRenderer fills the rest. An absent attribute is left empty, which it
            // takes as nothing to inherit.
            destination.resize_initialized(attributeCount);
            CopyAttribute(source, attributeOrder, destination, copied);
        };
        fill(m_UV0, meshUV0, hasUV0);
        fill(m_UV1, meshUV1, hasUV1);
        fill(m_Colors, meshColors, hasColors);
        fill(m_Tangents, meshTangents, hasTangents);
    }
    else
    {
        m_UV0.clear_dealloc();
        m_UV1.clear_dealloc();
        m_Colors.clear_dealloc();
        m_Tangents.clear_dealloc();
    }
    // An empty map is the sign for ProcessMeshForRenderer that the simulation buffers are drawn
    // directly.
    if (!ownRenderVertices && !skinned)
        m_RenderToSimulation.clear();

    // 7. World space.
    if (toWorldSpace)
    {
        if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetComponentT<Transform>() : nullptr)
        {
            const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
            // Points need the full matrix, but normals and tangents take the one without scale,
            // which keeps their length. Separate render vertices are not moved here, as
            // ProcessMeshForRenderer copies them from the simulation ones.
            const Matrix4x4f rotation = transform->GetLocalToWorldMatrixNoScale();
            for (size_t i = 0; i < welded; ++i)
                m_Vertices[i] = toWorld.MultiplyPoint3(m_Vertices[i]);
            if (hasNormals)
                for (size_t i = 0; i < welded; ++i)
                    m_Normals[i] = rotation.MultiplyVector3(m_Normals[i]);
            for (size_t i = 0; i < m_Tangents.size(); ++i)
            {
                Vector3f t = rotation.MultiplyVector3(Vector3f(m_Tangents[i].x, m_Tangents[i].y, m_Tangents[i].z));
                const float length = Magnitude(t);
                // Guards the division for tangents of zero length, among them the unused places at
                // the end of the array. The w component is carried over unrotated because it holds
                // the handedness and no direction.
                t = length > 0.00001f ? t / length : Vector3f(0.0f, 0.0f, 0.0f);
                m_Tangents[i] = Vector4f(t.x, t.y, t.z, m_Tangents[i].w);
            }
        }
    }
    // Starts level with m_NumVertices, so that ProcessMeshForRenderer sees torn vertices only once
    // the kit has raised it.
    m_NumVerticesFromPhysics = m_NumVertices;
    return true;
}

NxClothMesh* Cloth::CookClothMesh(bool tearable)
{
    NxClothMeshDesc desc;
    // The counts in use are cooked, not the array sizes, so the zeroed room for tearing stays out
    // of the mesh. Three indices make a triangle: 36 give 12.
    desc.numVertices = m_NumVertices;
    desc.numTriangles = m_NumIndices / 3;
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint16_t);
    desc.points = m_Vertices.empty() ? nullptr : m_Vertices.data();
    desc.triangles = m_Indices.empty() ? nullptr : m_Indices.data();
    desc.flags = NX_MF_16_BIT_INDICES | (tearable ? NX_CLOTH_MESH_TEARABLE : 0);
    MemoryStream stream;
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr || !NxCookClothMesh(desc, stream))
    {
        ErrorStringObject("Failed cooking cloth", this);
        return nullptr;
    }
    return sdk->createClothMesh(stream);
}

// The kit is given pointers into this object's arrays and counters and writes its results there.
// The arrays must therefore not be resized while the cloth lives.
void Cloth::SetupClothDesc(NxClothDesc& desc, bool tearable)
{
    NxMeshData& data = desc.meshData;
    data.verticesPosBegin = m_Vertices.empty() ? nullptr : m_Vertices.data();
    data.verticesNormalBegin = m_Normals.empty() ? nullptr : m_Normals.data();
    data.verticesPosByteStride = data.verticesNormalByteStride = sizeof(Vector3f);
    // The whole array including the room for tearing, in contrast to the count that was cooked.
    data.maxVertices = (NxU32)m_Vertices.size();
    data.numVerticesPtr = &m_NumVerticesFromPhysics;
    data.indicesBegin = m_Indices.empty() ? nullptr : m_Indices.data();
    data.indicesByteStride = sizeof(uint16_t);
    data.maxIndices = (NxU32)m_Indices.size();
    data.numIndicesPtr = &m_NumIndicesFromPhysics;
    data.flags = NX_MDF_16_BIT_INDICES;
    if (!m_ParentIndices.empty())
    {
        data.parentIndicesBegin = m_ParentIndices.data();
        data.parentIndicesByteStride = sizeof(uint16_t);
        data.maxParentIndices = (NxU32)m_ParentIndices.size();
        data.numParentIndicesPtr = &m_NumParentIndices;
    }
    desc.collisionGroup = GetGameObjectPtr() != nullptr ? (NxU32)GetGameObjectPtr()->GetLayer() : 0;
    // Null when cooking failed. CreateKitCloth checks for that, and releases the mesh if no cloth
    // comes of it.
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = std::max(kMinKitValue, m_StretchingStiffness);
    desc.dampingCoefficient = m_Damping;
    desc.thickness = desc.selfCollisionThickness = std::max(kMinKitValue, m_Thickness);
    desc.userData = this;
    // Sets or clears each bit, so a flag that the descriptor has on by default is also turned off
    // when the stored value asks for it.
    auto setFlag = [&desc](NxU32 flag, bool on) { desc.flags = on ? (desc.flags | flag) : (desc.flags & ~flag); };
    setFlag(NX_CLF_BENDING, m_BendingStiffness > 0.0f);
    setFlag(NX_CLF_DAMPING, m_Damping > 0.0f);
    setFlag(NX_CLF_GRAVITY, m_UseGravity);
    setFlag(NX_CLF_SELFCOLLISION, m_SelfCollision);
}

bool Cloth::CreateKitCloth(NxScene* scene, NxClothDesc& desc)
{
    // A null scene or mesh counts as a failed creation. On failure the mesh is released here, as
    // no cloth will hold it; on success it lives until Cleanup or ForgetKitCloth.
    m_Cloth = scene != nullptr && desc.clothMesh != nullptr ? scene->createCloth(desc) : nullptr;
    if (m_Cloth == nullptr)
    {
        if (desc.clothMesh != nullptr && GetDynamicsSDK() != nullptr)
            GetDynamicsSDK()->releaseClothMesh(*desc.clothMesh);
        return false;
    }
    m_ClothScene = scene;
    return true;
}

void Cloth::ProcessMeshForRenderer()
{
    // 1. Vertices the kit added by tearing take the attributes of the vertex they came from.
    const uint32_t simulated = m_NumVertices;
    // The kit's count is held to the array's size, so the loops below stay within the buffers.
    const uint32_t kit = std::min<uint32_t>(m_NumVerticesFromPhysics, (uint32_t)m_Vertices.size());
    if (kit > simulated)
    {
        const uint32_t added = kit - simulated;
        const bool mapped = !m_RenderToSimulation.empty();
        // With a map of 130 render vertices, 100 simulated ones and a kit count of 103, the
        // simulation vertices 100 to 102 get the render vertices 130 to 132. Without a map both
        // numberings are the same.
        const size_t firstNew = mapped ? m_RenderToSimulation.size() : simulated;
        const size_t capacity = m_DrawnVertices->size();
        // The comparison comes before the subtraction because the sizes are unsigned and would
        // wrap below zero.
        const uint32_t room = (uint32_t)std::min<size_t>(added, capacity > firstNew ? capacity - firstNew : 0);
        if (mapped)
            for (uint32_t k = 0; k < room; ++k)
            {
                m_RenderToSimulation.push_back((uint16_t)(simulated + k));
                if (simulated + k < m_SimulationToRender.size())
                    m_SimulationToRender[simulated + k] = (uint16_t)(firstNew + k);
            }
        auto inherit = [&](auto& attribute) {
            if (attribute.empty())
                return;
            // Runs upwards, so a torn vertex whose parent was torn off in the same pass finds that
            // parent's attributes already copied, as long as the parent has the lower number.
            for (uint32_t k = 0; k < room; ++k)
            {
                const size_t parent = simulated + k < m_ParentIndices.size() ? m_ParentIndices[simulated + k] : 0;
                const size_t from = mapped ? (parent < m_SimulationToRender.size() ? m_SimulationToRender[parent] : 0) : parent;
                if (firstNew + k < attribute.size() && from < attribute.size())
                    attribute[firstNew + k] = attribute[from];
            }
        };
        inherit(m_UV0);
        inherit(m_UV1);
        inherit(m_Colors);
        inherit(m_Tangents);
        // Moved up to the kit's count so that the next call handles just the vertices torn since.
        m_NumVertices = kit;
        m_NumRenderVertices += room;
    }

    // 2. Separate render vertices follow their simulation vertices, and the render triangles
    // follow the kit's: a corner the kit moved to another vertex moves to that vertex's render
    // vertex.
    if (!m_RenderToSimulation.empty())
    {
        const uint32_t renderVertices = std::min<uint32_t>(m_NumRenderVertices, (uint32_t)std::min(m_RenderVertices.size(), m_RenderToSimulation.size()));
        for (uint32_t i = 0; i < renderVertices; ++i)
        {
            const uint16_t s = m_RenderToSimulation[i];
            if (s < m_Vertices.size())
            {
                m_RenderVertices[i] = m_Vertices[s];
                m_RenderNormals[i] = m_Normals[s];
            }
        }
        const uint32_t kitIndices = std::min<uint32_t>(m_NumIndicesFromPhysics, (uint32_t)std::min(m_Indices.size(), m_RenderIndices.size()));
        for (uint32_t j = 0; j < kitIndices; ++j)
        {
            const uint16_t s = m_Indices[j];
            const uint16_t r = m_RenderIndices[j];
            // Corner j is the same corner in both index arrays. If its render vertex still maps to
            // the kit's simulation vertex it is kept, which preserves texture seams. If it was on
            // simulation vertex 4 and the kit now says 101, it moves to m_SimulationToRender[101].
            const bool consistent = j < m_NumRenderIndices && r < m_RenderToSimulation.size() && m_RenderToSimulation[r] == s;
            if (!consistent && s < m_SimulationToRender.size())
                m_RenderIndices[j] = m_SimulationToRender[s];
        }
        // Grows the drawn count for triangles the kit has added, and does not lower it when the
        // kit reports fewer.
        if (kitIndices > m_NumRenderIndices)
            m_NumRenderIndices = kitIndices;
        m_NumIndices = std::max(m_NumIndices, kitIndices);
    }
    // 3. Drawn straight from the simulation buffers: the kit's index count is the one drawn.
    else if (m_NumIndicesFromPhysics > m_NumIndices)
    {
        m_NumIndices = m_NumRenderIndices = std::min<uint32_t>(m_NumIndicesFromPhysics, (uint32_t)m_Indices.size());
    }
}

IMPLEMENT_ABSTRACT_CLASS(Cloth)
IMPLEMENT_OBJECT_SERIALIZE(Cloth)

IMPLEMENT_REGISTER_CLASS(Cloth, &Cloth::InitializeClass, nullptr, &Cloth::CleanupClass)
