// The internal calls of the script Renderer and SkinnedMeshRenderer classes: the renderer's
// state, its materials (the shared references, or per-renderer copies made on first use),
// lightmap placement, light probes, its property block, sorting and static-batching information
// and an immediate draw with the scripted pass; the skinned renderer's bones, mesh, bounds,
// baking and blend-shape weights. Every member checks the thread.
#include "bindings/Graphics/GraphicsBindings.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Filters/ObjectBounds.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bindings/Graphics/MonoMaterialPropertyBlock.h"
#include "bindings/Graphics/ScriptValueArrays.h"
#include "bindings/Shaders/ShaderBindings.h"

namespace
{
// Dereferencing such an argument with * or -> raises a script exception when the native object is
// missing, while GetPtr returns null and leaves the decision to the caller. The place of the first
// dereference therefore decides which error a script sees when several arguments are bad.
typedef ReadOnlyScriptingObjectOfType<Renderer> ScriptRendererArg;
typedef ReadOnlyScriptingObjectOfType<SkinnedMeshRenderer> ScriptSkinnedMeshRendererArg;
// A property block is not an engine object with an instance ID: its script class holds the native
// pointer in a field. It is therefore read through a different argument type, and a released block
// reads as null.
typedef ScriptingObjectWithIntPtrField<MonoMaterialPropertyBlock> ScriptMaterialPropertyBlockArg;

// A material array as the renderer's slots: as many slots as elements, each the element's
// material itself (none for a null, destroyed or mistyped element). A null array raises before
// the renderer is looked at.
void Renderer_AssignMaterialArray(ScriptRendererArg self, MonoArray* materials)
{
    if (materials == nullptr)
        Scripting::RaiseNullException("material array is null");
    Renderer& renderer = *self;
    const int count = (int)ScriptValueArrays::Length(materials);
    // The count is set before the loop so that each index written below has a slot. It also
    // shrinks: a renderer with five slots given two elements ends with two, and an empty array
    // leaves none.
    renderer.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        // GetPtr resolves the element to a living material of the right type, which is what turns
        // a destroyed one into null here. Slot 0 in the single-material path below works
        // differently, since it keeps the ID as it is.
        Korva::Material* material = ReadOnlyScriptingObjectOfType<Korva::Material>(GetScriptingArrayObjectElementNoRefImpl(materials, i)).GetPtr();
        // Instance ID 0 is the empty reference, so a missing element still occupies its slot and
        // later elements keep their positions.
        renderer.SetMaterial(PPtr<Korva::Material>(material != nullptr ? material->GetInstanceID() : 0), i);
    }
}

// Slot 0 receives the wrapper's ID unresolved; the renderer gets a slot when it has none.
void Renderer_AssignFirstMaterial(ScriptRendererArg self, ReadOnlyScriptingObjectOfType<Korva::Material> material)
{
    Renderer& renderer = *self;
    // The maximum only ever adds the first slot: no slots become one, while three stay three and
    // the materials in slots 1 and 2 are left alone.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterial(PPtr<Korva::Material>(material.GetInstanceID()), 0);
}

// ---- Renderer ----

ScriptingObjectPtr Renderer_Get_Custom_PropStaticBatchRootTransform(ScriptRendererArg self)
{
    // The thread check is the first statement of each internal call here, ahead of any use of
    // self. Its text is the member's name in the script class. The two assigning helpers above
    // have no check because their callers have already made it.
    SCRIPTINGAPI_THREAD_CHECK("get_staticBatchRootTransform");
    Transform* root = self->GetStaticBatchRoot();
    return Scripting::ScriptingWrapperFor(root);
}

void Renderer_Set_Custom_PropStaticBatchRootTransform(ScriptRendererArg self, ReadOnlyScriptingObjectOfType<Transform> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_staticBatchRootTransform");
    // Only the ID is stored and the transform is not resolved at this point, whereas the getter
    // above does resolve the stored reference.
    self->SetStaticBatchRoot(PPtr<Transform>(value.GetInstanceID()));
}

