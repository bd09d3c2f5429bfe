// The internal calls of the script Graphics class (meshes queued for this frame or drawn at once
// with the scripted pass, procedural draws, screen-space textures, blits, render targets from
// textures and from render buffers, random-write targets, vertex lights) and of the script
// MaterialPropertyBlock, which owns its native block through its first field. Every member but
// DestroyBlock checks that it runs on the main thread; missing objects pass as none unless the
// member says otherwise. The GL family (GLBindings.cpp) registers with them.
#include "bindings/Graphics/GraphicsBindings.h"

#include <cstddef>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ScriptingRenderBuffer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bindings/Camera/SceneComponentBindings.h"
#include "bindings/Graphics/GeometryUtilityBindings.h"
#include "bindings/Graphics/GLBindings.h"
#include "bindings/Graphics/MonoMaterialPropertyBlock.h"
#include "bindings/Graphics/RenderSettingsBindings.h"
#include "bindings/Graphics/ScreenBindings.h"
#include "bindings/Graphics/StaticBatchingBindings.h"
#include "bindings/Light/LightmapBindings.h"
#include "bindings/Shaders/ScriptPropertyNames.h"
#include "bindings/Shaders/ShaderBindings.h"

namespace
{
// The script object is passed by value, but SetPtr writes through to its field; InitBlock and
// DestroyBlock depend on that to change what the script holds.
typedef ScriptingObjectWithIntPtrField<MonoMaterialPropertyBlock> ScriptPropertyBlock;

// The records scripts pass by reference; their layout is what the script structs declare.
struct MonoInternal_DrawMeshTRArguments
{
    // Two ints fill bytes 0 to 7, the rotation 8 to 23, the position 24 to 35 and the two shadow
    // flags 36 to 43.
    int layer;
    int submeshIndex;
    Quaternionf rotation;
    Vector3f position;
    // The flags are four-byte ints, not bools, to keep to the script layout; QueueMeshDraw takes
    // any value but 0 as true.
    int castShadows;
    int receiveShadows;
};
// The script's memory is read in place with no conversion, so a moved or resized field would
// silently turn one value into another. The assertion stops the build instead.
static_assert(sizeof(MonoInternal_DrawMeshTRArguments) == 44 && offsetof(MonoInternal_DrawMeshTRArguments, rotation) == 8
        && offsetof(MonoInternal_DrawMeshTRArguments, position) == 24 && offsetof(MonoInternal_DrawMeshTRArguments, castShadows) == 36,
    "the 44-byte mesh draw with position and rotation");

struct MonoInternal_DrawMeshMatrixArguments
{
    int layer;
    int submeshIndex;
    // The 64 bytes of the matrix run from 8 to 71, so the shadow flags start at 72.
    Matrix4x4f matrix;
    int castShadows;
    int receiveShadows;
};
static_assert(sizeof(MonoInternal_DrawMeshMatrixArguments) == 80 && offsetof(MonoInternal_DrawMeshMatrixArguments, matrix) == 8
        && offsetof(MonoInternal_DrawMeshMatrixArguments, castShadows) == 72,
    "the 80-byte mesh draw with a matrix");

struct MonoInternalDrawTextureArguments
{
    Rectf screenRect;
    // An object pointer inside a record is a bare reference: DrawTexture has to wrap it itself
    // before it can look up the native object.
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int leftBorder;
    int rightBorder;
    int topBorder;
    int bottomBorder;
    // Four bytes at 56; four more of padding follow, so that the material pointer starts at 64.
    ColorRGBA32 color;
    ScriptingObjectPtr material;
};
// The offsets hold only with eight-byte pointers: with four-byte ones the source rectangle would
// start at 20 and the build would stop here.
static_assert(sizeof(MonoInternalDrawTextureArguments) == 72 && offsetof(MonoInternalDrawTextureArguments, texture) == 16
        && offsetof(MonoInternalDrawTextureArguments, sourceRect) == 24 && offsetof(MonoInternalDrawTextureArguments, leftBorder) == 40
        && offsetof(MonoInternalDrawTextureArguments, color) == 56 && offsetof(MonoInternalDrawTextureArguments, material) == 64,
    "the 72-byte texture draw");

// The camera (none: every camera of the frame) is resolved first, the material only by its ID;
// the queued draw keeps a copy of the block's values as they are now.
void QueueMeshDraw(const Matrix4x4f& matrix, int layer, int submeshIndex, int castShadows, int receiveShadows, ScriptPropertyBlock properties,
    ReadOnlyScriptingObjectOfType<Korva::Material> material, ReadOnlyScriptingObjectOfType<Mesh> mesh, Camera* camera)
{
    const PPtr<Korva::Material> materialReference(material.GetInstanceID());
    IntermediateRenderer* renderer = AddMeshIntermediateRenderer(matrix, mesh.GetPtr(), materialReference, layer, castShadows != 0, receiveShadows != 0, submeshIndex, camera);
    // Nothing was queued, so there is nothing to give the block to.
    if (renderer == nullptr)
        return;
    // The block is optional; a draw without one uses the material's own values.
    if (const MonoMaterialPropertyBlock* block = properties.GetPtr())
        renderer->SetPropertyBlock(*block);
}

void Graphics_CUSTOM_Internal_DrawMeshTR(const MonoInternal_DrawMeshTRArguments* arguments, ScriptPropertyBlock properties,
    ReadOnlyScriptingObjectOfType<Korva::Material> material, ReadOnlyScriptingObjectOfType<Mesh> mesh, ReadOnlyScriptingObjectOfType<Camera> camera)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_DrawMeshTR");
    Camera* target = camera.GetPtr();
    Matrix4x4f matrix;
    // The matrix is made of translation and rotation only, so a mesh drawn this way keeps its own
    // size. From here on the draw takes the same path as one given a matrix.
    matrix.SetTR(arguments->position, arguments->rotation);
    QueueMeshDraw(matrix, arguments->layer, arguments->submeshIndex, arguments->castShadows, arguments->receiveShadows, properties, material, mesh, target);
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(const MonoInternal_DrawMeshMatrixArguments* arguments, ScriptPropertyBlock properties,
    ReadOnlyScriptingObjectOfType<Korva::Material> material, ReadOnlyScriptingObjectOfType<Mesh> mesh, ReadOnlyScriptingObjectOfType<Camera> camera)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_DrawMeshMatrix");
    Camera* target = camera.GetPtr();
    // The matrix goes on as the script gave it, scale included.
    QueueMeshDraw(arguments->matrix, arguments->layer, arguments->submeshIndex, arguments->castShadows, arguments->receiveShadows, properties, material, mesh, target);
}

