// The internal calls of the script Mesh, MeshFilter and CombineInstance classes: meshes made and
// edited from scripts (whole vertex channels, submesh indices, bounds, skin, blend-shape lookups,
// combining) and the mesh a filter holds. Members behind the access gate refuse a mesh that
// scripts may no longer read with one error and an empty result; every member checks the thread.
#include "bindings/Graphics/GraphicsBindings.h"

#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Mesh/BlendShapeData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "bindings/Graphics/ScriptValueArrays.h"

namespace
{
// Carries script calls over to native meshes and mesh filters, and copies the results back as new
// script arrays. Gated reads take the pointer from MeshWithScriptAccess to ChannelArray or
// IndexArray, which turn null into an empty array, so the getters need no branch of their own;
// gated writes test the same pointer and do nothing on null. Script arrays are viewed in place as
// engine types, so element layouts must agree on both sides. Members that hold temporary lists
// while the target may be missing resolve it with GetPtr and raise only after the lists' scope has
// closed. Scripts reach all this through two name and function tables, matched by position, which
// RegisterMeshICalls hands to Mono.
typedef ReadOnlyScriptingObjectOfType<Mesh> ScriptMeshArg;
typedef ReadOnlyScriptingObjectOfType<MeshFilter> ScriptMeshFilterArg;

// The script CombineInstance: what the script fills in of one input.
struct ScriptCombineInstance
{
    // Zero stands for no mesh; CombineMeshes then skips the lookup and leaves the input's mesh
    // null.
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
// CombineMeshes walks the script's array with this struct as the element type, so a size that
// differs would misplace each input after the first. The sum is 4 bytes of ID, 4 of submesh index
// and 64 of matrix; a field added on one side has to be added on the other, in the same place.
static_assert(sizeof(ScriptCombineInstance) == 72, "the script CombineInstance is 72 bytes");
// Bone weights cross in both directions without a per-field conversion: the setter views the
// script array as BoneInfluence and the getter copies the skin straight into a BoneWeight array.
// The size check catches a changed length, but not two fields that swap places.
static_assert(sizeof(BoneInfluence) == 32, "the script BoneWeight is 32 bytes");

// The mesh when scripts may access it; else the refusal (its "%s" the mesh's name) is logged and
// the result is null. A missing mesh raises.
Mesh* MeshWithScriptAccess(ScriptMeshArg self, const char* refusal)
{
    // The dereference is what raises for a missing mesh, so a null result from this function means
    // refused access and nothing else.
    Mesh& mesh = *self;
    if (mesh.CanAccessFromScript())
        return &mesh;
    ErrorString(Format(refusal, mesh.GetName()));
    return nullptr;
}

// A copy of one channel, read along its stride by the extraction; empty when the mesh lacks it.
template<class T, class Extract>
MonoArray* ChannelArray(const Mesh* mesh, ShaderChannel channel, MonoClass* elementClass, Extract extract)
{
    // A refused mesh and an absent channel give the same answer, an array of length zero rather
    // than null, so a script can read its Length either way. The null test has to come first, as
    // the channel test goes through the pointer.
    if (mesh == nullptr || !mesh->GetVertexData().HasChannel(channel))
        return ScriptValueArrays::New(elementClass, 0);
    // One element per vertex: a mesh of 24 vertices gives 24 elements, whichever channel is read.
    // The element class and T are passed separately and nothing ties them together here, so a
    // caller has to name a pair with the same layout, such as vector3 with Vector3f. With zero
    // vertices the extraction is not run, as there is no element to write to.
    MonoArray* array = ScriptValueArrays::New(elementClass, mesh->GetVertexCount());
    if (mesh->GetVertexCount() != 0)
        extract(*mesh, ScriptValueArrays::MutableElements<T>(array));
    return array;
}

// The indices a query fills into a temporary list, as a new int array.
template<class Query>
MonoArray* IndexArray(const Mesh* mesh, Query query)
{
    // The refusal was already logged by MeshWithScriptAccess; here it only becomes an empty int
    // array.
    if (mesh == nullptr)
        return ScriptValueArrays::New(ScriptValueArrays::Classes().int_32, 0);
    // The number of indices is known only once the query has run, so they are collected in a
    // temporary list first and the script array is then made at its exact size. A query that adds
    // nothing yields an array of length zero.
    Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
    query(*mesh, indices);
    return ScriptValueArrays::NewCopy(ScriptValueArrays::Classes().int_32, indices.data(), indices.size());
}

// Views the script's int elements as unsigned ones without copying or converting, so a script's -1
// reaches the mesh as 4294967295. The pointer leads into the script array itself and is meant for
// the one call it is passed to.
const uint32_t* IndicesOf(MonoArray* array)
{
    return ScriptValueArrays::Elements<uint32_t>(array);
}

// ---- MeshFilter ----

ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptMeshFilterArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mesh");
    return Scripting::ScriptingWrapperFor(self->GetInstantiatedMesh());
}

// Resolves the value to a pointer, unlike set_sharedMesh, which passes an ID on. GetPtr gives null
// for a missing mesh instead of raising, so that null goes on to the filter as the new value.
void MeshFilter_Set_Custom_PropMesh(ScriptMeshFilterArg self, ScriptMeshArg value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mesh");
    Mesh* mesh = value.GetPtr();
    self->SetInstantiatedMesh(mesh);
}

// Asks the filter for its shared mesh, where get_mesh asks for the instantiated one; the two
// getters differ in that call alone.
ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptMeshFilterArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sharedMesh");
    Mesh* mesh = self->GetSharedMesh();
    return Scripting::ScriptingWrapperFor(mesh);
}

