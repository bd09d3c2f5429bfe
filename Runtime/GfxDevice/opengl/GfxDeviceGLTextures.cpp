// The OpenGL device's texture units: binding with the fixed-function enables shadowed per unit,
// sampler parameters, texture transforms and coordinate generation, and the fixed-function
// texture stages with their combiners.
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
// TextureDimension to target; none and "any" have no target.
const GLenum kTexDimTableGL[6] = { 0, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, 0 };
// Index 1 is picked only for kTexWrapClamp; SetTextureParams sends any other wrap mode to index 0,
// repeat.
const GLint kWrapModeGL[2] = { GL_REPEAT, GL_CLAMP_TO_EDGE };
// Indexed by the clamped filter mode, and read only for textures with mip maps. GL treats a
// texture as incomplete when its minifying filter asks for mip levels it does not have.
const GLint kMinFilterGL[3] = { GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR };

// The range check keeps an unexpected dimension from reading past the table. SetTexture and
// SetTextureParams return early on 0, so GL never sees it as a target there.
GLenum TextureTargetGL(int dimension)
{
    return dimension >= 0 && dimension < 6 ? kTexDimTableGL[dimension] : 0;
}

// Turns off every fixed-function texture target except `keep` (0 keeps none).
void DisableTextureTargetsExcept(GLenum keep)
{
    // The 3D target is passed to glDisable only when the capability is there, as GL would raise an
    // error for an enum it does not know.
    const GLenum targets[] = { GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D };
    const bool has3D = GetGraphicsCaps().has3DTexture;
    for (GLenum target : targets)
        if (target != keep && (target != GL_TEXTURE_3D || has3D))
            glDisable(target);
}

// Nothing is cached here: with two or more image units, each call makes one GL call and leaves
// that unit active. With a single unit there is nothing to select.
void SelectTextureUnit(int unit)
{
    if (GetGraphicsCaps().maxTexImageUnits >= 2)
        glActiveTexture(GL_TEXTURE0 + unit);
}

// Sets the generation mode only; the caller enables the coordinates. GL does not accept
// GL_SPHERE_MAP for R, which is why R is optional.
void SetTexGen(GLenum mode, bool withR)
{
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
    if (withR)
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
}
}

// Binds a texture to a unit and, without a fragment program, keeps just that texture's target
// enabled. Each part is compared with the unit's shadow first, so a repeated call costs only the
// unit selection.
void GfxDeviceGL::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float bias)
{
    const GLuint name = (GLuint)TextureIdMap::QueryNativeTexture(texture);
    const GLenum target = TextureTargetGL(dim);
    // A dimension without a target or a unit outside the shadow array returns before the active
    // unit changes.
    if (target == 0 || unit < 0 || unit >= kMaxTextureUnitsGL)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Binding, enables and the bias below all act on the active unit, so it is selected even when
    // the shadow turns out to match. SetTextureParams also relies on unit 0 being active
    // afterwards.
    SelectTextureUnit(unit);
    TextureUnitStateGL& cached = m_State.textures[unit];
    if (name == 0)
    {
        // No such texture (never made, or released): the draw must not sample whatever an
        // earlier pass left on the unit, such as a released temporary render texture.
        glBindTexture(target, 0);
        // Name 0 in the shadow makes the next real texture differ from it, so it is bound again.
        // The fixed-function enable and its shadow stay as they were.
        cached.texID = 0;
        return;
    }

    if (IsShaderActive(kShaderFragment))
    {
        // The fragment program samples by itself; the fixed-function enable is not touched.
        cached.texDim = kTexDimUnknown;
    }
    else if (cached.texDim != dim)
    {
        // An unknown shadow may hide any enabled target, so all the others are turned off. A known
        // one needs a single glDisable, and kTexDimNone none, since nothing is on.
        if (cached.texDim == kTexDimUnknown)
            DisableTextureTargetsExcept(target);
        else if (cached.texDim != kTexDimNone)
            glDisable(TextureTargetGL(cached.texDim));
        glEnable(target);
        cached.texDim = dim;
    }

    if ((int)name != cached.texID)
    {
        // GL names are compared, not texture identifiers, so two identifiers mapped to one name
        // share the binding.
        glBindTexture(target, name);
        cached.texID = (int)name;
    }
    m_Stats.AddUsedTexture(texture);

    // An infinite bias means "leave the bias as it is".
    if (std::isfinite(bias) && !(bias == cached.bias) && caps.hasMipLevelBias)
    {
        // NaN is not finite and is ignored like infinity. The negated equality also holds when the
        // cached value is NaN, so a finite bias then still reaches GL.
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, bias);
        cached.bias = bias;
    }
}

