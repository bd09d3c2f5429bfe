// The internal calls of the script classes Sprite and SpriteRenderer: sprites made from a
// rectangle of a texture, their geometry and packing facts, and the sprite and tint of a sprite
// renderer. Each checks that it runs on the main thread; a missing sprite or renderer raises
// the empty null reference, and packing facts a sprite does not have raise KorvaException.
#include "bindings/Graphics/SpritesBindings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Wraps the script's self argument; dereferencing it with * or -> is what raises the null
// reference, so the functions below need no null test of their own.
typedef ReadOnlyScriptingObjectOfType<Sprite> ScriptSprite;
typedef ReadOnlyScriptingObjectOfType<SpriteRenderer> ScriptSpriteRenderer;

// Bits of the render data's packing settings.
const uint32_t kPackedBit = 1;
// Counts only together with kPackedBit. Settings 3 mean packed as a rectangle, 1 packed tightly,
// and 0 or 2 not packed at all.
const uint32_t kRectanglePackingBit = 2;

// The raw word holds the packed flag in bit 0, the packing mode in bit 1 and the rotation in bits
// 2 to 5, and the callers mask out the part they need.
uint32_t PackingSettings(const Sprite& sprite)
{
    return sprite.GetRenderData(false).settingsRaw;
}

// A tightly packed sprite lies in its atlas as an outline, not a rectangle.
bool IsTightlyPacked(const Sprite& sprite)
{
    // Read once so that both bits come from the same value. An unpacked sprite gives false, which
    // lets the texture rectangle getters answer for it.
    const uint32_t settings = PackingSettings(sprite);
    return (settings & kPackedBit) != 0 && (settings & kRectanglePackingBit) == 0;
}

// Guards the getters whose answer has meaning only for a packed sprite. It raises for a missing
// sprite first, then for an unpacked one, so a caller that gets the reference back may read the
// packing bits.
const Sprite& PackedSprite(const ScriptSprite& self)
{
    const Sprite& sprite = *self;
    if (!sprite.GetIsPacked())
        Scripting::RaiseMonoException("%s", "Sprite is not packed.");
    return sprite;
}

// A refused sprite is destroyed again: the script gets null and no half-made asset is left.
ScriptingObjectPtr Sprite_CUSTOM_INTERNAL_CALL_Create(ReadOnlyScriptingObjectOfType<Texture2D> texture, const Rectf* rect, const Vector2f* pivot, float pixelsToUnits, uint32_t extrude, int meshType)
{
    // Comes before any object is touched, as in each call below, and names the script method so
    // that the error tells which one was called.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Create");
    // Unlike a missing self, a missing texture is not an exception: the script gets null, and no
    // sprite has been created yet.
    if (texture.IsNull())
        return nullptr;
    Sprite* sprite = CreateObjectFromCode<Sprite>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    if (sprite == nullptr)
        return nullptr;
    // Initialize decides whether the rectangle, pivot and mesh type are usable with this texture.
    // The mesh type arrives as a plain int and is cast without a range check here.
    if (!sprite->Initialize(texture.GetPtr(), *rect, *pivot, pixelsToUnits, extrude, (SpriteMeshType)meshType))
    {
        // No script wrapper has been made at this point, so the script cannot be holding the
        // sprite that is destroyed.
        DestroySingleObject(sprite);
        return nullptr;
    }
    // The wrapper is made only once initialization has succeeded, so a script never sees a partly
    // filled sprite.
    return Scripting::ScriptingWrapperFor(sprite);
}

AABB Sprite_Get_Custom_PropBounds(ScriptSprite self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bounds");
    // The zero vector means that no extra offset is passed in for the bounds.
    return self->GetBounds(Vector2f(0.0f, 0.0f));
}

Rectf Sprite_Get_Custom_PropRect(ScriptSprite self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_rect");
    return self->GetRect();
}

ScriptingObjectPtr Sprite_Get_Custom_PropTexture(ScriptSprite self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_texture");
    // The texture is taken from the render data, the same source that the texture rectangle and
    // the packing bits are read from.
    Texture2D* texture = self->GetRenderData(false).texture;
    return Scripting::ScriptingWrapperFor(texture);
}

Rectf Sprite_Get_Custom_PropTextureRect(ScriptSprite self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_textureRect");
    const Sprite& sprite = *self;
    // Only tight packing is refused. Unpacked and rectangle-packed sprites both continue to the
    // stored rectangle.
    if (IsTightlyPacked(sprite))
        Scripting::RaiseMonoException("%s", "Sprite is not rectangle-packed. TextureRect is invalid.");
    return sprite.GetRenderData(false).textureRect;
}

ScriptingBool Sprite_Get_Custom_PropPacked(ScriptSprite self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_packed");
    return self->GetIsPacked() ? 1 : 0;
}

int Sprite_Get_Custom_PropPackingMode(ScriptSprite self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_packingMode");
    // Shifts bit 1 down to give 0 or 1: settings 3 give 1 for rectangle packing, settings 1 give 0
    // for tight. PackedSprite runs first, so an unpacked sprite raises instead of reading as 0.
    return (int)((PackingSettings(PackedSprite(self)) >> 1) & 1);
}

