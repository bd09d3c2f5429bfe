// SkinnedCloth: creation in a clothing scene from the renderer's mesh, the per-vertex
// coefficients and their fading, the frame's set-up from the renderer's skinning output, the
// read-back in the clothing job, and the root bone's motion as an acceleration.
#include "Runtime/Dynamics/SkinnedCloth.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/NxCloth.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
// Keeps a kit cloth tied to a renderer's animated pose. Create builds the cloth from the
// renderer's mesh and links the two. In each frame LateUpdate turns root motion into an
// acceleration and moves the fade weight, SetUpSkinnedBuffers passes the pose in as constraints,
// and ReadBackSkinnedBuffers writes the result out once the scene has stepped. m_Vertices carries
// the pose in and the simulated positions out, and m_RenderToSimulation pairs renderer vertices
// with it in both directions. The renderer's buffers are borrowed, so they must stay valid from
// the hand-over to the read-back.
const int kSkinnedClothBehaviourQueue = -1;
const float kDefaultFadeTime = 0.1f;
// Pads a coefficient list that is shorter than the cloth. In field order: maximum distance 0.05,
// bias 0, sphere radius 0.5, sphere distance 0.
const SkinnedCloth::ClothConstrainCoefficients kDefaultCoefficients = { 0.05f, 0.0f, 0.5f, 0.0f };

ProfilerInformation gSetUpSkinnedBuffersProfile("SkinnedCloth.SetUpSkinnedBuffers", kProfilerPhysics);

// The stride counts bytes, hence the byte pointer: with a stride of 24, index 2 lies 48 bytes in.
// Interleaved data works because each attribute passes a pointer to its own first element. The
// index is not checked here.
Vector3f& SkinnedVertexAt(void* buffer, size_t stride, size_t index)
{
    return *reinterpret_cast<Vector3f*>(static_cast<uint8_t*>(buffer) + stride * index);
}
}

// The weight starts at 0 with a target of 1, so a new cloth is held at its pose at first and is
// released over the following LateUpdate calls.
SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_FadeWeight(0.0f)
    , m_FadeTarget(1.0f)
    , m_FadeTime(kDefaultFadeTime)
    , m_FirstPositions(true)
    , m_SkinnedVertices(nullptr)
    , m_SkinnedNormals(nullptr)
    , m_SkinnedTangents(nullptr)
    , m_SkinnedStride(0)
    , m_InverseRootRotation(Matrix3x3f::identity)
    , m_PreviousRootPosition(0.0f, 0.0f, 0.0f)
    , m_PreviousVelocity(0.0f, 0.0f, 0.0f)
    , m_WorldVelocityScale(0.5f)
    , m_WorldAccelerationScale(1.0f)
    , m_LateUpdateNode(this)
    , m_Coefficients(kMemPhysics)
    , m_SourceMeshID(0)
{
}

SkinnedCloth::~SkinnedCloth()
{
    // The renderer must never reach a cloth that is gone. It is found by its own reference: the
    // game object may have gone first.
    UnlinkRenderer();
    m_LateUpdateNode.RemoveFromList();
}

void SkinnedCloth::LinkRenderer(SkinnedMeshRenderer& renderer)
{
    // The old renderer is cleared only while it still points here; another cloth may have taken it
    // over since.
    if (SkinnedMeshRenderer* previous = m_LinkedRenderer)
        if (previous != &renderer && previous->GetCloth() == this)
            previous->SetCloth(nullptr);
    renderer.SetCloth(this);
    m_LinkedRenderer = &renderer;
}

void SkinnedCloth::UnlinkRenderer()
{
    if (SkinnedMeshRenderer* renderer = m_LinkedRenderer)
        if (renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
    m_LinkedRenderer = PPtr<SkinnedMeshRenderer>();
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

// Looked up afresh on each call, so it can differ from m_LinkedRenderer. Unlinking therefore goes
// by the stored reference and not by this.
SkinnedMeshRenderer* SkinnedCloth::GetSkinnedMeshRenderer() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<SkinnedMeshRenderer>() : nullptr;
}

Vector3f SkinnedCloth::RootBonePosition() const
{
    SkinnedMeshRenderer* renderer = GetSkinnedMeshRenderer();
    Transform* root = renderer != nullptr ? renderer->GetActualRootBone() : nullptr;
    return root != nullptr ? root->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kSkinnedClothBehaviourQueue);
}