// Sampler parameters belong to the texture bound on the active unit, so the texture is first bound
// to unit 0. It stays bound there, and callers may upload its image right after.
void GfxDeviceGL::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace)
{
    const GLenum target = TextureTargetGL(texDim);
    if (target == 0)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The GL name has to exist before SetTexture looks it up; with name 0 SetTexture would bind
    // nothing and the parameters would miss this texture.
    TextureIdMapGL_QueryOrCreate(texture);
    SetTexture(kShaderFragment, 0, 0, texture, texDim, INFINITY);

    if (caps.hasAnisoFilter && target != GL_TEXTURE_3D)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, (float)std::min(anisoLevel, caps.maxAnisoLevel));
    const GLint wrapGL = kWrapModeGL[wrap == kTexWrapClamp ? 1 : 0];
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapGL);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapGL);
    // The third coordinate matters only to volume and cube textures.
    if (target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP)
        glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapGL);

    // Clamping keeps the index within the three entries of kMinFilterGL, whatever value the caller
    // casts to the enum.
    int filterIndex = std::clamp((int)filter, (int)kTexFilterNearest, (int)kTexFilterTrilinear);
    if (!hasMipMap && filterIndex == kTexFilterTrilinear)
        filterIndex = kTexFilterBilinear;
    const GLint magFilter = filterIndex == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    // Without mip maps the magnification filter serves for both, as it never refers to mip levels.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMap ? kMinFilterGL[filterIndex] : magFilter);
}

// Loads the texture matrix and coordinate generation for the unit that is active in GL. The unit
// argument only picks the shadow and is range-checked, so the caller must have selected that same
// unit before.
void GfxDeviceGL::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool, const float* matrix)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (unit < 0 || unit >= std::min(caps.maxTexUnits, (int)kMaxTextureUnitsGL))
        return;
    if (matrix != nullptr)
    {
        // The matrix is loaded on every call with no comparison. Returning to GL_MODELVIEW keeps
        // later matrix loads from landing in the texture matrix.
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(matrix);
        glMatrixMode(GL_MODELVIEW);
    }
    // A vertex program computes its own coordinates.
    const int mode = IsShaderActive(kShaderVertex) ? kTexGenDisabled : texGen;
    TextureUnitStateGL& cached = m_State.textures[unit];
    if (mode == cached.texGen)
        return;
    switch (mode)
    {
    case kTexGenDisabled:
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        break;
    case kTexGenSphereMap:
        SetTexGen(GL_SPHERE_MAP, false);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        // An earlier mode such as kTexGenObject may have left R on.
        glDisable(GL_TEXTURE_GEN_R);
        break;
    case kTexGenObject:
    {
        // This plane makes R equal to the object-space z. The S and T planes are not written here.
        const GLfloat planeR[4] = { 0.0f, 0.0f, 1.0f, 0.0f };
        SetTexGen(GL_OBJECT_LINEAR, true);
        glTexGenfv(GL_R, GL_OBJECT_PLANE, planeR);
        break;
    }
    case kTexGenEyeLinear:
        SetTexGen(GL_EYE_LINEAR, true);
        break;
    case kTexGenCubeReflect:
        SetTexGen(GL_REFLECTION_MAP, true);
        break;
    case kTexGenCubeNormal:
        SetTexGen(GL_NORMAL_MAP, true);
        break;
    default:
        // A mode without a case leaves the shadow unchanged, so it keeps describing what GL has.
        return;
    }
    // Relies on the enum order: disabled and sphere map must stay below kTexGenObject, or R would
    // be turned on again for them.
    if (mode >= kTexGenObject)
    {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
    }
    cached.texGen = mode;
}

// Turns off fixed-function texturing on a unit. The bound texture and its cached name are left
// alone, so a later SetTexture can still skip the bind.
void ClearTextureUnitGL(DeviceStateGL& state, int unit)
{
    TextureUnitStateGL& cached = state.textures[unit];
    if (cached.texDim == kTexDimNone)
        return;
    // Under a fragment program the enables have no effect, so no GL call is spent. Marking the
    // dimension unknown makes the next fixed-function use clean up all targets.
    if (state.shaderEnabledImpl[kShaderFragment] != kShaderImplUndefined)
    {
        cached.texDim = kTexDimUnknown;
        return;
    }
    SelectTextureUnit(unit);
    if (cached.texDim == kTexDimUnknown)
        DisableTextureTargetsExcept(0);
    else
        glDisable(TextureTargetGL(cached.texDim));
    cached.texDim = kTexDimNone;
}

// Does nothing for an identifier without a GL name. The name is read first because it is needed
// for the shadows after GL has dropped the texture, and the map entry goes last.
void GfxDeviceGL::DeleteTexture(TextureID texture)
{
    const GLuint name = (GLuint)TextureIdMap::QueryNativeTexture(texture);
    if (name == 0)
        return;
    glDeleteTextures(1, &name);
    // A new texture may get the same name: no unit may believe it is still bound.
    for (TextureUnitStateGL& unit : m_State.textures)
        if (unit.texID == (int)name)
            unit.Invalidate();
    TextureIdMap::RemoveTexture(texture);
    ForgetUploadedTextureBytesGL(texture);
}

