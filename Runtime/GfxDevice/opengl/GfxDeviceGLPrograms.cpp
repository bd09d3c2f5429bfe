// The OpenGL device's program slots: setting the programs of a draw with their prepared values,
// and the per-draw built-ins and property overrides applied before each draw call.
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

// Binds the programs of a draw, loads their prepared values, and brings per-draw matrices and
// property overrides into them before the draw call. CreateShaderParameters readies a subprogram's
// parameter list for a fog mode, and this method then binds the programs and records which
// built-in slots each stage reads. BeforeDrawCall uses those records, with the active programs in
// m_State, to write to the right locations. DestroySubProgram takes a program out of m_State
// before deleting it. The three arrays here are parallel, indexed by shader type, and a stage may
// have a null program or null parameters.
void GfxDeviceGL::SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount], const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    const FogMode fog = m_FogParams.mode;
    GpuProgram* vertex = programs[kShaderVertex];
    if (vertex != nullptr && vertex->GetImplType() == kShaderImplGLSL)
    {
        // One program object covers both stages.
        InternalSetShader(m_State, fog, kShaderVertex, vertex, params[kShaderVertex]);
    }
    else
    {
        // A null vertex program also comes this way, so both slots are set even when one or both
        // stages are empty.
        InternalSetShader(m_State, fog, kShaderVertex, vertex, params[kShaderVertex]);
        InternalSetShader(m_State, fog, kShaderFragment, programs[kShaderFragment], params[kShaderFragment]);
    }
    // Values follow the binding above because GL uniform calls write to the program in use.
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        if (programs[type] != nullptr && params[type] != nullptr)
        {
            programs[type]->ApplyGpuProgram(*params[type], paramsBuffer[type]);
            SetBuiltinParamIndices((ShaderType)type, &params[type]->GetBuiltinParams());
        }
        else
        {
            // Drops the indices left by the previous program; otherwise SetInstanceBuiltinsGL
            // would go on using them for a stage that has no values.
            SetBuiltinParamIndices((ShaderType)type, nullptr);
        }
    }
}

// Gets the GL program for one fog mode and makes that mode's parameter list ready for drawing. A
// null subprogram, or one without a GPU program, is left alone.
void GfxDeviceGL::CreateShaderParameters(Tintcraft::SubProgram* subprogram, FogMode fog)
{
    GpuProgram* program = subprogram != nullptr ? subprogram->GetGpuProgram() : nullptr;
    if (program == nullptr)
        return;
    GpuProgramParameters* params = subprogram->GetParams(fog);
    if (program->GetImplType() == kShaderImplGLSL)
    {
        GlslGpuProgram* glsl = static_cast<GlslGpuProgram*>(program);
        // The returned name shows whether the mode has a variant of its own: if it equals the name
        // for mode 0, the two modes share one program object.
        const unsigned int name = glsl->GetGLProgram(fog, *params);
        // Without its own variant the fog mode draws with the program as written, whose
        // locations the first list holds.
        if (fog > kFogDisabled && name == glsl->GetGLProgramName(0) && params != subprogram->GetParams(0))
            *params = *subprogram->GetParams(0);
    }
    else
    {
        static_cast<ArbGpuProgram*>(program)->GetGLProgram(fog);
    }
    // Comes last, once the list has its final contents, including a copy taken from mode 0.
    params->MakeReady();
}