int Sprite_Get_Custom_PropPackingRotation(ScriptSprite self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_packingRotation");
    // The rotation is the four bits above the mode, so the result lies between 0 and 15. Settings
    // 13 (binary 1101) shift to 3, and the mask then drops whatever lies above bit 5.
    return (int)((PackingSettings(PackedSprite(self)) >> 2) & 0xF);
}

void Sprite_CUSTOM_Internal_GetTextureRectOffset(ScriptSprite self, Vector2f* output)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetTextureRectOffset");
    const Sprite& sprite = *self;
    // Checked before the output is written, so a tightly packed sprite raises and leaves the
    // caller's vector as it was.
    if (IsTightlyPacked(sprite))
        Scripting::RaiseMonoException("%s", "Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    *output = sprite.GetRenderData(false).textureRectOffset;
}

ScriptingObjectPtr SpriteRenderer_CUSTOM_GetSprite_INTERNAL(ScriptSpriteRenderer self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetSprite_INTERNAL");
    // Asked of the renderer on each call, so the script gets whatever sprite the stored reference
    // yields now.
    Sprite* sprite = self->GetSprite();
    return Scripting::ScriptingWrapperFor(sprite);
}

// The argument is stored by instance ID, unresolved: a destroyed sprite becomes a reference to
// a missing object, as a loaded scene may hold one.
void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(ScriptSpriteRenderer self, ScriptingObjectPtr sprite)
{
    SCRIPTINGAPI_THREAD_CHECK("SetSprite_INTERNAL");
    // A null argument becomes ID 0, the reference to nothing, which clears the renderer's sprite.
    // For a wrapper, only the ID is read, and the sprite itself is not looked up.
    const int instanceID = sprite != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(sprite) : 0;
    self->SetSprite(PPtr<Sprite>(instanceID));
}

void SpriteRenderer_CUSTOM_INTERNAL_get_color(ScriptSpriteRenderer self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = self->GetColor();
}

void SpriteRenderer_CUSTOM_INTERNAL_set_color(ScriptSpriteRenderer self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
    // The colour comes by reference from the script and goes to the renderer as given, with no
    // clamping here.
    self->SetColor(*value);
}

// Paired by position with s_SpritesBindings_IcallFuncs: a name and its function must stand at the
// same index, so add, remove or move entries in both tables together.
const char* const s_SpritesBindings_IcallNames[] = {
    "KorvaEngine.Sprite::INTERNAL_CALL_Create",
    "KorvaEngine.Sprite::get_bounds",
    "KorvaEngine.Sprite::get_rect",
    "KorvaEngine.Sprite::get_texture",
    "KorvaEngine.Sprite::get_textureRect",
    "KorvaEngine.Sprite::get_packed",
    "KorvaEngine.Sprite::get_packingMode",
    "KorvaEngine.Sprite::get_packingRotation",
    "KorvaEngine.Sprite::Internal_GetTextureRectOffset",
    "KorvaEngine.SpriteRenderer::GetSprite_INTERNAL",
    "KorvaEngine.SpriteRenderer::SetSprite_INTERNAL",
    "KorvaEngine.SpriteRenderer::INTERNAL_get_color",
    "KorvaEngine.SpriteRenderer::INTERNAL_set_color",
};

// The casts drop the signatures, so the compiler cannot notice a wrong order. Swapping two entries
// would bind a script method to a function with other parameters, and it would fail only when
// called.
const void* const s_SpritesBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Sprite_CUSTOM_INTERNAL_CALL_Create),
    reinterpret_cast<const void*>(&Sprite_Get_Custom_PropBounds),
    reinterpret_cast<const void*>(&Sprite_Get_Custom_PropRect),
    reinterpret_cast<const void*>(&Sprite_Get_Custom_PropTexture),
    reinterpret_cast<const void*>(&Sprite_Get_Custom_PropTextureRect),
    reinterpret_cast<const void*>(&Sprite_Get_Custom_PropPacked),
    reinterpret_cast<const void*>(&Sprite_Get_Custom_PropPackingMode),
    reinterpret_cast<const void*>(&Sprite_Get_Custom_PropPackingRotation),
    reinterpret_cast<const void*>(&Sprite_CUSTOM_Internal_GetTextureRectOffset),
    reinterpret_cast<const void*>(&SpriteRenderer_CUSTOM_GetSprite_INTERNAL),
    reinterpret_cast<const void*>(&SpriteRenderer_CUSTOM_SetSprite_INTERNAL),
    reinterpret_cast<const void*>(&SpriteRenderer_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&SpriteRenderer_CUSTOM_INTERNAL_set_color),
};
}

void ExportSpritesBindings()
{
    // Both tables are passed whole. Until this has run, the script methods named in them have no
    // native code behind them.
    AddInternalCalls(s_SpritesBindings_IcallNames, s_SpritesBindings_IcallFuncs);
}