// The wrapper's ID unresolved: a destroyed mesh's ID is stored as it is.
void MeshFilter_Set_Custom_PropSharedMesh(ScriptMeshFilterArg self, ScriptMeshArg value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sharedMesh");
    self->SetSharedMesh(PPtr<Mesh>(value.GetInstanceID()));
}

// ---- CombineInstance ----

// Whatever object the ID names; the script side keeps it only when it is a mesh.
ScriptingObjectPtr CombineInstance_CUSTOM_InternalGetMesh(int instanceID)
{
    SCRIPTINGAPI_THREAD_CHECK("InternalGetMesh");
    // Zero is the ID of no object, so it is answered with null before a lookup; CombineMeshes
    // reads a zero ID the same way.
    if (instanceID == 0)
        return nullptr;
    // The cast is to Object, not Mesh, so an ID that names another kind of object still gives a
    // wrapper here, while CombineMeshes, which casts to Mesh, gets null for the same ID.
    return Scripting::ScriptingWrapperFor(dynamic_instanceID_cast<Object*>(instanceID));
}

// ---- Mesh: creation and housekeeping ----

// Reset before the wrapper is bound, woken as made from code after it.
void Mesh_CUSTOM_Internal_Create(ScriptingObjectOfType<Mesh> self)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Create");
    // The macro leaves the new mesh pushed as the allocation root, and the pop at the end of the
    // function is its counterpart. An early return added between the two would leave the root
    // pushed for whatever is allocated next.
    Mesh* mesh = KORVA_NEW_AS_ROOT_NO_POP(Mesh, kMemBaseObject)(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    // The mesh gets its instance ID before it is bound to the wrapper, so script code never holds
    // a wrapper whose mesh has no ID yet.
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    self.SetCachedPtr(mesh);
    mesh->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    pop_allocation_root();
}

// The script's boolean arrives as a number; comparing it with zero makes any non-zero value count
// as true.
void Mesh_CUSTOM_Clear(ScriptMeshArg self, ScriptingBool keepVertexLayout)
{
    SCRIPTINGAPI_THREAD_CHECK("Clear");
    self->Clear(keepVertexLayout != 0);
}

// Reports the mesh's readable flag, which is a separate question from get_canAccess: the gated
// members go by CanAccessFromScript, not by this value.
ScriptingBool Mesh_Get_Custom_PropIsReadable(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isReadable");
    return self->GetIsReadable() ? 1 : 0;
}

// Gives the very test that MeshWithScriptAccess applies, so a script can ask first and avoid the
// logged error. It is not gated itself, as it has to answer for meshes that are refused.
ScriptingBool Mesh_Get_Custom_PropCanAccess(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_canAccess");
    return self->CanAccessFromScript() ? 1 : 0;
}

// Kept for old scripts: the mesh is not even looked at.
void Mesh_CUSTOM_Optimize(ScriptMeshArg)
{
    SCRIPTINGAPI_THREAD_CHECK("Optimize");
}