// Index 0 stands for a renderer outside any static batch, which is the test
// get_isPartOfStaticBatch makes.
int Renderer_Get_Custom_PropStaticBatchIndex(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_staticBatchIndex");
    return self->GetStaticBatchIndex();
}

// A negative slot raises: the renderer's subset list has no place for it.
void Renderer_CUSTOM_SetSubsetIndex(ScriptRendererArg self, int index, int subset)
{
    SCRIPTINGAPI_THREAD_CHECK("SetSubsetIndex");
    // The renderer is resolved before the index is tested, so a missing renderer raises its own
    // exception even when the index is negative too.
    Renderer& renderer = *self;
    if (index < 0)
        Scripting::RaiseOutOfRangeException("SetSubsetIndex: index %d is out of range, it can't be negative", index);
    // Slot index needs index + 1 slots, and the comparison keeps that sum from overflowing at
    // INT32_MAX. Index 2 on a renderer with one slot grows it to three, while index 0 on a
    // renderer with four leaves four, because the next line never lowers the count.
    const int slots = index < INT32_MAX ? index + 1 : index;
    renderer.SetMaterialCount(std::max(slots, renderer.GetMaterialCount()));
    renderer.SetSubsetIndex(index, subset);
}

ScriptingBool Renderer_Get_Custom_PropIsPartOfStaticBatch(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPartOfStaticBatch");
    return self->GetStaticBatchIndex() != 0 ? 1 : 0;
}

// The matrix is handed back through the pointer rather than as a return value, so value must point
// at storage for a whole Matrix4x4f. The other INTERNAL_ getters follow the same convention.
void Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptRendererArg self, Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_worldToLocalMatrix");
    *value = self->GetWorldToLocalMatrix();
}

void Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptRendererArg self, Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localToWorldMatrix");
    *value = self->GetLocalToWorldMatrix();
}

// Script booleans cross the boundary as ScriptingBool, so the getters write exactly 1 or 0 and the
// setters treat any nonzero value as true.
ScriptingBool Renderer_Get_Custom_PropEnabled(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return self->GetEnabled() ? 1 : 0;
}

void Renderer_Set_Custom_PropEnabled(ScriptRendererArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    self->SetEnabled(value != 0);
}

ScriptingBool Renderer_Get_Custom_PropCastShadows(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_castShadows");
    return self->GetCastShadows() ? 1 : 0;
}

void Renderer_Set_Custom_PropCastShadows(ScriptRendererArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_castShadows");
    self->SetCastShadows(value != 0);
}

ScriptingBool Renderer_Get_Custom_PropReceiveShadows(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_receiveShadows");
    return self->GetReceiveShadows() ? 1 : 0;
}

void Renderer_Set_Custom_PropReceiveShadows(ScriptRendererArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_receiveShadows");
    self->SetReceiveShadows(value != 0);
}

// The renderer's own copy of its first material (of the default material without one).
ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_material");
    // Reading this property changes the renderer: the copy is made on the first read and assigned
    // to slot 0, so the shared-material getter answers that copy from then on.
    return Scripting::ScriptingWrapperFor(self->GetAndAssignInstantiatedMaterial(0, false));
}

// This does the same as set_sharedMaterial: the given material goes into slot 0 without a copy.
// Only the getters of the two properties differ.
void Renderer_Set_Custom_PropMaterial(ScriptRendererArg self, ReadOnlyScriptingObjectOfType<Korva::Material> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_material");
    Renderer_AssignFirstMaterial(self, value);
}

// A renderer without materials answers null and gains no slot.
ScriptingObjectPtr Renderer_Get_Custom_PropSharedMaterial(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sharedMaterial");
    const Renderer& renderer = *self;
    // The test keeps GetMaterial(0) from being asked for a slot that does not exist. get_material,
    // in contrast, answers with a copy of the default material in this case.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    Korva::Material* material = renderer.GetMaterial(0);
    return Scripting::ScriptingWrapperFor(material);
}

void Renderer_Set_Custom_PropSharedMaterial(ScriptRendererArg self, ReadOnlyScriptingObjectOfType<Korva::Material> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sharedMaterial");
    Renderer_AssignFirstMaterial(self, value);
}