void* GfxDeviceGL::GetNativeTexturePointer(TextureID texture)
{
    return (void*)TextureIdMap::QueryNativeTexture(texture);
}

bool GfxDeviceGL::IsNativeTexture(intptr_t nativeTexture)
{
    // The range is checked before the cast, which would cut 0x100000001 down to 1 and could match
    // a different texture.
    if (nativeTexture <= 0 || nativeTexture > (intptr_t)UINT32_MAX)
        return false;
    return glIsTexture((GLuint)nativeTexture) == GL_TRUE;
}

TextureCombinersHandle GfxDeviceGL::CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props, bool, bool)
{
    return TextureCombinersHandle(TextureCombinersGL::Create(count, texEnvs, props, GetGraphicsCaps()));
}

// The handle comes by reference so that the caller's copy is reset; any other copy would still
// point to the deleted object.
void GfxDeviceGL::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    TextureCombinersGL* combiners = static_cast<TextureCombinersGL*>(textureCombiners.object);
    if (combiners != nullptr)
        KORVA_DELETE(combiners, kMemGfxDevice);
    textureCombiners.Reset();
}

// Resolves the property sheet into plain per-stage arrays, then hands over to
// SetTextureCombinersThreadable, which needs no property sheet.
void GfxDeviceGL::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props)
{
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners.object);
    if (combiners == nullptr || props == nullptr)
        return;
    // At most 16 stages of 80 + 16 bytes: the scratch arrays always fit on the stack.
    TexEnvData texEnvData[kMaxTextureUnitsGL];
    Vector4f texColors[kMaxTextureUnitsGL];
    // The same limit is used by SetTextureCombinersThreadable, so every entry it reads has been
    // filled. With 8 units and 2 stages, 2 entries are written and read.
    const int stages = std::min(std::min(GetGraphicsCaps().maxTexUnits, (int)kMaxTextureUnitsGL), combiners->count);
    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    for (int stage = 0; stage < stages; ++stage)
    {
        const Tintcraft::TextureBinding& binding = combiners->texEnvs[stage];
        Tintcraft::shaderprops::PropertyLocation location;
        Tintcraft::TexEnv* texEnv = library.getTexEnv(props, binding.m_TextureName, kTexDimAny, location);
        library.prepareTexEnvData(texEnv, binding.m_TextureName.index, binding.m_MatrixName, props, &texEnvData[stage]);
        texColors[stage] = binding.m_ConstantColor.Get(props);
    }
    // The arrays live on this stack frame and are valid only until the call returns.
    SetTextureCombinersThreadable(textureCombiners, texEnvData, texColors);
}

bool GfxDeviceGL::IsCombineModeSupported(unsigned int combiner)
{
    return TextureCombinersGL::IsCombineModeSupported(combiner, GetGraphicsCaps());
}

// Applies each stage to the unit of the same number, then turns off texturing on the remaining
// units. Both arrays must hold an entry for each stage used.
void GfxDeviceGL::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData, const Vector4f* texColors)
{
    const TextureCombinersGL* combiners = static_cast<const TextureCombinersGL*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int units = std::min(caps.maxTexUnits, (int)kMaxTextureUnitsGL);
    const int stages = std::min(units, combiners->count);
    for (int stage = 0; stage < stages; ++stage)
    {
        // Binding selects the unit, but a stage without a texture (constant or previous colour
        // only) binds nothing: its transform and environment must still go to its own unit.
        if (TextureIdMap::QueryNativeTexture(texEnvData[stage].textureID) == 0)
            SelectTextureUnit(stage);
        ApplyTexEnvData(stage, stage, texEnvData[stage]);
        TextureUnitStateGL& cached = m_State.textures[stage];
        // Copies the whole colour starting at x, which needs the four components to lie next to
        // each other. It is sent each time without a comparison.
        memcpy(cached.color, &texColors[stage].x, sizeof(cached.color));
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, cached.color);
        // The cached words are passed along so that unchanged combiners make no GL calls and
        // changed ones update the shadow.
        ApplyCombinerGL(cached.combColor, cached.combAlpha, combiners->texEnvs[stage].m_CombColor, combiners->texEnvs[stage].m_CombAlpha, caps);
    }
    // Units past the last stage may still be enabled from an earlier pass and would add their
    // texture to this one.
    for (int unit = stages; unit < units; ++unit)
        ClearTextureUnitGL(m_State, unit);
    // The loops leave some other unit active, while later code may expect unit 0.
    if (caps.maxTexImageUnits >= 2)
        glActiveTexture(GL_TEXTURE0);
}