// Refused silently without script access.
void Mesh_CUSTOM_MarkDynamic(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("MarkDynamic");
    Mesh& mesh = *self;
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

// Does nothing, and logs nothing, on a mesh that scripts may not access, in the same way as
// MarkDynamic. A script that needs to know whether the call took effect has to ask get_canAccess
// beforehand.
void Mesh_CUSTOM_UploadMeshData(ScriptMeshArg self, ScriptingBool markNoLongerReadable)
{
    SCRIPTINGAPI_THREAD_CHECK("UploadMeshData");
    Mesh& mesh = *self;
    if (mesh.CanAccessFromScript())
        mesh.UploadMeshData(markNoLongerReadable != 0);
}

// ---- Mesh: vertex channels ----

MonoArray* Mesh_Get_Custom_PropVertices(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_vertices");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access vertices on mesh '%s'");
    return ChannelArray<Vector3f>(mesh, kShaderChannelVertex, ScriptValueArrays::Classes().vector3,
        [](const Mesh& m, Vector3f* out) { m.ExtractVertexArray(out); });
}

// The array is handed over as a typed pointer and a count of elements, not bytes: 24 positions are
// passed as 24. A refused mesh keeps the vertices it had.
void Mesh_Set_Custom_PropVertices(ScriptMeshArg self, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("set_vertices");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access vertices on mesh '%s'"))
        mesh->SetVertices(ScriptValueArrays::Elements<Vector3f>(values), ScriptValueArrays::Length(values));
}

// The channel tested for presence and the extraction run afterwards are chosen separately, so both
// must name the same data, here normals. A mesh without normals gives an empty array, not one of
// zero vectors.
MonoArray* Mesh_Get_Custom_PropNormals(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_normals");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access normals on mesh '%s'");
    return ChannelArray<Vector3f>(mesh, kShaderChannelNormal, ScriptValueArrays::Classes().vector3,
        [](const Mesh& m, Vector3f* out) { m.ExtractNormalArray(out); });
}

void Mesh_Set_Custom_PropNormals(ScriptMeshArg self, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("set_normals");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access normals on mesh '%s'"))
        mesh->SetNormals(ScriptValueArrays::Elements<Vector3f>(values), ScriptValueArrays::Length(values));
}

// Tangents have four components per vertex, hence Vector4f and the vector4 class where positions
// and normals use three.
MonoArray* Mesh_Get_Custom_PropTangents(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_tangents");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access tangents on mesh '%s'");
    return ChannelArray<Vector4f>(mesh, kShaderChannelTangent, ScriptValueArrays::Classes().vector4,
        [](const Mesh& m, Vector4f* out) { m.ExtractTangentArray(out); });
}

void Mesh_Set_Custom_PropTangents(ScriptMeshArg self, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("set_tangents");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access tangents on mesh '%s'"))
        mesh->SetTangents(ScriptValueArrays::Elements<Vector4f>(values), ScriptValueArrays::Length(values));
}

// The presence test takes a shader channel and the extraction a set number; TexCoord0 goes with 0.
// If only one of them were changed, the test would look at one set while the copy read another.
MonoArray* Mesh_Get_Custom_PropUv(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_uv");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access uv on mesh '%s'");
    return ChannelArray<Vector2f>(mesh, kShaderChannelTexCoord0, ScriptValueArrays::Classes().vector2,
        [](const Mesh& m, Vector2f* out) { m.ExtractUvArray(0, out); });
}

void Mesh_Set_Custom_PropUv(ScriptMeshArg self, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("set_uv");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access uv on mesh '%s'"))
        mesh->SetUv(0, ScriptValueArrays::Elements<Vector2f>(values), ScriptValueArrays::Length(values));
}

// Script names count the sets from one and the engine from zero: uv2 is set 1, held in TexCoord1.
// The setter below uses the same number, so what is written through uv2 is read back through uv2.
MonoArray* Mesh_Get_Custom_PropUv2(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_uv2");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access uv2 on mesh '%s'");
    return ChannelArray<Vector2f>(mesh, kShaderChannelTexCoord1, ScriptValueArrays::Classes().vector2,
        [](const Mesh& m, Vector2f* out) { m.ExtractUvArray(1, out); });
}