// The array has the slots' materials as they are, so reading it makes no copies, unlike
// get_materials. The script receives a new array, and changing its elements does not change the
// renderer until the array is assigned back.
MonoArray* Renderer_Get_Custom_PropSharedMaterials(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sharedMaterials");
    return CreateScriptingArrayFromKorvaObjects(self->GetMaterialArray(), kMaterialClassID);
}

void Renderer_Set_Custom_PropSharedMaterials(ScriptRendererArg self, MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sharedMaterials");
    Renderer_AssignMaterialArray(self, value);
}

// Every slot's own copy, made where missing.
MonoArray* Renderer_Get_Custom_PropMaterials(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_materials");
    Renderer& renderer = *self;
    // A renderer without slots gives an empty array: the loop does not run, so no copy of the
    // default material is made, unlike in get_material.
    const int count = renderer.GetMaterialCount();
    // The array is created before any material is copied, so a failed allocation returns null and
    // leaves the renderer's slots as they were.
    MonoArray* array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kMaterialClassID), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        SetScriptingArrayObjectElementImpl(array, i, Scripting::ScriptingWrapperFor(renderer.GetAndAssignInstantiatedMaterial(i, false)));
    return array;
}

// The given materials themselves: no copies are made.
void Renderer_Set_Custom_PropMaterials(ScriptRendererArg self, MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_materials");
    Renderer_AssignMaterialArray(self, value);
}

// The box is worked out from the game object and is in world space. A renderer without a game
// object answers the zero box instead of raising, while a missing renderer still raises at the
// dereference.
AABB Renderer_Get_Custom_PropBounds(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bounds");
    Korva::GameObject* gameObject = self->GetGameObjectPtr();
    return gameObject != nullptr ? CalculateWorldAABB(*gameObject) : AABB::zero;
}

int Renderer_Get_Custom_PropLightmapIndex(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_lightmapIndex");
    return self->GetLightmapIndexInt();
}

// The value is handed on as an int, without a range test at this level.
void Renderer_Set_Custom_PropLightmapIndex(ScriptRendererArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lightmapIndex");
    self->SetLightmapIndexInt(value);
}

void Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset(ScriptRendererArg self, Vector4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_lightmapTilingOffset");
    *value = self->GetLightmapST();
}

// The vector is read through the pointer and passed on whole, so value must point at a complete
// Vector4f.
void Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset(ScriptRendererArg self, const Vector4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_lightmapTilingOffset");
    self->SetLightmapST(*value);
}

ScriptingBool Renderer_Get_Custom_PropIsVisible(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isVisible");
    return self->IsVisibleInScene() ? 1 : 0;
}

ScriptingBool Renderer_Get_Custom_PropUseLightProbes(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useLightProbes");
    return self->GetUseLightProbes() ? 1 : 0;
}

void Renderer_Set_Custom_PropUseLightProbes(ScriptRendererArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useLightProbes");
    self->SetUseLightProbes(value != 0);
}

// The stored reference is resolved on each read, so the answer follows the present state of the
// transform and not its state when it was assigned.
ScriptingObjectPtr Renderer_Get_Custom_PropLightProbeAnchor(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_lightProbeAnchor");
    Transform* anchor = self->GetLightProbeAnchor();
    return Scripting::ScriptingWrapperFor(anchor);
}

// The wrapper's ID is stored without resolving it. The root bone setter further down resolves its
// transform first, so the two treat a destroyed transform differently.
void Renderer_Set_Custom_PropLightProbeAnchor(ScriptRendererArg self, ReadOnlyScriptingObjectOfType<Transform> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lightProbeAnchor");
    self->SetLightProbeAnchor(PPtr<Transform>(value.GetInstanceID()));
}

// The renderer keeps a copy: later changes to the script block do not reach it. A null block, or
// one already released, takes the renderer's block away.
void Renderer_CUSTOM_SetPropertyBlock(ScriptRendererArg self, ScriptMaterialPropertyBlockArg properties)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPropertyBlock");
    // The block is looked at first, but both branches dereference self, so a missing renderer
    // raises whether a block was given or not.
    if (const MonoMaterialPropertyBlock* block = properties.GetPtr())
        self->SetPropertyBlock(*block);
    else
        self->ClearPropertyBlock();
}