void SkinnedCloth::RemoveFromManager()
{
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

void SkinnedCloth::Cleanup()
{
    UnlinkRenderer();
    m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
    Super::Cleanup();
}

void SkinnedCloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = GetSkinnedMeshRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return;
    // The motion history restarts here, so that a rebuild does not read the distance since the
    // last sample as a sudden movement.
    m_PreviousRootPosition = RootBonePosition();
    m_PreviousVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    LinkRenderer(*renderer);
    m_SourceMeshID = mesh->GetInstanceID();
    if (!SetupMeshData(*mesh, false, true, 1))
        return;

    NxClothDesc desc;
    SetupClothDesc(desc, false);
    // Only its constraints hold a skinned cloth; it collides with nothing.
    desc.flags |= NX_CLF_DISABLE_COLLISION;
    CreateKitCloth(PhysicsManager::GetClothingScene(), desc);
    // Has to follow both steps above: SetupMeshData settles the vertex count the list is fitted
    // to, and the kit cloth must exist to receive the records.
    SetupCoefficients();
    m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    m_SkinnedStride = 0;
}

void SkinnedCloth::SetupCoefficients()
{
    const size_t count = m_NumVertices;
    // The list ends with exactly one record per simulation vertex. For 9 vertices, 20 records lose
    // the last 11 and 2 records gain 7 defaults.
    if (m_Coefficients.size() > count)
        m_Coefficients.resize_uninitialized(count);
    while (m_Coefficients.size() < count)
        m_Coefficients.push_back(kDefaultCoefficients);
    if (m_Cloth == nullptr)
        return;
    static_assert(sizeof(ClothConstrainCoefficients) == sizeof(NxClothConstrainCoefficients), "the kit reads the records as they are");
    if (m_FadeWeight == 1.0f)
    {
        m_Cloth->setConstrainCoefficients(reinterpret_cast<const NxClothConstrainCoefficients*>(m_Coefficients.data()), sizeof(ClothConstrainCoefficients));
        return;
    }
    // The scaling works on a copy, because m_Coefficients is serialized and scaling it in place
    // would compound from frame to frame. Only the maximum distance fades: 0.4 at a weight of 0.5
    // reaches the kit as 0.2.
    dynamic_array<ClothConstrainCoefficients> faded(kMemTempAlloc);
    faded.assign(m_Coefficients.begin(), m_Coefficients.end());
    for (ClothConstrainCoefficients& c : faded)
        c.maxDistance *= m_FadeWeight;
    m_Cloth->setConstrainCoefficients(reinterpret_cast<const NxClothConstrainCoefficients*>(faded.data()), sizeof(ClothConstrainCoefficients));
}

void SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients)
{
    if (coefficients == nullptr)
        return;
    // The list keeps its own length, so an empty list takes nothing from the caller.
    std::copy(coefficients, coefficients + m_Coefficients.size(), m_Coefficients.begin());
    SetupCoefficients();
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    if (!enabled)
    {
        UnlinkRenderer();
        return;
    }
    SkinnedMeshRenderer* renderer = GetSkinnedMeshRenderer();
    // Enabling starts again from the pose: weight 0, the default fade, and m_FirstPositions set so
    // that the next hand-over places the vertices instead of pulling them from where they were
    // left.
    m_FadeWeight = 0.0f;
    m_FadeTarget = 1.0f;
    m_FadeTime = kDefaultFadeTime;
    m_FirstPositions = true;
    if (renderer != nullptr)
        LinkRenderer(*renderer);
    m_PreviousRootPosition = RootBonePosition();
    m_PreviousVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void SkinnedCloth::SetEnabledFading(bool enabled, float fadeTime)
{
    // Must come before the two assignments below, since SetEnabled(true) writes its own target and
    // fade time. Fading out leaves the cloth enabled; LateUpdate disables it once the weight is 0.
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = fadeTime;
}

void SkinnedCloth::LateUpdate()
{
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_Cloth != nullptr)
    {
        const Vector3f random = DrawRandomAcceleration();
        const Vector3f position = RootBonePosition();
        // Without a frame time there is no motion to measure.
        const float inverseDelta = delta > 0.0f ? 1.0f / delta : 0.0f;
        // Previous minus current, so this points against the root's motion and the cloth trails
        // behind.
        const Vector3f velocity = (m_PreviousRootPosition - position) * inverseDelta;
        m_PreviousRootPosition = position;
        // With the default scales, a root at rest that moves 0.1 on +X in 0.02 s gives a velocity
        // of -5. The drag term is -5 * 5 * 0.5 = -12.5 and the change term is -(0 + 5) * 50 =
        // -250. At a steady speed the change term vanishes.
        const Vector3f acceleration = m_ExternalAcceleration + random + velocity * Magnitude(velocity) * m_WorldVelocityScale
            - (m_PreviousVelocity - velocity) * inverseDelta * m_WorldAccelerationScale;
        m_PreviousVelocity = velocity;
        m_Cloth->setExternalAcceleration(UsableAcceleration(acceleration));
    }
    if (m_FadeWeight != m_FadeTarget)
    {
        // A zero or non-finite time cannot give a usable step, so the weight jumps straight to the
        // target.
        if (m_FadeTime == 0.0f || !std::isfinite(m_FadeTime))
            m_FadeWeight = m_FadeTarget;
        else
        {
            const float step = std::fabs(delta / m_FadeTime);
            // Clamping makes the weight land exactly on the target, which the equality tests on 0
            // and 1 depend on. A frame of 0.02 s in a 0.04 s fade out goes 1, 0.5, 0.
            m_FadeWeight = m_FadeTarget > m_FadeWeight ? std::min(m_FadeTarget, m_FadeWeight + step) : std::max(m_FadeTarget, m_FadeWeight - step);
        }
        SetupCoefficients();
    }
    // Faded out, or asked to fade out before it had faded in.
    if (m_FadeWeight == 0.0f && m_FadeTarget == 0.0f)
        SetEnabled(false);
}