void Mesh_Set_Custom_PropUv2(ScriptMeshArg self, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("set_uv2");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access uv2 on mesh '%s'"))
        mesh->SetUv(1, ScriptValueArrays::Elements<Vector2f>(values), ScriptValueArrays::Length(values));
}

// Both colors and colors32 are backed by the one colour channel. This getter takes the converting
// extraction, as the script wants float colours, while get_colors32 takes the plain one; a mesh
// that lacks the channel gives an empty array from either.
MonoArray* Mesh_Get_Custom_PropColors(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_colors");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access colors on mesh '%s'");
    return ChannelArray<ColorRGBAf>(mesh, kShaderChannelColor, ScriptValueArrays::Classes().color,
        [](const Mesh& m, ColorRGBAf* out) { m.ExtractColorArrayConverting(out); });
}

// Float colours go through the converting setter. Since set_colors32 writes the same channel, the
// later of the two calls decides what both getters return.
void Mesh_Set_Custom_PropColors(ScriptMeshArg self, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("set_colors");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access colors on mesh '%s'"))
        mesh->SetColorsConverting(ScriptValueArrays::Elements<ColorRGBAf>(values), ScriptValueArrays::Length(values));
}

// The extraction here is the non-converting one and fills ColorRGBA32 elements, so no float array
// is made on the way. The refusal text says colors, not colors32, so the log does not tell the two
// properties apart.
MonoArray* Mesh_Get_Custom_PropColors32(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_colors32");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access colors on mesh '%s'");
    return ChannelArray<ColorRGBA32>(mesh, kShaderChannelColor, ScriptValueArrays::Classes().color32,
        [](const Mesh& m, ColorRGBA32* out) { m.ExtractColorArray(out); });
}

void Mesh_Set_Custom_PropColors32(ScriptMeshArg self, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("set_colors32");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access colors on mesh '%s'"))
        mesh->SetColors(ScriptValueArrays::Elements<ColorRGBA32>(values), ScriptValueArrays::Length(values));
}

// ---- Mesh: bounds ----

void Mesh_CUSTOM_INTERNAL_get_bounds(ScriptMeshArg self, AABB* value)
{
    // The box is written through the caller's pointer instead of being returned, so the script
    // side has to pass the address of an existing AABB. The member does not pass the gate: bounds
    // can be read on a mesh whose vertices are refused.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_bounds");
    *value = self->GetBounds();
}

// Stores the box it is given without comparing it with the vertices; a later RecalculateBounds
// replaces it.
void Mesh_CUSTOM_INTERNAL_set_bounds(ScriptMeshArg self, const AABB* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_bounds");
    self->SetBounds(*value);
}

// Goes through the gate, where reading or setting the bounds directly does not. On a refused mesh
// the old bounds stay in place.
void Mesh_CUSTOM_RecalculateBounds(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("RecalculateBounds");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

// Gated like RecalculateBounds; a refused mesh keeps the normals it had, and the script sees the
// logged error but no exception.
void Mesh_CUSTOM_RecalculateNormals(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("RecalculateNormals");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}

// ---- Mesh: indices and submeshes ----

MonoArray* Mesh_Get_Custom_PropTriangles(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_triangles");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access triangles on mesh '%s'");
    // The overload without a submesh number is used, in contrast to the GetTriangles member below,
    // which asks for one submesh.
    return IndexArray(mesh, [](const Mesh& m, Mesh::TemporaryIndexContainer& out) { m.GetTriangles(out); });
}

// The mesh keeps one submesh, which receives the triangles.
void Mesh_Set_Custom_PropTriangles(ScriptMeshArg self, MonoArray* triangles)
{
    SCRIPTINGAPI_THREAD_CHECK("set_triangles");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to access triangles on mesh '%s'"))
    {
        // The count is set before the indices so that submesh 0 exists when SetIndices addresses
        // it, even on a mesh that had no submesh. A mesh with three submeshes comes out with one.
        mesh->SetSubMeshCount(1);
        // The length counts indices, not triangles: two triangles are passed as 6.
        mesh->SetIndices(IndicesOf(triangles), (unsigned int)ScriptValueArrays::Length(triangles), 0, kPrimitiveTriangles);
    }
}