// The channels of the scripted pass; null (logged) before any pass was set, once its shader is
// gone, or when the last pass set up nothing to draw with.
const ChannelAssigns* ScriptedPassChannels()
{
    // The shader is fetched only to learn whether it still exists; the draws themselves need just
    // the channels.
    Shader* shader = GetScriptingCurrentShader();
    const ChannelAssigns* channels = GetScriptingCurrentChannels();
    if (shader == nullptr || channels == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return nullptr;
    }
    return channels;
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(ReadOnlyScriptingObjectOfType<Mesh> mesh, const Vector3f* position, const Quaternionf* rotation, int submeshIndex)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_DrawMeshNow1");
    // The pass is checked before the mesh is dereferenced, so a call without a pass logs the
    // missing pass and returns, whatever the mesh is.
    const ChannelAssigns* channels = ScriptedPassChannels();
    if (channels == nullptr)
        return;
    DrawUtil::DrawMesh(*channels, *mesh, *position, *rotation, submeshIndex);
}

void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(ReadOnlyScriptingObjectOfType<Mesh> mesh, const Matrix4x4f* matrix, int submeshIndex)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_DrawMeshNow2");
    const ChannelAssigns* channels = ScriptedPassChannels();
    if (channels == nullptr)
        return;
    // Drawn at once with the pass that is set now, unlike the queued draws, which carry their own
    // material.
    DrawUtil::DrawMesh(*channels, *mesh, *matrix, submeshIndex);
}

