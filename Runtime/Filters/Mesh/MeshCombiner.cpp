// Mesh combining: validation of the script call, the vertices written channel by channel over
// the valid instances, and the indices re-based per instance, their order reversed under a
// mirroring matrix.
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Joins several meshes into one in two passes over the same list. The first pass lays the whole
// vertex array of each accepted instance end to end in the target; the second rewrites the indices
// of each instance's submesh so that they point into its block. The passes hand no offsets to each
// other: each adds up vertex counts for itself, so both must skip the same entries, and both ask
// IsValidCombineInstance for that. The vertex pass has to run first, because it clears the target.
// CombineMeshes checks its input and then runs both; a caller of the separate passes can give its
// own base vertex per instance.
PROFILER_INFORMATION(gCombineVerticesProfile, "CombineVertices", kProfilerRender);
PROFILER_INFORMATION(gCombineIndicesProfile, "CombineIndices", kProfilerRender);

namespace
{
// As many vertices as 16-bit indices reach, by the mesh's own rule.
const unsigned int kMaxCombinedVertices = Mesh::kMaxVertexCount;
// Slack given to ComputeTransformType when it decides whether a matrix has no scale, a uniform
// scale or a non-uniform one.
const float kCombineTransformTolerance = 0.00001f;

// The one test that decides which entries take part. The loops that add up vertex or bone offsets
// all rely on it, so a different test in one of them would shift every later instance. The null
// check must come first, and the sign check before the cast to unsigned. A mesh whose vertex data
// is not in CPU memory is left out too, since there is nothing to copy.
bool IsValidCombineInstance(const CombineInstance& instance)
{
    return instance.mesh != nullptr && instance.submesh >= 0 && (unsigned int)instance.submesh < instance.mesh->GetSubMeshCount()
        && instance.mesh->GetVertexData().GetDataPtr() != nullptr;
}

// Scale 1, offset 0 leaves coordinates as they are. The comparison is exact, so a value that is
// merely close to the identity still counts as a real transform and is applied.
bool IsDefaultLightmapScaleOffset(const Vector4f& scaleOffset)
{
    return scaleOffset.x == 1.0f && scaleOffset.y == 1.0f && scaleOffset.z == 0.0f && scaleOffset.w == 0.0f;
}

bool MeshHasChannel(const Mesh& mesh, ShaderChannel channel)
{
    return mesh.GetVertexData().HasChannel(channel);
}

// The source range must not lie inside the destination list: the reserve may move its storage and
// leave the pointers dangling.
template<class T>
void AppendRange(dynamic_array<T>& to, const T* first, const T* last)
{
    to.reserve(to.size() + (size_t)(last - first));
    for (; first != last; ++first)
        to.push_back(*first);
}

// How an instance's normals and tangents are turned.
struct NormalTransform
{
    Matrix3x3f matrix;
    // Set when the matrix does not keep lengths, so each turned vector has to be brought back to
    // length one.
    bool renormalize;
};

// Picks the cheapest matrix that keeps normals perpendicular to their surface. Rotation and
// uniform scale need only the scale divided out, once per instance; non-uniform scale needs the
// inverse transpose and a normalisation per vector.
NormalTransform ComputeNormalTransform(const Matrix4x4f& transform)
{
    float uniformScale = 1.0f;
    const TransformType type = ComputeTransformType(transform, uniformScale, kCombineTransformTolerance);
    NormalTransform result;
    result.matrix = Matrix3x3f(transform);
    if ((type & kScaleNonUniform) != 0)
    {
        // With a scale of (2, 1, 1) the inverse transpose scales by (0.5, 1, 1): the normal
        // (0.707, 0.707, 0) becomes (0.354, 0.707, 0), and about (0.447, 0.894, 0) once
        // normalised.
        result.matrix.InvertTranspose();
        result.renormalize = true;
        return result;
    }
    // A reported scale of zero is replaced by 1 so that the division below stays finite.
    const float scale = (type & kScaleUniform) != 0 && uniformScale != 0.0f ? uniformScale : 1.0f;
    for (int i = 0; i < 9; ++i)
        result.matrix.GetPtr()[i] /= scale;
    result.renormalize = false;
    return result;
}

Vector3f TurnNormal(const NormalTransform& turn, const Vector3f& normal)
{
    Vector3f turned = turn.matrix.MultiplyVector3(normal);
    if (turn.renormalize)
    {
        const float length = Magnitude(turned);
        // A zero vector stays zero; dividing by its length would give NaNs.
        if (length > 0.0f)
            turned /= length;
    }
    return turned;
}

// Stores the values as they are, with no format conversion, so the channel must be held as T. The
// block from first on must have room for all the values; nothing here checks that. A channel the
// data lacks is skipped.
template<class T>
void WriteCombinedChannel(VertexData& data, ShaderChannel channel, unsigned int first, const dynamic_array<T>& values)
{
    StrideIterator<T> start = data.MakeStrideIterator<T>(channel);
    if (start.GetPointer() == nullptr)
        return;
    StrideIterator<T> destination = start + first;
    for (size_t i = 0; i < values.size(); ++i)
        destination[i] = values[i];
}
}