// The submesh number is cast to unsigned inside the query, so a negative one reaches the mesh as a
// very large one, -1 as 4294967295. Nothing is range-checked at this level; that is left to the
// mesh.
MonoArray* Mesh_CUSTOM_GetTriangles(ScriptMeshArg self, int submesh)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTriangles");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to call GetTriangles() on mesh '%s'");
    return IndexArray(mesh, [submesh](const Mesh& m, Mesh::TemporaryIndexContainer& out) { m.GetTriangles(out, (unsigned int)submesh); });
}

// Writes the one submesh it names and leaves the submesh count alone, whereas assigning the
// triangles property first cuts the mesh down to one. A script that fills several submeshes
// therefore sets subMeshCount first and then calls this for each.
void Mesh_CUSTOM_SetTriangles(ScriptMeshArg self, MonoArray* triangles, int submesh)
{
    SCRIPTINGAPI_THREAD_CHECK("SetTriangles");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh->SetIndices(IndicesOf(triangles), (unsigned int)ScriptValueArrays::Length(triangles), (unsigned int)submesh, kPrimitiveTriangles);
}

// The indices alone do not say how they group into primitives; a script asks GetTopology for the
// same submesh to find out.
MonoArray* Mesh_CUSTOM_GetIndices(ScriptMeshArg self, int submesh)
{
    SCRIPTINGAPI_THREAD_CHECK("GetIndices");
    const Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to call GetIndices() on mesh '%s'");
    return IndexArray(mesh, [submesh](const Mesh& m, Mesh::TemporaryIndexContainer& out) { m.GetIndices(out, (unsigned int)submesh); });
}

// The topology number is cast as it stands, so the values of the script's enum have to equal those
// of GfxPrimitiveType. Renumbering either side would make existing scripts set another primitive
// type.
void Mesh_CUSTOM_SetIndices(ScriptMeshArg self, MonoArray* indices, int topology, int submesh)
{
    SCRIPTINGAPI_THREAD_CHECK("SetIndices");
    if (Mesh* mesh = MeshWithScriptAccess(self, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh->SetIndices(IndicesOf(indices), (unsigned int)ScriptValueArrays::Length(indices), (unsigned int)submesh, (GfxPrimitiveType)topology);
}

// A negative index is as far out of bounds as one past the end.
int Mesh_CUSTOM_GetTopology(ScriptMeshArg self, int submesh)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTopology");
    const Mesh& mesh = *self;
    // One unsigned comparison covers both ends. With two submeshes, 0 and 1 pass, 2 fails, and -1
    // becomes 4294967295 and fails too. The check also has to stay ahead of GetSubMeshFast, which
    // is called with the index as given.
    if ((unsigned int)submesh >= mesh.GetSubMeshCount())
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        // Triangles is also a valid answer, so a caller cannot tell a failure from the result;
        // only the logged error shows it.
        return kPrimitiveTriangles;
    }
    return (int)mesh.GetSubMeshFast((unsigned int)submesh).topology;
}

// Not gated: the count is given even for a mesh whose vertex arrays are refused, so an empty
// vertices array does not have to mean a count of zero.
int Mesh_Get_Custom_PropVertexCount(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_vertexCount");
    return (int)self->GetVertexCount();
}

int Mesh_Get_Custom_PropSubMeshCount(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_subMeshCount");
    return (int)self->GetSubMeshCount();
}

// The value is checked before the mesh is looked at.
void Mesh_Set_Custom_PropSubMeshCount(ScriptMeshArg self, int count)
{
    SCRIPTINGAPI_THREAD_CHECK("set_subMeshCount");
    // A negative count has to be stopped before the cast below, which would turn -1 into
    // 4294967295 submeshes. Zero is let through. Because the function returns here, a negative
    // value on a missing mesh logs this error and does not raise.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    self->SetSubMeshCount((unsigned int)count);
}