void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    SCRIPTINGAPI_THREAD_CHECK("DrawProcedural");
    // The number is cast and not translated, so the script's topology values have to equal those
    // of GfxPrimitiveType.
    DrawUtil::DrawProcedural((GfxPrimitiveType)topology, vertexCount, instanceCount);
}

void Graphics_CUSTOM_DrawProceduralIndirect(int topology, ScriptingObjectWithIntPtrField<ComputeBuffer> bufferWithArgs, int argsOffset)
{
    SCRIPTINGAPI_THREAD_CHECK("DrawProceduralIndirect");
    // The vertex and instance counts come from the buffer and not from the script call; the offset
    // says where in the buffer they start.
    DrawUtil::DrawProceduralIndirect((GfxPrimitiveType)topology, bufferWithArgs.GetPtr(), (unsigned int)argsOffset);
}

// A null texture is logged by the drawing routine; a null material draws with the GUI texture's.
void Graphics_CUSTOM_DrawTexture(const MonoInternalDrawTextureArguments* arguments)
{
    SCRIPTINGAPI_THREAD_CHECK("DrawTexture");
    // Wrapping the two references here gives them the same lookup that other members get through
    // their parameter types.
    Texture* texture = ReadOnlyScriptingObjectOfType<Texture>(arguments->texture).GetPtr();
    Korva::Material* material = ReadOnlyScriptingObjectOfType<Korva::Material>(arguments->material).GetPtr();
    DrawGUITexture(arguments->screenRect, texture, arguments->sourceRect, arguments->leftBorder, arguments->rightBorder, arguments->topBorder,
        arguments->bottomBorder, arguments->color, material);
}

void Graphics_CUSTOM_Blit(ReadOnlyScriptingObjectOfType<Texture> source, ReadOnlyScriptingObjectOfType<RenderTexture> dest)
{
    SCRIPTINGAPI_THREAD_CHECK("Blit");
    // Neither texture is tested here: a missing source or destination goes on as null, and what
    // that means is left to the blit.
    ImageFilters::Blit(source.GetPtr(), dest.GetPtr());
}

// The material is resolved first; the blit logs a pass the material does not have.
void Graphics_CUSTOM_Internal_BlitMaterial(ReadOnlyScriptingObjectOfType<Texture> source, ReadOnlyScriptingObjectOfType<RenderTexture> dest,
    ReadOnlyScriptingObjectOfType<Korva::Material> mat, int pass, ScriptingBool setRT)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_BlitMaterial");
    Korva::Material* material = mat.GetPtr();
    // The plain Blit above is the form without a material, so a null one here is reported and does
    // not fall back to it.
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::Blit(source.GetPtr(), dest.GetPtr(), material, pass, setRT != 0);
}

// The tap count is the array's own length; without offsets every tap reads unshifted.
void Graphics_CUSTOM_Internal_BlitMultiTap(ReadOnlyScriptingObjectOfType<Texture> source, ReadOnlyScriptingObjectOfType<RenderTexture> dest,
    ReadOnlyScriptingObjectOfType<Korva::Material> mat, MonoArray* offsets)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_BlitMultiTap");
    Korva::Material* material = mat.GetPtr();
    if (material == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    // A null array counts as length 0, so null and empty take the same path.
    const int count = mono_array_length_safe(offsets);
    // This is only logged: the blit below still runs, with a count of 0 and no offsets.
    if (count == 0)
        ErrorString("Graphics.BlitMultiTap: the offsets array is null or empty");
    // The element address is taken only when there is an element to point at. The offsets are read
    // in place as pairs of floats, so four taps are 32 bytes in a row.
    const Vector2f* taps = count > 0 ? reinterpret_cast<const Vector2f*>(mono_array_addr_with_size(offsets, sizeof(Vector2f), 0)) : nullptr;
    ImageFilters::BlitMultiTap(source.GetPtr(), dest.GetPtr(), material, count, taps);
}