void SkinnedCloth::SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, size_t stride)
{
    PROFILER_AUTO(gSetUpSkinnedBuffersProfile, this);
    SkinnedMeshRenderer* renderer = GetSkinnedMeshRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // Comparing the vertex count as well as the ID catches a mesh that is the same object but has
    // changed size.
    if (mesh == nullptr || mesh->GetInstanceID() != m_SourceMeshID || mesh->GetVertexCount() != m_RenderToSimulation.size())
        Create();
    if (m_Cloth == nullptr || vertices == nullptr || stride < sizeof(Vector3f))
        return;

    Transform* root = renderer->GetActualRootBone();
    const Quaternionf rotation = root != nullptr ? root->GetRotation() : Quaternionf::identity;
    // Kept in a member so that the read-back, which runs in a job, need not touch the Transform.
    QuaternionToMatrix(Inverse(rotation), m_InverseRootRotation);

    for (size_t i = 0; i < m_RenderToSimulation.size(); ++i)
    {
        const uint16_t s = m_RenderToSimulation[i];
        if (s >= m_Vertices.size())
            continue;
        // If several renderer vertices share a simulation vertex, the last one written decides its
        // position and normal.
        m_Vertices[s] = SkinnedVertexAt(vertices, stride, i);
        if (normals != nullptr)
            m_Normals[s] = SkinnedVertexAt(normals, stride, i);
    }
    if (m_FirstPositions)
    {
        m_FirstPositions = false;
        m_Cloth->setPositions(m_Vertices.data(), sizeof(Vector3f));
    }
    m_Cloth->setConstrainPositions(m_Vertices.data(), sizeof(Vector3f));
    if (normals != nullptr)
        m_Cloth->setConstrainNormals(m_Normals.data(), sizeof(Vector3f));
    m_SkinnedVertices = vertices;
    m_SkinnedNormals = normals;
    m_SkinnedTangents = tangents;
    m_SkinnedStride = stride;
}

void SkinnedCloth::ReadBackSkinnedBuffers()
{
    if (m_SkinnedVertices == nullptr)
        return;
    for (uint32_t s = 0; s < m_NumVertices && s < m_Vertices.size(); ++s)
    {
        // Rotates in place, once per simulation vertex however many renderer vertices share it. A
        // second call without a step in between would rotate the same data again.
        m_Vertices[s] = m_InverseRootRotation.MultiplyVector3(m_Vertices[s]);
        m_Normals[s] = m_InverseRootRotation.MultiplyVector3(m_Normals[s]);
    }
    for (size_t i = 0; i < m_RenderToSimulation.size(); ++i)
    {
        const uint16_t s = m_RenderToSimulation[i];
        if (s >= m_Vertices.size())
            continue;
        SkinnedVertexAt(m_SkinnedVertices, m_SkinnedStride, i) = m_Vertices[s];
        if (m_SkinnedNormals != nullptr)
            SkinnedVertexAt(m_SkinnedNormals, m_SkinnedStride, i) = m_Normals[s];
    }
    // Tangents are not simulated: the skinned ones already in the renderer's buffer are only
    // turned by the inverse root rotation. Three floats are written per vertex, so whatever
    // follows them in the stride is kept.
    if (m_SkinnedTangents != nullptr)
        for (size_t i = 0; i < m_RenderToSimulation.size(); ++i)
        {
            Vector3f& tangent = SkinnedVertexAt(m_SkinnedTangents, m_SkinnedStride, i);
            tangent = m_InverseRootRotation.MultiplyVector3(tangent);
        }
}

IMPLEMENT_CLASS(SkinnedCloth)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)

IMPLEMENT_REGISTER_CLASS(SkinnedCloth, nullptr, nullptr, nullptr)