// The strip becomes a triangle list before the mesh is looked at; the list is freed before a
// missing mesh raises.
void Mesh_CUSTOM_SetTriangleStrip(ScriptMeshArg self, MonoArray* strip, int submesh)
{
    SCRIPTINGAPI_THREAD_CHECK("SetTriangleStrip");
    Mesh* mesh;
    {
        // The inner block exists for this list: its destructor runs at the closing brace, ahead of
        // the raise below, which leaves the function without coming back. A strip of 4 indices
        // describes 2 triangles, so the list may grow to 6.
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        const size_t length = ScriptValueArrays::Length(strip);
        // An empty strip skips the conversion but not the assignment: the list stays empty and the
        // submesh is given zero indices.
        if (length != 0)
            Destripify(IndicesOf(strip), (int)length, triangles);
        // GetPtr is used because dereferencing self would raise right here, while the list still
        // holds its memory.
        mesh = self.GetPtr();
        if (mesh != nullptr)
            mesh->SetIndices(triangles.data(), (unsigned int)triangles.size(), (unsigned int)submesh, kPrimitiveTriangles);
    }
    if (mesh == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
}

MonoArray* Mesh_CUSTOM_GetTriangleStrip(ScriptMeshArg self, int submesh)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTriangleStrip");
    // Dereferenced before any temporary list exists, so a missing mesh can raise here directly and
    // the split used in SetTriangleStrip is not needed. The pointer passed on is never null, so
    // the empty branch of IndexArray is not taken.
    const Mesh& mesh = *self;
    return IndexArray(&mesh, [submesh](const Mesh& m, Mesh::TemporaryIndexContainer& out) {
        // A second list, local to the query: it holds the submesh as a plain triangle list, from
        // which Stripify fills the caller's list. If the submesh has no triangles, the caller's
        // list stays empty and the script gets an array of length zero.
        Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
        m.GetTriangles(triangles, (unsigned int)submesh);
        if (!triangles.empty())
            Stripify(triangles.data(), (int)triangles.size(), out);
    });
}

// ---- Mesh: combining ----