void Graphics_CUSTOM_Internal_SetRT(ReadOnlyScriptingObjectOfType<RenderTexture> texture, int mipLevel, int face)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetRT");
    // A missing texture goes on as null, the same value SetRenderTargetFromBuffers uses to select
    // the screen.
    RenderTexture::SetActive(texture.GetPtr(), mipLevel, (CubemapFace)face, 0);
}

// Only the first colour buffer's texture is the target's; the others add their surfaces.
void SetRenderTargetFromBuffers(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth)
{
    // Every buffer is resolved and the combination checked before anything is set, so a refused
    // call leaves the current target as it was.
    RenderTexture* colorTexture = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Two answers come back: a false result means the buffer is not usable, while true with a
        // null owner means it is the screen's.
        RenderTexture* owner = nullptr;
        if (!ResolveScriptingRenderBuffer(colors[i], RenderBufferRole::kColor, owner))
        {
            ErrorString("SetRenderTarget: the color buffer is neither the screen's nor a buffer of a live RenderTexture");
            return;
        }
        if (i == 0)
            colorTexture = owner;
    }
    RenderTexture* depthTexture = nullptr;
    if (!ResolveScriptingRenderBuffer(depth, RenderBufferRole::kDepth, depthTexture))
    {
        ErrorString("SetRenderTarget: the depth buffer is neither the screen's nor a buffer of a live RenderTexture");
        return;
    }
    // Of the four combinations only two are allowed: both from textures, or both from the screen.
    // The two mixed ones are refused separately, so that the message can name the side that came
    // from the screen.
    if (colorTexture != nullptr && depthTexture == nullptr)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen.");
        return;
    }
    if (colorTexture == nullptr && depthTexture != nullptr)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen.");
        return;
    }
    // The depth texture is null here as well, since the mixed cases have already returned. The
    // whole screen is selected and the surfaces in the records are not used.
    if (colorTexture == nullptr)
    {
        RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
        return;
    }
    // There is room for four handles and the loop below does not check it. The callers keep the
    // range: one passes 1, the other refuses anything outside 1 to 4.
    RenderSurfaceHandle colorHandles[4];
    for (int i = 0; i < count; ++i)
        colorHandles[i] = RenderSurfaceHandle(colors[i].surface);
    // The count goes along with the handles, so with two colour buffers only entries 0 and 1 are
    // meant and the rest stay at their default.
    RenderTexture::SetActive(count, colorHandles, RenderSurfaceHandle(depth.surface), colorTexture, 0, kCubeFaceUnknown, 0);
}

void Graphics_CUSTOM_Internal_SetRTBuffer(const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetRTBuffer");
    // A single buffer is treated as an array of one, so both forms share the same checks.
    SetRenderTargetFromBuffers(1, color, *depth);
}

void Graphics_CUSTOM_Internal_SetRTBuffers(MonoArray* colors, const ScriptingRenderBuffer* depth)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetRTBuffers");
    const int count = mono_array_length_safe(colors);
    // A null array has length 0 and is refused here too. The upper limit has to stay equal to the
    // size of colorHandles in SetRenderTargetFromBuffers.
    if (count < 1 || count > 4)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    // The elements are used in place, without a copy, so the script struct must have the layout of
    // ScriptingRenderBuffer.
    SetRenderTargetFromBuffers(count, reinterpret_cast<const ScriptingRenderBuffer*>(mono_array_addr_with_size(colors, sizeof(ScriptingRenderBuffer), 0)), *depth);
}

// The screen's buffers are instance ID 0 with a null surface.
void FillActiveBuffer(ScriptingRenderBuffer* buffer, bool color)
{
    // This is the counterpart of SetRenderTargetFromBuffers: what is written here can be handed
    // back later to restore the target.
    RenderTexture* active = RenderTexture::GetActive();
    if (active == nullptr)
    {
        *buffer = ScriptingRenderBuffer { 0, nullptr };
        return;
    }
    GfxDevice& device = GetGfxDevice();
    buffer->renderTextureInstanceID = active->GetInstanceID();
    // The record holds the bare surface pointer, from which SetRenderTargetFromBuffers makes a
    // handle again. With several colour targets set, only the first is reported.
    buffer->surface = (color ? device.GetActiveRenderColorSurface(0) : device.GetActiveRenderDepthSurface()).object;
}