// All refusals come before the target is changed, so a failed call leaves its geometry as it was.
// Null meshes and bad submesh indices only give a warning, and the passes then skip those entries;
// an unreadable source stops the whole call.
void CombineMeshes(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices)
{
    if (!target.CanAccessFromScript())
    {
        ErrorString(Format("Cannot combine into mesh that does not allow access: %s", target.GetName()));
        return;
    }
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        if (instance.mesh == nullptr)
        {
            WarningString(Format("Combine mesh instance %zu is null.", i));
            continue;
        }
        if (instance.submesh < 0 || (unsigned int)instance.submesh >= instance.mesh->GetSubMeshCount())
            WarningString(Format("Submesh index %d is invalid for mesh %s.", instance.submesh, instance.mesh->GetName()));
        if (!instance.mesh->CanAccessFromScript())
        {
            ErrorString(Format("Cannot combine mesh that does not allow access: %s", instance.mesh->GetName()));
            return;
        }
        // The vertex pass clears the target before it reads the sources, so a target that is also
        // a source would lose its vertices before they were copied.
        if (instance.mesh == &target)
        {
            ErrorString(Format("Cannot combine into a mesh that is also in the CombineInstances input: %s", target.GetName()));
            return;
        }
    }
    if (!CombineMeshVerticesForStaticBatching(instances, target.GetName(), target, useMatrices))
        return;
    // The last argument selects running offsets, which match the order in which the vertices were
    // just written.
    CombineMeshIndicesForStaticBatching(instances, target, mergeSubMeshes, false);
    target.RecalculateBounds();
    // Comes after the channel writes, which count on the default layout chosen in the vertex pass.
    target.UpdateVertexFormat();
}