// The inputs are gathered before the target is looked at. An ID names an input mesh only when
// its object is a mesh: any other object is taken as no mesh, which the combining skips.
void Mesh_CUSTOM_CombineMeshes(ScriptMeshArg self, MonoArray* combine, ScriptingBool mergeSubMeshes, ScriptingBool useMatrices)
{
    SCRIPTINGAPI_THREAD_CHECK("CombineMeshes");
    Mesh* target;
    {
        // An empty array is not a special case: the loop does not run, and the combining is still
        // called with no instances.
        const size_t count = ScriptValueArrays::Length(combine);
        const ScriptCombineInstance* inputs = ScriptValueArrays::Elements<ScriptCombineInstance>(combine);
        CombineInstances instances(kMemTempAlloc);
        // Every element starts as a default CombineInstance, so a field that the loop does not
        // assign has a defined value.
        instances.resize_initialized(count, CombineInstance());
        for (size_t i = 0; i < count; ++i)
        {
            // Unlike a direct cast, the dynamic one gives null when the ID names no object or one
            // that is not a mesh, so a stale or wrong ID costs that input alone and not the whole
            // call.
            instances[i].mesh = inputs[i].meshInstanceID != 0 ? dynamic_instanceID_cast<Mesh*>(inputs[i].meshInstanceID) : nullptr;
            instances[i].submesh = inputs[i].subMeshIndex;
            instances[i].transform = inputs[i].transform;
            // The script struct has no such field, so each input gets the neutral value: scale 1
            // and offset 0 on both axes. A coordinate of (0.25, 0.75) comes out as 0.25 * 1 + 0
            // and 0.75 * 1 + 0, unchanged.
            instances[i].lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        }
        // Resolved without raising while the instances are alive; the raise for a missing target
        // waits until the block has closed and freed them.
        target = self.GetPtr();
        if (target != nullptr)
            CombineMeshes(instances, *target, mergeSubMeshes != 0, useMatrices != 0);
    }
    if (target == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
}

// ---- Mesh: skinning and blend shapes ----

MonoArray* Mesh_Get_Custom_PropBoneWeights(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_boneWeights");
    // Held by reference and copied once, into the new script array, so changes a script makes to
    // that array do not reach the mesh until it is assigned back. A mesh without skin data gives
    // an empty array.
    const Mesh::BoneInfluenceContainer& skin = self->GetSkin();
    return ScriptValueArrays::NewCopy(ScriptValueArrays::Classes().boneWeight, skin.data(), skin.size());
}

// A null array removes the bone weights.
void Mesh_Set_Custom_PropBoneWeights(ScriptMeshArg self, MonoArray* weights)
{
    SCRIPTINGAPI_THREAD_CHECK("set_boneWeights");
    self->SetBoneWeights(ScriptValueArrays::Elements<BoneInfluence>(weights), ScriptValueArrays::Length(weights));
}

// Works as get_boneWeights does, with matrices copied as they lie in memory, so Matrix4x4f and the
// script's Matrix4x4 need the same element order.
MonoArray* Mesh_Get_Custom_PropBindposes(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bindposes");
    const Mesh::MatrixContainer& poses = self->GetBindposes();
    return ScriptValueArrays::NewCopy(ScriptValueArrays::Classes().matrix4x4, poses.data(), poses.size());
}

// Bind poses and bone weights are set by separate calls, and this one does not compare its length
// with the bones that the weights refer to.
void Mesh_Set_Custom_PropBindposes(ScriptMeshArg self, MonoArray* poses)
{
    SCRIPTINGAPI_THREAD_CHECK("set_bindposes");
    self->SetBindposes(ScriptValueArrays::Elements<Matrix4x4f>(poses), ScriptValueArrays::Length(poses));
}

// Counts channels, which is also the range GetBlendShapeName accepts: a count of 3 means indices
// 0, 1 and 2.
int Mesh_Get_Custom_PropBlendShapeCount(ScriptMeshArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_blendShapeCount");
    return (int)self->GetBlendShapeData().channels.size();
}

// An index outside the channels raises rather than reading past them.
ScriptingStringPtr Mesh_CUSTOM_GetBlendShapeName(ScriptMeshArg self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetBlendShapeName");
    const BlendShapeData& shapes = self->GetBlendShapeData();
    const int count = (int)shapes.channels.size();
    // With three channels, 0 to 2 pass, while -1 and 3 raise with the index and the count in the
    // message. The lookup below relies on the raise not returning.
    if (index < 0 || index >= count)
        Scripting::RaiseOutOfRangeException("Blend shape index %d is out of bounds (blendShapeCount=%d)", index, count);
    return scripting_string_new(GetChannelName(shapes, index));
}

// Names are compared byte for byte: case counts.
int Mesh_CUSTOM_GetBlendShapeIndex(ScriptMeshArg self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("GetBlendShapeIndex");
    const BlendShapeData& shapes = self->GetBlendShapeData();
    // The converted text is kept in a local so that the characters behind c_str() stay alive for
    // the whole lookup.
    const KorvaStr text = name.AsUTF8();
    return GetChannelIndex(shapes, text.c_str());
}

// Each name is matched with the function at the same position in the table below it. Mono finds an
// internal call by the full text, namespace, class and method, so it has to agree with the script
// declaration to the letter.
const char* const s_MeshFilter_IcallNames[] = {
    "KorvaEngine.MeshFilter::get_mesh",
    "KorvaEngine.MeshFilter::set_mesh",
    "KorvaEngine.MeshFilter::get_sharedMesh",
    "KorvaEngine.MeshFilter::set_sharedMesh",
};

// The casts drop the signatures, so the compiler cannot notice a function that sits in the wrong
// place or has other parameters than its script declaration.
const void* const s_MeshFilter_IcallFuncs[] = {
    reinterpret_cast<const void*>(&MeshFilter_Get_Custom_PropMesh),
    reinterpret_cast<const void*>(&MeshFilter_Set_Custom_PropMesh),
    reinterpret_cast<const void*>(&MeshFilter_Get_Custom_PropSharedMesh),
    reinterpret_cast<const void*>(&MeshFilter_Set_Custom_PropSharedMesh),
};

// The order is that of the function table below, not that of the definitions above: MarkDynamic
// and UploadMeshData, for example, stand near the end. A new member needs its name and its
// function inserted at the same position in both tables; a slip in one shifts every later pair, so
// that scripts would call the wrong function.
const char* const s_Mesh_IcallNames[] = {
    "KorvaEngine.Mesh::Internal_Create",
    "KorvaEngine.Mesh::Clear",
    "KorvaEngine.Mesh::get_isReadable",
    "KorvaEngine.Mesh::get_canAccess",
    "KorvaEngine.Mesh::get_vertices",
    "KorvaEngine.Mesh::set_vertices",
    "KorvaEngine.Mesh::get_normals",
    "KorvaEngine.Mesh::set_normals",
    "KorvaEngine.Mesh::get_tangents",
    "KorvaEngine.Mesh::set_tangents",
    "KorvaEngine.Mesh::get_uv",
    "KorvaEngine.Mesh::set_uv",
    "KorvaEngine.Mesh::get_uv2",
    "KorvaEngine.Mesh::set_uv2",
    "KorvaEngine.Mesh::INTERNAL_get_bounds",
    "KorvaEngine.Mesh::INTERNAL_set_bounds",
    "KorvaEngine.Mesh::get_colors",
    "KorvaEngine.Mesh::set_colors",
    "KorvaEngine.Mesh::get_colors32",
    "KorvaEngine.Mesh::set_colors32",
    "KorvaEngine.Mesh::RecalculateBounds",
    "KorvaEngine.Mesh::RecalculateNormals",
    "KorvaEngine.Mesh::Optimize",
    "KorvaEngine.Mesh::get_triangles",
    "KorvaEngine.Mesh::set_triangles",
    "KorvaEngine.Mesh::GetTriangles",
    "KorvaEngine.Mesh::SetTriangles",
    "KorvaEngine.Mesh::GetIndices",
    "KorvaEngine.Mesh::SetIndices",
    "KorvaEngine.Mesh::GetTopology",
    "KorvaEngine.Mesh::get_vertexCount",
    "KorvaEngine.Mesh::get_subMeshCount",
    "KorvaEngine.Mesh::set_subMeshCount",
    "KorvaEngine.Mesh::SetTriangleStrip",
    "KorvaEngine.Mesh::GetTriangleStrip",
    "KorvaEngine.Mesh::CombineMeshes",
    "KorvaEngine.Mesh::get_boneWeights",
    "KorvaEngine.Mesh::set_boneWeights",
    "KorvaEngine.Mesh::get_bindposes",
    "KorvaEngine.Mesh::set_bindposes",
    "KorvaEngine.Mesh::MarkDynamic",
    "KorvaEngine.Mesh::UploadMeshData",
    "KorvaEngine.Mesh::get_blendShapeCount",
    "KorvaEngine.Mesh::GetBlendShapeName",
    "KorvaEngine.Mesh::GetBlendShapeIndex",
};

// Position decides the pairing: the third entry, the readable getter, answers to the third name,
// get_isReadable.
const void* const s_Mesh_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Mesh_CUSTOM_Internal_Create),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_Clear),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropIsReadable),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropCanAccess),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropVertices),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropVertices),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropNormals),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropNormals),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropTangents),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropTangents),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropUv),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropUv),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropUv2),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropUv2),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_INTERNAL_get_bounds),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_INTERNAL_set_bounds),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropColors),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropColors),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropColors32),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropColors32),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_RecalculateBounds),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_RecalculateNormals),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_Optimize),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropTriangles),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropTriangles),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_GetTriangles),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_SetTriangles),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_GetIndices),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_SetIndices),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_GetTopology),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropVertexCount),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropSubMeshCount),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropSubMeshCount),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_SetTriangleStrip),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_GetTriangleStrip),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_CombineMeshes),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropBoneWeights),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropBoneWeights),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropBindposes),
    reinterpret_cast<const void*>(&Mesh_Set_Custom_PropBindposes),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_MarkDynamic),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_UploadMeshData),
    reinterpret_cast<const void*>(&Mesh_Get_Custom_PropBlendShapeCount),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_GetBlendShapeName),
    reinterpret_cast<const void*>(&Mesh_CUSTOM_GetBlendShapeIndex),
};
}

// The one function here visible to other source files, as the rest sits in an unnamed namespace.
// It has to run before a script first calls one of these members, since Mono looks the function up
// by name at that point.
void RegisterMeshICalls()
{
    AddInternalCalls(s_MeshFilter_IcallNames, s_MeshFilter_IcallFuncs);
    // CombineInstance has a single internal call, so it is registered directly rather than through
    // a pair of tables.
    mono_add_internal_call("KorvaEngine.CombineInstance::InternalGetMesh", reinterpret_cast<const void*>(&CombineInstance_CUSTOM_InternalGetMesh));
    AddInternalCalls(s_Mesh_IcallNames, s_Mesh_IcallFuncs);
}