void Graphics_CUSTOM_GetActiveColorBuffer(ScriptingRenderBuffer* buffer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetActiveColorBuffer");
    FillActiveBuffer(buffer, true);
}

void Graphics_CUSTOM_GetActiveDepthBuffer(ScriptingRenderBuffer* buffer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetActiveDepthBuffer");
    FillActiveBuffer(buffer, false);
}

void Graphics_CUSTOM_ClearRandomWriteTargets()
{
    SCRIPTINGAPI_THREAD_CHECK("ClearRandomWriteTargets");
    GetGfxDevice().ClearRandomWriteTargets();
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, ReadOnlyScriptingObjectOfType<RenderTexture> texture)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetRandomWriteTargetRT");
    RenderTexture* target = texture.GetPtr();
    // A missing texture is passed as ID 0, the value GetTexture below also takes for no texture.
    GetGfxDevice().SetRandomWriteTargetTexture(index, target != nullptr ? target->GetTextureID() : 0);
}

void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, ScriptingObjectWithIntPtrField<ComputeBuffer> buffer)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetRandomWriteTargetBuffer");
    GfxDevice& device = GetGfxDevice();
    // The device is given the buffer's handle, not the ComputeBuffer object.
    device.SetRandomWriteTargetBuffer(index, buffer->GetBufferHandle());
}

// Elements that are null or no light stay null, and the engine skips them.
void Graphics_CUSTOM_SetupVertexLights(MonoArray* lights)
{
    SCRIPTINGAPI_THREAD_CHECK("SetupVertexLights");
    const int count = mono_array_length_safe(lights);
    // The list starts out as all nulls and has the array's length; a null array gives an empty
    // list, which is still handed on.
    std::vector<Light*> native((size_t)count, nullptr);
    // Places are kept: an array of a light, a null and a camera becomes the light and two nulls,
    // still three entries.
    for (int i = 0; i < count; ++i)
        native[(size_t)i] = dynamic_instanceID_cast<Light*>(Scripting::GetInstanceIDFromScriptingWrapper(GetScriptingArrayObjectElementNoRefImpl(lights, i)));
    SetupVertexLights(native);
}

// A block the script object already held is released rather than lost.
void MaterialPropertyBlock_CUSTOM_InitBlock(ScriptPropertyBlock self)
{
    SCRIPTINGAPI_THREAD_CHECK("InitBlock");
    // The field can only be written on a real object, so this is checked before anything is
    // released or created. Raising does not return, and no block is made that nobody would own.
    if (self.IsNull())
        Scripting::RaiseNullExceptionObject(nullptr);
    if (MonoMaterialPropertyBlock* old = self.GetPtr())
        old->Release();
    // The script object's field now owns the new block, and DestroyBlock is what gives it up.
    self.SetPtr(MonoMaterialPropertyBlock::Create());
}

// Any thread (the finaliser's among them); the field is cleared so that the block is released once.
void MaterialPropertyBlock_CUSTOM_DestroyBlock(ScriptPropertyBlock self)
{
    MonoMaterialPropertyBlock* block = self.GetPtr();
    // An object that was never initialised, or was already destroyed, has no block, so calling
    // this again does nothing.
    if (block == nullptr)
        return;
    // Cleared before the release, so that the field never points at a block that has been given
    // up.
    self.SetPtr(nullptr);
    block->Release();
}