// Works in two rounds: one finds the vertex count and the union of channels, the other fills the
// target. An instance without a channel that another one has gets a default value there, so every
// vertex is written. Returns false, with the target untouched, when the vertices exceed the limit.
// The target must not be among the instances.
bool CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const char* name, Mesh& target, bool useTransforms)
{
    PROFILER_AUTO(gCombineVerticesProfile, &target);

    // What the output holds, gathered over the valid instances.
    unsigned int vertexCount = 0;
    unsigned int channels = 1u << kShaderChannelVertex;
    bool combineBones = false;
    unsigned int bindPoseCount = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsValidCombineInstance(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        vertexCount += mesh.GetVertexCount();
        for (ShaderChannel channel : { kShaderChannelNormal, kShaderChannelColor, kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelTangent })
            if (MeshHasChannel(mesh, channel))
                channels |= 1u << channel;
        // A lightmap transform needs somewhere to be stored, so it brings in the second coordinate
        // set even when no source mesh has one.
        if (!IsDefaultLightmapScaleOffset(instance.lightmapScaleOffset))
            channels |= 1u << kShaderChannelTexCoord1;
        // One skinned mesh with bind poses is enough to give the whole result bone weights.
        if (!mesh.GetSkin().empty() && !mesh.GetBindposes().empty())
            combineBones = true;
        bindPoseCount += (unsigned int)mesh.GetBindposes().size();
        // Checked as it grows: the sum of many counts could wrap.
        if (vertexCount > kMaxCombinedVertices)
            break;
    }
    if (vertexCount > kMaxCombinedVertices)
    {
        ErrorString(Format("Cannot combine meshes into %s: the combined mesh would have more than %u vertices, which 16-bit indices cannot address.", name, kMaxCombinedVertices));
        return false;
    }

    target.Clear(true);
    // The layouts are named explicitly because WriteCombinedChannel writes raw elements and
    // depends on how the channels are held.
    target.ResizeVertices(vertexCount, channels, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
    target.SetName(name);
    VertexData& data = target.GetVertexData();

    dynamic_array<Vector3f> vectors(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<Vector2f> uvs(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    const bool wantsNormals = (channels & (1u << kShaderChannelNormal)) != 0;
    const bool wantsTangents = (channels & (1u << kShaderChannelTangent)) != 0;

    unsigned int offset = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsValidCombineInstance(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const unsigned int count = mesh.GetVertexCount();
        const NormalTransform turn = ComputeNormalTransform(instance.transform);

        vectors.resize_uninitialized(count);
        mesh.ExtractVertexArray(vectors.data());
        if (useTransforms && count != 0)
            TransformPoints3x4(instance.transform, vectors.data(), vectors.data(), (int)count);
        WriteCombinedChannel(data, kShaderChannelVertex, offset, vectors);

        if (wantsNormals)
        {
            // Extraction leaves the destination untouched when the channel is missing, and the
            // scratch list still holds positions here, so the default must be filled in
            // explicitly.
            if (MeshHasChannel(mesh, kShaderChannelNormal))
            {
                mesh.ExtractNormalArray(vectors.data());
                if (useTransforms)
                    for (Vector3f& normal : vectors)
                        normal = TurnNormal(turn, normal);
            }
            else
                std::fill(vectors.begin(), vectors.end(), Vector3f(0.0f, 1.0f, 0.0f));
            WriteCombinedChannel(data, kShaderChannelNormal, offset, vectors);
        }

        if (wantsTangents)
        {
            tangents.resize_uninitialized(count);
            if (MeshHasChannel(mesh, kShaderChannelTangent))
            {
                mesh.ExtractTangentArray(tangents.data());
                if (useTransforms)
                {
                    for (Vector4f& tangent : tangents)
                    {
                        const Vector3f turned = TurnNormal(turn, Vector3f(tangent.x, tangent.y, tangent.z));
                        tangent = Vector4f(turned.x, turned.y, turned.z, tangent.w);
                    }
                }
            }
            else
                std::fill(tangents.begin(), tangents.end(), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
            WriteCombinedChannel(data, kShaderChannelTangent, offset, tangents);
        }

        if ((channels & (1u << kShaderChannelTexCoord0)) != 0)
        {
            uvs.resize_uninitialized(count);
            if (MeshHasChannel(mesh, kShaderChannelTexCoord0))
                mesh.ExtractUvArray(0, uvs.data());
            else
                std::fill(uvs.begin(), uvs.end(), Vector2f(0.0f, 0.0f));
            WriteCombinedChannel(data, kShaderChannelTexCoord0, offset, uvs);
        }

        if ((channels & (1u << kShaderChannelTexCoord1)) != 0)
        {
            // Lightmap coordinates come from the second set, else from the first.
            uvs.resize_uninitialized(count);
            const int source = MeshHasChannel(mesh, kShaderChannelTexCoord1) ? 1 : (MeshHasChannel(mesh, kShaderChannelTexCoord0) ? 0 : -1);
            if (source < 0)
                std::fill(uvs.begin(), uvs.end(), Vector2f(0.0f, 0.0f));
            else
            {
                mesh.ExtractUvArray(source, uvs.data());
                const Vector4f& st = instance.lightmapScaleOffset;
                // With scale (0.25, 0.25) and offset (0.5, 0) the coordinate (0.5, 0.5) becomes
                // (0.625, 0.125).
                if (!IsDefaultLightmapScaleOffset(st))
                    for (Vector2f& uv : uvs)
                        uv = Vector2f(uv.x * st.x + st.z, uv.y * st.y + st.w);
            }
            WriteCombinedChannel(data, kShaderChannelTexCoord1, offset, uvs);
        }

        if ((channels & (1u << kShaderChannelColor)) != 0)
        {
            colors.resize_uninitialized(count);
            if (MeshHasChannel(mesh, kShaderChannelColor))
                mesh.ExtractColorArray(colors.data());
            else
                std::fill(colors.begin(), colors.end(), ColorRGBA32(255, 255, 255, 255));
            WriteCombinedChannel(data, kShaderChannelColor, offset, colors);
        }
        offset += count;
    }
    // The channels were written straight into the vertex data, past the mesh's setters, so the
    // mesh has to be told. The indices have not changed yet.
    target.SetChannelsDirty(channels, false);

    if (combineBones)
    {
        // One influence per combined vertex. The counter runs over the instances in the same order
        // and with the same filter as the vertex copy, so entry n belongs to vertex n.
        dynamic_array<BoneInfluence> skin(vertexCount, kMemTempAlloc);
        dynamic_array<Matrix4x4f> bindPoses(kMemTempAlloc);
        dynamic_array<uint32_t> boneHashes(kMemTempAlloc);
        bindPoses.reserve(bindPoseCount);
        boneHashes.reserve(bindPoseCount);
        unsigned int vertex = 0;
        for (const CombineInstance& instance : instances)
        {
            if (!IsValidCombineInstance(instance))
                continue;
            const Mesh& mesh = *instance.mesh;
            const unsigned int count = mesh.GetVertexCount();
            // Bind poses are joined end to end, so bone indices move by the number of poses
            // already there: after a mesh with 3 poses, bone 1 of the next mesh becomes bone 4.
            const int boneOffset = (int)bindPoses.size();
            // A skin counts only when it has exactly one influence per vertex; otherwise the
            // vertices keep a default influence with no offset added.
            const bool hasSkin = mesh.GetSkin().size() == count;
            for (unsigned int i = 0; i < count; ++i, ++vertex)
            {
                BoneInfluence& out = skin[vertex];
                out = BoneInfluence();
                if (!hasSkin)
                    continue;
                out = mesh.GetSkin()[i];
                for (int b = 0; b < 4; ++b)
                    out.boneIndex[b] += boneOffset;
            }
            const size_t poses = mesh.GetBindposes().size();
            AppendRange(bindPoses, mesh.GetBindposes().begin(), mesh.GetBindposes().end());
            // The hash list must stay as long as the bind pose list, because both are indexed by
            // bone. A mesh whose hashes do not match its poses adds zeros instead.
            if (mesh.GetBoneNameHashes().size() == poses)
                AppendRange(boneHashes, mesh.GetBoneNameHashes().begin(), mesh.GetBoneNameHashes().end());
            else
                boneHashes.resize_initialized(boneHashes.size() + poses, 0u);
        }
        target.SetBoneWeights(skin.data(), skin.size());
        target.SetBindposes(bindPoses.data(), bindPoses.size());
        target.SetBoneNameHashes(boneHashes.data(), boneHashes.size());
        // Only the first list entry decides the root bone; if its mesh is null, the target keeps
        // the hash it has.
        if (!instances.empty() && instances[0].mesh != nullptr)
            target.SetRootBoneNameHash(instances[0].mesh->GetRootBoneNameHash());
    }
    return true;
}

// Writes the submesh as a re-based triangle list and returns how many indices it wrote, or 0 when
// it refuses. The mesh must not be null, and the destination needs room for every index
// GetTriangles gives.
size_t ExtractMeshIndices(dynamic_array<uint32_t>& scratch, const CombineInstance& instance, bool useVertexOffset, int& runningVertexOffset, uint16_t* destination)
{
    scratch.clear();
    const Mesh& mesh = *instance.mesh;
    if (instance.submesh < 0 || (unsigned int)instance.submesh >= mesh.GetSubMeshCount())
        return 0;
    const int base = useVertexOffset ? instance.vertexOffset : runningVertexOffset;
    // Moves by the whole mesh's vertex count, not the submesh's, because the vertex pass copies
    // whole meshes: with 24 and then 8 vertices the bases are 0 and 24, and the next is 32. It
    // moves before the range check, so a refused instance does not shift the ones after it.
    runningVertexOffset += (int)mesh.GetVertexCount();
    mesh.GetTriangles(scratch, (unsigned int)instance.submesh);

    // A base from a script could push indices past 16 bits, where they would wrap onto other
    // vertices.
    const uint32_t highest = scratch.empty() ? 0 : *std::max_element(scratch.begin(), scratch.end());
    // The sum is taken in 64 bits so that it cannot overflow. Base 65000 with highest index 535
    // gives 65535 and passes; index 536 is refused.
    if (base < 0 || (int64_t)base + highest > 0xFFFF)
    {
        ErrorString(Format("Cannot combine the indices of mesh %s at vertex offset %d: they would not fit 16-bit indices.", mesh.GetName(), base));
        scratch.clear();
        return 0;
    }

    const size_t count = scratch.size();
    // A negative determinant means the matrix mirrors, which turns front faces into back faces.
    // Reading the list backwards flips each triangle and keeps its corners together: 0 1 2 0 2 3
    // becomes 3 2 0 2 1 0.
    const bool mirrored = Matrix3x3f(instance.transform).GetDeterminant() < 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t index = mirrored ? scratch[count - 1 - i] : scratch[i];
        destination[i] = (uint16_t)(base + (int)index);
    }
    return count;
}

// Expects the list the vertex pass was given, in the same order, unless each instance brings its
// own vertex offset. The result is one triangle list or one submesh per entry.
void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets)
{
    PROFILER_AUTO(gCombineIndicesProfile, &target);

    size_t total = 0;
    size_t largest = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsValidCombineInstance(instance))
            continue;
        // GetSubMeshFast does no range check, so the filter above has to come first. These stored
        // counts serve only to reserve memory.
        const size_t count = instance.mesh->GetSubMeshFast((unsigned int)instance.submesh).indexCount;
        total += count;
        largest = std::max(largest, count);
    }
    // Strips read as triangles may give more indices than stored: the scratch list says how many.
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> scratch(kMemTempAlloc);
    int runningOffset = 0;
    if (mergeSubMeshes)
    {
        indices.reserve(total + 1);
        target.SetSubMeshCount(1);
        dynamic_array<uint16_t> part(kMemTempAlloc);
        for (const CombineInstance& instance : instances)
        {
            // Instances the vertices left out must not move the offset either.
            if (!IsValidCombineInstance(instance))
                continue;
            // The triangle count of the whole mesh is an upper bound for any one of its submeshes.
            // The extra element keeps the list from being empty: 12 triangles give 37 slots, 0
            // give 1.
            part.resize_uninitialized(instance.mesh->CalculateTriangleCount() * 3 + 1);
            const size_t count = ExtractMeshIndices(scratch, instance, useVertexOffsets, runningOffset, part.data());
            AppendRange<uint16_t>(indices, part.begin(), part.begin() + count);
        }
        target.SetIndicesComplex(indices.data(), (unsigned int)indices.size(), 0, kPrimitiveTriangles, Mesh::kIndicesDefaultOptions | Mesh::k16BitIndices);
        return;
    }
    // Skipped entries still get a submesh, so submesh j always belongs to list entry j.
    target.SetSubMeshCount((unsigned int)instances.size());
    indices.reserve(largest + 1);
    for (size_t j = 0; j < instances.size(); ++j)
    {
        const CombineInstance& instance = instances[j];
        if (!IsValidCombineInstance(instance))
            continue;
        indices.resize_uninitialized(instance.mesh->CalculateTriangleCount() * 3 + 1);
        const size_t count = ExtractMeshIndices(scratch, instance, useVertexOffsets, runningOffset, indices.data());
        // Passes the returned count and not the list's size, because the slots past it hold no
        // valid indices.
        target.SetIndicesComplex(indices.data(), (unsigned int)count, (unsigned int)j, kPrimitiveTriangles, Mesh::kIndicesDefaultOptions | Mesh::k16BitIndices);
    }
}