// Clears each record of the subprogram's GL programs from m_State, then deletes it. The order
// matters, as the program names are read through the subprogram.
void GfxDeviceGL::DestroySubProgram(Tintcraft::SubProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    const GpuProgramGL* program = static_cast<const GpuProgramGL*>(subprogram->GetGpuProgram());
    if (program != nullptr)
    {
        const bool glsl = program->GetImplType() == kShaderImplGLSL;
        for (int fog = 0; fog < kFogModeCount; ++fog)
        {
            const unsigned int name = program->GetGLProgramName(fog);
            // A name of 0 means there is no GL program for this fog mode, so nothing can be bound
            // under it.
            if (name == 0)
                continue;
            for (ShaderType type : { kShaderVertex, kShaderFragment })
            {
                // A GLSL program object is bound in the vertex slot only.
                if (type == kShaderFragment && glsl)
                    continue;
                // shaderEnabledID uses -1 for no program. If two fog modes share a name, the
                // second pass finds -1 and does nothing.
                if (m_State.shaderEnabledID[type] == (int)name)
                {
                    // The four fields are reset together, so ApplyMaterialPropertyBlockGL sees a
                    // null program and skips the stage instead of reading deleted parameters.
                    m_State.activeProgram[type] = nullptr;
                    m_State.activeProgramParams[type] = nullptr;
                    m_State.shaderEnabledImpl[type] = kShaderImplUndefined;
                    m_State.shaderEnabledID[type] = -1;
                }
            }
        }
    }
    KORVA_DELETE(subprogram, kMemShader);
}

// Works in three passes: find which matrices either stage reads, compute those, then write them to
// each stage that has a slot. A negative gpuIndex means the program doesn't use that value.
void GfxDeviceGL::SetInstanceBuiltinsGL()
{
    const ShaderType stages[2] = { kShaderVertex, kShaderFragment };
    const Matrix4x4f& world = m_State.worldMatrix;
    bool needsInverse = false;
    bool needsModelView = false;
    for (ShaderType stage : stages)
    {
        const BuiltinShaderParamIndices& indices = GetBuiltinParamIndices(stage);
        // The flags gather both stages, so each matrix is computed at most once per draw, and the
        // inversions are skipped when no program asks for them.
        needsInverse |= indices.mat[kShaderInstanceMatInvM].gpuIndex >= 0;
        for (int matrix : { kShaderInstanceMatMVP, kShaderInstanceMatMV, kShaderInstanceMatTransMV, kShaderInstanceMatInvTransMV })
            needsModelView |= indices.mat[matrix].gpuIndex >= 0;
    }

    // Holds no meaningful value unless needsInverse is set. That is harmless because the upload
    // below tests the same indices.
    Matrix4x4f worldToObject;
    if (needsInverse)
    {
        Matrix4x4f scaled = world;
        // In this mode the scale is taken out of the world matrix before inverting. With a world
        // scale of 2 and w of 0.5, the axes return to length 1. Only the upper 3x3 is multiplied;
        // the translation stays as it is.
        if (m_State.normalization == kNormalizationScale)
        {
            const float invScale = GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).w;
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    scaled.Get(row, column) *= invScale;
        }
        InvertMatrix4x4_General3D(scaled.GetPtr(), worldToObject.GetPtr());
    }

    // Model-view matrices of the draw: programs that read them as uniforms get them here, as the
    // fixed-function state gives them to programs that read the GL state.
    Matrix4x4f modelView, modelViewProj, transposedModelView, inverseTransposedModelView;
    if (needsModelView)
    {
        const Matrix4x4f& view = GetBuiltinParamValues().GetMatrixParam(kShaderMatView);
        const Matrix4x4f& proj = GetBuiltinParamValues().GetMatrixParam(kShaderMatProj);
        // The products build up as view * world and then proj * (view * world), so the second
        // needs the first. They use the world matrix as it stands, not the rescaled copy above.
        MultiplyMatrices4x4(&view, &world, &modelView);
        MultiplyMatrices4x4(&proj, &modelView, &modelViewProj);
        transposedModelView = modelView;
        transposedModelView.Transpose();
        InvertMatrix4x4_Full(modelView.GetPtr(), inverseTransposedModelView.GetPtr());
        inverseTransposedModelView.Transpose();
    }

    for (ShaderType stage : stages)
    {
        const BuiltinShaderParamIndices& indices = GetBuiltinParamIndices(stage);
        // Tells the setters which kind of program the index belongs to, as the two stages may
        // differ.
        const ShaderImplType implType = (ShaderImplType)m_State.shaderEnabledImpl[stage];
        const struct
        {
            int slot;
            const Matrix4x4f* value;
        } matrices[] = {
            { kShaderInstanceMatMVP, &modelViewProj },
            { kShaderInstanceMatMV, &modelView },
            { kShaderInstanceMatM, &world },
            { kShaderInstanceMatInvM, &worldToObject },
            { kShaderInstanceMatTransMV, &transposedModelView },
            { kShaderInstanceMatInvTransMV, &inverseTransposedModelView },
        };
        for (const auto& matrix : matrices)
        {
            const int index = indices.mat[matrix.slot].gpuIndex;
            if (index >= 0)
                GLSetShaderMatrixConstant(implType, index, matrix.value->GetPtr());
        }
        const BuiltinShaderParamIndices::VectorParamData& scale = indices.vec[kShaderInstanceVecScale];
        if (scale.gpuIndex >= 0)
            GLSetShaderVectorConstant(implType, kShaderParamFloat, scale.gpuIndex, scale.dim, &GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).x);
    }
}