void MaterialPropertyBlock_CUSTOM_AddFloat(ScriptPropertyBlock self, int nameID, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("AddFloat");
    // The first two numbers give the shape of the value: 1 by 1 here, 1 by 4 for a vector and 4 by
    // 4 for a matrix, that is 1, 4 or 16 floats read from the pointer.
    self->AddProperty(PropertyOfID(nameID), &value, 1, 1, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(ScriptPropertyBlock self, int nameID, const Vector4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddVector");
    // The ID goes through PropertyOfID here and in the getters alike, so a value is found again
    // under the ID it was added with.
    self->AddProperty(PropertyOfID(nameID), value->GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(ScriptPropertyBlock self, int nameID, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddColor");
    // A colour also has four floats but goes through a call of its own and not AddProperty, so the
    // two members should not be merged.
    self->AddPropertyColor(PropertyOfID(nameID), *value);
}

void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(ScriptPropertyBlock self, int nameID, const Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_AddMatrix");
    // The 16 floats are passed in the matrix's own storage order, and GetMatrix builds its result
    // from such a row of floats.
    self->AddProperty(PropertyOfID(nameID), value->GetPtr(), 4, 4, 1);
}

// The texture is resolved first: without one nothing is added and nothing raises, whatever the
// block.
void MaterialPropertyBlock_CUSTOM_AddTexture(ScriptPropertyBlock self, int nameID, ReadOnlyScriptingObjectOfType<Texture> value)
{
    SCRIPTINGAPI_THREAD_CHECK("AddTexture");
    Texture* texture = value.GetPtr();
    if (texture == nullptr)
    {
        ErrorString("Invalid argument for AddTexture()");
        return;
    }
    // Only the dimension and the device ID are stored, so the block does not keep the texture
    // alive.
    self->AddPropertyTexture(PropertyOfID(nameID), texture->GetDimension(), texture->GetTextureID());
}

float MaterialPropertyBlock_CUSTOM_GetFloat(ScriptPropertyBlock self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetFloat");
    const float* value = self->FindFloat(PropertyOfID(nameID));
    // A missing property reads as 0, so a script cannot tell it from one that was set to 0.
    return value != nullptr ? *value : 0.0f;
}

Vector4f MaterialPropertyBlock_CUSTOM_GetVector(ScriptPropertyBlock self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetVector");
    const float* value = self->FindVector(PropertyOfID(nameID));
    // The four floats are copied into the result, so it stays valid when the block is changed or
    // cleared later.
    return value != nullptr ? Vector4f(value[0], value[1], value[2], value[3]) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Matrix4x4f MaterialPropertyBlock_CUSTOM_GetMatrix(ScriptPropertyBlock self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetMatrix");
    const float* value = self->FindMatrix(PropertyOfID(nameID));
    // A missing matrix reads as the identity, not as zeros like a missing float or vector, so
    // using it leaves positions unchanged.
    return value != nullptr ? Matrix4x4f(value) : Matrix4x4f::identity;
}

// Null once the texture is gone: the block holds only its device ID.
ScriptingObjectPtr MaterialPropertyBlock_CUSTOM_GetTexture(ScriptPropertyBlock self, int nameID)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTexture");
    const TextureID texture = self->FindTexture(PropertyOfID(nameID));
    // An ID of 0 means that the property is not set. Any other ID is looked up anew on each call
    // to find the texture that has it now.
    return texture != 0 ? Scripting::ScriptingWrapperFor(Texture::FindTextureByID(texture)) : nullptr;
}

void MaterialPropertyBlock_CUSTOM_Clear(ScriptPropertyBlock self)
{
    SCRIPTINGAPI_THREAD_CHECK("Clear");
    // Only the contents go. The script object keeps the same native block and can fill it again
    // without another InitBlock.
    self->Clear();
}

// The 31 names, 19 of Graphics and then 12 of MaterialPropertyBlock, are matched by position with
// the functions below. An entry added or moved in one table only would bind every later name to
// the wrong function.
const char* const s_Graphics_IcallNames[] = {
    "KorvaEngine.Graphics::Internal_DrawMeshTR",
    "KorvaEngine.Graphics::Internal_DrawMeshMatrix",
    "KorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow1",
    "KorvaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
    "KorvaEngine.Graphics::DrawProcedural",
    "KorvaEngine.Graphics::DrawProceduralIndirect",
    "KorvaEngine.Graphics::DrawTexture",
    "KorvaEngine.Graphics::Blit",
    "KorvaEngine.Graphics::Internal_BlitMaterial",
    "KorvaEngine.Graphics::Internal_BlitMultiTap",
    "KorvaEngine.Graphics::Internal_SetRT",
    "KorvaEngine.Graphics::Internal_SetRTBuffer",
    "KorvaEngine.Graphics::Internal_SetRTBuffers",
    "KorvaEngine.Graphics::GetActiveColorBuffer",
    "KorvaEngine.Graphics::GetActiveDepthBuffer",
    "KorvaEngine.Graphics::ClearRandomWriteTargets",
    "KorvaEngine.Graphics::Internal_SetRandomWriteTargetRT",
    "KorvaEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
    "KorvaEngine.Graphics::SetupVertexLights",
    "KorvaEngine.MaterialPropertyBlock::InitBlock",
    "KorvaEngine.MaterialPropertyBlock::DestroyBlock",
    "KorvaEngine.MaterialPropertyBlock::AddFloat",
    "KorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddVector",
    "KorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddColor",
    "KorvaEngine.MaterialPropertyBlock::INTERNAL_CALL_AddMatrix",
    "KorvaEngine.MaterialPropertyBlock::AddTexture",
    "KorvaEngine.MaterialPropertyBlock::GetFloat",
    "KorvaEngine.MaterialPropertyBlock::GetVector",
    "KorvaEngine.MaterialPropertyBlock::GetMatrix",
    "KorvaEngine.MaterialPropertyBlock::GetTexture",
    "KorvaEngine.MaterialPropertyBlock::Clear",
};

// The function types are lost in the cast, so neither a wrong order nor a signature that differs
// from the script declaration is caught by the compiler.
const void* const s_Graphics_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_DrawMeshTR),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_DrawMeshMatrix),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_DrawProcedural),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_DrawProceduralIndirect),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_DrawTexture),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Blit),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_BlitMaterial),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_BlitMultiTap),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_SetRT),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_SetRTBuffer),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_SetRTBuffers),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_GetActiveColorBuffer),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_GetActiveDepthBuffer),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_ClearRandomWriteTargets),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_SetRandomWriteTargetRT),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer),
    reinterpret_cast<const void*>(&Graphics_CUSTOM_SetupVertexLights),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_InitBlock),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_DestroyBlock),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_AddFloat),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_AddTexture),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_GetFloat),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_GetVector),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_GetMatrix),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_GetTexture),
    reinterpret_cast<const void*>(&MaterialPropertyBlock_CUSTOM_Clear),
};
}