// The destination is tested before the renderer; a renderer without a block empties it.
void Renderer_CUSTOM_GetPropertyBlock(ScriptRendererArg self, ScriptMaterialPropertyBlockArg dest)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPropertyBlock");
    // The script supplies the block to be filled, and the renderer's properties are written into
    // it. No new block is created here, which is why a null destination has to raise.
    MonoMaterialPropertyBlock* block = dest.GetPtr();
    if (block == nullptr)
        Scripting::RaiseNullException("dest property block is null");
    self->GetPropertyBlock(*block);
}

ScriptingStringPtr Renderer_Get_Custom_PropSortingLayerName(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sortingLayerName");
    const Renderer& renderer = *self;
    return scripting_string_new(renderer.GetSortingLayerName());
}

// The name is converted before the renderer is looked at; the text is gone before a missing
// renderer raises.
void Renderer_Set_Custom_PropSortingLayerName(ScriptRendererArg self, ICallString value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sortingLayerName");
    // The pointer is declared outside the inner block because it is tested after the converted
    // name has been destroyed. Raising inside the block could leave the function without running
    // the string's destructor and lose its memory.
    Renderer* renderer;
    {
        const KorvaStr name = value.AsUTF8();
        renderer = self.GetPtr();
        if (renderer != nullptr)
            renderer->SetSortingLayerName(name);
    }
    // GetPtr does not raise by itself, so the missing renderer is reported here, with the script
    // object passed along for the exception.
    if (renderer == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
}

int Renderer_Get_Custom_PropSortingLayerID(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sortingLayerID");
    // The ID is unsigned in the renderer and signed in scripts. The casts here and in the setter
    // keep the 32 bits, so a script that stores -1 hands over 4294967295 and reads -1 again.
    return (int)self->GetSortingLayerUserID();
}

void Renderer_Set_Custom_PropSortingLayerID(ScriptRendererArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sortingLayerID");
    self->SetSortingLayerUserID((uint32_t)value);
}

int Renderer_Get_Custom_PropSortingOrder(ScriptRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sortingOrder");
    return self->GetSortingOrder();
}

// Stored as its low 16 bits.
void Renderer_Set_Custom_PropSortingOrder(ScriptRendererArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sortingOrder");
    // Values from -32768 to 32767 are kept. Outside that range they wrap: 70000 becomes 4464 and
    // 32768 becomes -32768, which would sort at the opposite end.
    self->SetSortingOrder((int16_t)value);
}

// Draws the renderer at once with the pass a script set last (Material.SetPass), at the
// renderer's own world matrix; the device's view and world matrices are as before afterwards.
// Without a usable pass nothing is drawn, whatever the renderer.
void Renderer_CUSTOM_Render(ScriptRendererArg self, int material)
{
    SCRIPTINGAPI_THREAD_CHECK("Render");
    // The shader and its channel assignments are both left behind by the last SetPass, and the
    // draw needs the two together. If either is absent, an error is logged and the call returns
    // without raising.
    Shader* shader = GetScriptingCurrentShader();
    const ChannelAssigns* channels = GetScriptingCurrentChannels();
    if (shader == nullptr || channels == nullptr)
    {
        ErrorString("Render requires material.SetPass before!");
        return;
    }
    Renderer& renderer = *self;
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied by value before anything below can change the device's own, since
    // they are needed again after the draw.
    Matrix4x4f savedView(device.GetViewMatrix());
    Matrix4x4f savedWorld(device.GetWorldMatrix());
    // A game object without a transform draws at the origin, as its matrices read.
    Matrix4x4f world = Matrix4x4f::identity, scale;
    float uniformScale;
    // The default type goes with the identity matrix, so the two agree when there is no transform
    // to ask.
    TransformType type = kScaleIdentity;
    // The transform fills in world and returns the kind of scale it contains, which
    // SetupObjectMatrix has to be given along with the matrix. The scale and uniformScale outputs
    // are required by the call and are not used afterwards.
    if (const Transform* transform = renderer.GetTransform())
        type = transform->CalculateTransformMatrixDisableNonUniformScale(world, scale, uniformScale);
    // The object's matrix has to be set up before Render, because the draw uses the device state
    // that this call prepares.
    SetupObjectMatrix(world, type);
    renderer.Render(material, *channels);
    // The saved matrices go back last, so later drawing by the script continues with the view and
    // world it had before the call.
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// ---- SkinnedMeshRenderer ----

MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(ScriptSkinnedMeshRendererArg self)
{
    // The bones come back as a new array of Transform wrappers in the renderer's own order, so
    // index i in the script is bone i.
    SCRIPTINGAPI_THREAD_CHECK("get_bones");
    return CreateScriptingArrayFromKorvaObjects(self->GetBones(), kTransformClassID);
}

// The bones by their wrappers' IDs, unresolved, gathered before the renderer is looked at.
void SkinnedMeshRenderer_Set_Custom_PropBones(ScriptSkinnedMeshRendererArg self, MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_bones");
    // The same shape as the sorting layer name setter: the temporary bone list is released at the
    // end of the inner block, and only then may a missing renderer raise.
    SkinnedMeshRenderer* renderer;
    {
        const int count = (int)ScriptValueArrays::Length(value);
        SkinnedMeshRenderer::Bones bones { MemLabelId(kMemDynamicArrayId) };
        bones.resize_initialized((size_t)count, PPtr<Transform>());
        // Element i becomes bone i. The ID is read straight from the wrapper, so a transform does
        // not have to be resolved for its place in the list to be filled.
        for (int i = 0; i < count; ++i)
            bones[(size_t)i] = PPtr<Transform>(Scripting::GetInstanceIDFromScriptingWrapper(GetScriptingArrayObjectElementNoRefImpl(value, i)));
        renderer = self.GetPtr();
        // The local list ends with this block, so SetBones must not hold on to a reference to it.
        if (renderer != nullptr)
            renderer->SetBones(bones);
    }
    if (renderer == nullptr)
        Scripting::RaiseNullExceptionObject(self.GetScriptingObject());
}

ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropRootBone(ScriptSkinnedMeshRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rootBone");
    return Scripting::ScriptingWrapperFor(self->GetRootBone());
}

// A destroyed transform stores none.
void SkinnedMeshRenderer_Set_Custom_PropRootBone(ScriptSkinnedMeshRendererArg self, ReadOnlyScriptingObjectOfType<Transform> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_rootBone");
    // GetPtr turns a destroyed transform into null without raising, so clearing the root bone is
    // an ordinary assignment. The renderer is dereferenced afterwards and is the only argument
    // that can raise.
    Transform* root = value.GetPtr();
    self->SetRootBone(root);
}

int SkinnedMeshRenderer_Get_Custom_PropQuality(ScriptSkinnedMeshRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_quality");
    return self->GetQuality();
}

// The quality is passed on as a plain int, with no conversion or range test at this level.
void SkinnedMeshRenderer_Set_Custom_PropQuality(ScriptSkinnedMeshRendererArg self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_quality");
    self->SetQuality(value);
}

ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropSharedMesh(ScriptSkinnedMeshRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sharedMesh");
    return Scripting::ScriptingWrapperFor(self->GetMesh());
}

void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(ScriptSkinnedMeshRendererArg self, ReadOnlyScriptingObjectOfType<Mesh> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sharedMesh");
    // As with the root bone, a null or destroyed mesh reaches SetMesh as null and takes the
    // current mesh away instead of raising.
    Mesh* mesh = value.GetPtr();
    self->SetMesh(mesh);
}

ScriptingBool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(ScriptSkinnedMeshRendererArg self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_updateWhenOffscreen");
    return self->GetUpdateWhenOffscreen() ? 1 : 0;
}

void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(ScriptSkinnedMeshRendererArg self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_updateWhenOffscreen");
    self->SetUpdateWhenOffscreen(value != 0);
}

// These bounds are in local space and belong to the skinned mesh, while get_bounds on the base
// class gives a world-space box for the game object.
void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(ScriptSkinnedMeshRendererArg self, AABB* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_localBounds");
    self->GetSkinnedMeshLocalAABB(*value);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(ScriptSkinnedMeshRendererArg self, const AABB* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_localBounds");
    self->SetLocalAABB(*value);
}

// The target mesh is required and resolved first.
void SkinnedMeshRenderer_CUSTOM_BakeMesh(ScriptSkinnedMeshRendererArg self, ReadOnlyScriptingObjectOfType<Mesh> mesh)
{
    SCRIPTINGAPI_THREAD_CHECK("BakeMesh");
    // The dereference raises for a missing mesh, so BakeMesh is always given a real object to
    // write into. When both arguments are missing, the mesh is the one reported.
    Mesh& target = *mesh;
    self->BakeMesh(target);
}

// Indices are taken unsigned: a negative one is past every count.
float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(ScriptSkinnedMeshRendererArg self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetBlendShapeWeight");
    // An index of -1 arrives as 4294967295, so the renderer needs only an upper-bound comparison
    // to recognise it as outside its weights.
    return self->GetBlendShapeWeight((uint32_t)index);
}

// The index is converted as in the getter, so both calls treat a negative index alike. The weight
// is handed on as given, without clamping here.
void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(ScriptSkinnedMeshRendererArg self, int index, float weight)
{
    SCRIPTINGAPI_THREAD_CHECK("SetBlendShapeWeight");
    self->SetBlendShapeWeight((uint32_t)index, weight);
}

// Names and functions are paired by position: entry i here is served by entry i of
// s_Renderer_IcallFuncs. A new member has to be added at the same place in both tables, or the
// entries after it are bound to the wrong functions. Each text must match the namespace, class and
// method of the script declaration.
const char* const s_Renderer_IcallNames[] = {
    "KorvaEngine.Renderer::get_staticBatchRootTransform",
    "KorvaEngine.Renderer::set_staticBatchRootTransform",
    "KorvaEngine.Renderer::get_staticBatchIndex",
    "KorvaEngine.Renderer::SetSubsetIndex",
    "KorvaEngine.Renderer::get_isPartOfStaticBatch",
    "KorvaEngine.Renderer::INTERNAL_get_worldToLocalMatrix",
    "KorvaEngine.Renderer::INTERNAL_get_localToWorldMatrix",
    "KorvaEngine.Renderer::get_enabled",
    "KorvaEngine.Renderer::set_enabled",
    "KorvaEngine.Renderer::get_castShadows",
    "KorvaEngine.Renderer::set_castShadows",
    "KorvaEngine.Renderer::get_receiveShadows",
    "KorvaEngine.Renderer::set_receiveShadows",
    "KorvaEngine.Renderer::get_material",
    "KorvaEngine.Renderer::set_material",
    "KorvaEngine.Renderer::get_sharedMaterial",
    "KorvaEngine.Renderer::set_sharedMaterial",
    "KorvaEngine.Renderer::get_sharedMaterials",
    "KorvaEngine.Renderer::set_sharedMaterials",
    "KorvaEngine.Renderer::get_materials",
    "KorvaEngine.Renderer::set_materials",
    "KorvaEngine.Renderer::get_bounds",
    "KorvaEngine.Renderer::get_lightmapIndex",
    "KorvaEngine.Renderer::set_lightmapIndex",
    "KorvaEngine.Renderer::INTERNAL_get_lightmapTilingOffset",
    "KorvaEngine.Renderer::INTERNAL_set_lightmapTilingOffset",
    "KorvaEngine.Renderer::get_isVisible",
    "KorvaEngine.Renderer::get_useLightProbes",
    "KorvaEngine.Renderer::set_useLightProbes",
    "KorvaEngine.Renderer::get_lightProbeAnchor",
    "KorvaEngine.Renderer::set_lightProbeAnchor",
    "KorvaEngine.Renderer::SetPropertyBlock",
    "KorvaEngine.Renderer::GetPropertyBlock",
    "KorvaEngine.Renderer::get_sortingLayerName",
    "KorvaEngine.Renderer::set_sortingLayerName",
    "KorvaEngine.Renderer::get_sortingLayerID",
    "KorvaEngine.Renderer::set_sortingLayerID",
    "KorvaEngine.Renderer::get_sortingOrder",
    "KorvaEngine.Renderer::set_sortingOrder",
    "KorvaEngine.Renderer::Render",
};

// The casts erase the signatures, so the compiler can't notice a function placed at the wrong
// position or one whose parameters differ from the script declaration. Both have to be checked by
// hand when an entry changes.
const void* const s_Renderer_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropStaticBatchRootTransform),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropStaticBatchRootTransform),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropStaticBatchIndex),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_SetSubsetIndex),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropIsPartOfStaticBatch),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropCastShadows),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropCastShadows),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropReceiveShadows),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropReceiveShadows),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropSharedMaterial),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropSharedMaterial),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropSharedMaterials),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropSharedMaterials),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropMaterials),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropMaterials),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropBounds),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropLightmapIndex),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropLightmapIndex),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropIsVisible),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropUseLightProbes),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropUseLightProbes),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropLightProbeAnchor),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropLightProbeAnchor),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_SetPropertyBlock),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_GetPropertyBlock),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropSortingLayerName),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropSortingLayerName),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropSortingLayerID),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropSortingLayerID),
    reinterpret_cast<const void*>(&Renderer_Get_Custom_PropSortingOrder),
    reinterpret_cast<const void*>(&Renderer_Set_Custom_PropSortingOrder),
    reinterpret_cast<const void*>(&Renderer_CUSTOM_Render),
};