// Writes the draw's property overrides into each active stage that has a parameter of that name.
// All values lie in one float array, and a property's offset counts floats from its start.
void GfxDeviceGL::ApplyMaterialPropertyBlockGL()
{
    const MaterialPropertyBlock& block = *m_MaterialProperties;
    const float* values = block.GetValuesBegin();
    for (const MaterialPropertyBlock::Property& property : block.GetProperties())
    {
        const Tintcraft::FastPropertyName name = property.name;
        const float* value = values + property.offset;
        for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
        {
            const GpuProgramParameters* params = m_State.activeProgramParams[type];
            if (m_State.activeProgram[type] == nullptr || params == nullptr)
                continue;
            const ShaderImplType implType = (ShaderImplType)m_State.shaderEnabledImpl[type];
            if (property.texDim > kTexDimNone)
            {
                const GpuProgramParameters::TextureParameter* texture = params->FindTextureParam(name, (TextureDimension)property.texDim);
                if (texture != nullptr)
                {
                    TextureID textureID;
                    // The float storage holds the raw bytes of a TextureID, so they are copied,
                    // not converted as a number.
                    memcpy(&textureID, value, sizeof(textureID));
                    // The top byte of m_Index is passed on its own. Casting to unsigned first
                    // makes the shift fill with zeros: 0x81000000 gives 129, where a signed shift
                    // would give a negative number.
                    SetTexture((ShaderType)type, (int)((uint32_t)texture->m_Index >> 24), texture->m_SamplerIndex, textureID, texture->m_Dim, INFINITY);
                }
                // A texture property ends here even if the stage has no such texture, so its bytes
                // are never sent as numbers.
                continue;
            }
            const GpuProgramParameters::ValueParameter* param = params->FindParam(name);
            if (param == nullptr)
                continue;
            // Four rows are sent as a matrix and one row as a vector; other row counts are
            // ignored.
            if (property.rows == 4)
            {
                GLSetShaderMatrixConstant(implType, param->m_Index, value);
            }
            else if (property.rows == 1)
            {
                // Only a four-column property has values past the first; for others the next
                // floats may belong to another property. A single 0.5 is sent as (0.5, 0, 0, 0).
                const float vector[4] = { value[0], property.cols == 4 ? value[1] : 0.0f, property.cols == 4 ? value[2] : 0.0f, property.cols == 4 ? value[3] : 0.0f };
                GLSetShaderVectorConstant(implType, (ShaderParamType)param->m_Type, param->m_Index, param->m_ColCount, vector);
            }
        }
    }
    // Emptying the block limits the overrides to this one draw.
    m_MaterialProperties->Clear();
}

// Built-ins go first so that an override aimed at the same location wins.
void GfxDeviceGL::BeforeDrawCall(bool)
{
    SetInstanceBuiltinsGL();
    ApplyMaterialPropertyBlockGL();
}