// The file's static initialiser: the GL family's stacks start with one identity each. They are
// made with that too, so the result is the same whichever file's globals are made first.
[[maybe_unused]] const bool s_GLMatrixStacksReset = (ResetGLMatrixStacks(), true);

// One call registers the whole graphics family, and it has to run before scripts use any of these
// classes. Gizmos are not part of it: ExportGizmoBindings registers them separately.
void ExportGraphics()
{
    AddInternalCalls(s_Graphics_IcallNames, s_Graphics_IcallFuncs);
    // The mesh, renderer, line, legacy particle, GUI element and GL families, each defined beside its own binding code.
    RegisterMeshICalls();
    RegisterRendererICalls();
    RegisterTextMeshAndLineICalls();
    RegisterParticleICalls();
    RegisterGUIElementICalls();
    ExportGLBindings();
    // The settings, screen, light-probe, utility and scene-component classes of the same family,
    // each from its own table.
    AddRenderSettingsInternalCalls();
    AddScreenInternalCalls();
    AddLightmapInternalCalls();
    // Each of these functions passes its own pair of tables, so a class can gain members without a
    // change here; only a new class needs a line.
    AddGeometryUtilityInternalCalls();
    AddStaticBatchingInternalCalls();
    AddSceneComponentInternalCalls();
}