// A separate table for the members that the skinned class adds. The members of the base class are
// registered only under KorvaEngine.Renderer.
const char* const s_SkinnedMeshRenderer_IcallNames[] = {
    "KorvaEngine.SkinnedMeshRenderer::get_bones",
    "KorvaEngine.SkinnedMeshRenderer::set_bones",
    "KorvaEngine.SkinnedMeshRenderer::get_rootBone",
    "KorvaEngine.SkinnedMeshRenderer::set_rootBone",
    "KorvaEngine.SkinnedMeshRenderer::get_quality",
    "KorvaEngine.SkinnedMeshRenderer::set_quality",
    "KorvaEngine.SkinnedMeshRenderer::get_sharedMesh",
    "KorvaEngine.SkinnedMeshRenderer::set_sharedMesh",
    "KorvaEngine.SkinnedMeshRenderer::get_updateWhenOffscreen",
    "KorvaEngine.SkinnedMeshRenderer::set_updateWhenOffscreen",
    "KorvaEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds",
    "KorvaEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds",
    "KorvaEngine.SkinnedMeshRenderer::BakeMesh",
    "KorvaEngine.SkinnedMeshRenderer::GetBlendShapeWeight",
    "KorvaEngine.SkinnedMeshRenderer::SetBlendShapeWeight",
};

// This follows the order of the names above, entry for entry. The getter and setter of a property
// stand next to each other, and swapping them would compile without complaint.
const void* const s_SkinnedMeshRenderer_IcallFuncs[] = {
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Get_Custom_PropBones),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Set_Custom_PropBones),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Get_Custom_PropRootBone),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Set_Custom_PropRootBone),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Get_Custom_PropQuality),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Set_Custom_PropQuality),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Get_Custom_PropSharedMesh),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Set_Custom_PropSharedMesh),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_CUSTOM_BakeMesh),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight),
    reinterpret_cast<const void*>(&SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight),
};
}

// Each name table is passed with its own function table, and no count is given, so the two arrays
// of a pair must have equal lengths. This has to run before a script first calls one of these
// members, because Mono looks up the native function by its registered name.
void RegisterRendererICalls()
{
    AddInternalCalls(s_Renderer_IcallNames, s_Renderer_IcallFuncs);
    AddInternalCalls(s_SkinnedMeshRenderer_IcallNames, s_SkinnedMeshRenderer_IcallFuncs);
}
