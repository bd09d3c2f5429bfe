// A program's parameter list and the layout of its per-draw value buffer.
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/Shaders/PropertyNamesSet.h"

using Tintcraft::FastPropertyName;
namespace shaderprops = Tintcraft::shaderprops;

// PrepareValues writes a TexEnvData straight into the buffer and then steps by kTextureValueSize.
// If the two sizes differed, neighbouring entries would overlap or leave gaps.
static_assert(sizeof(TexEnvData) == GpuProgramParameters::kTextureValueSize, "a texture takes one TexEnvData in the value buffer");

GpuProgramParameters::GpuProgramParameters()
    : m_ValueParams(kMemShader), m_NameToValueIndex(kMemShader), m_TextureParams(kMemShader), m_BufferParams(kMemShader)
{
}

// Gives the space to reserve for one value. Anything but a single row is stored as a 4-byte count
// followed by floats, with room for at least 16. A 4x4 matrix takes 4 + 4 * 16 = 68 bytes, a 3x4
// one also 68, and an array of ten 4x4 matrices 4 + 4 * 160 = 644.
int GpuProgramParameters::GetValueParamSize(int rowCount, int arraySize, int colCount)
{
    if (rowCount == 1 && arraySize <= 1)
        return kVectorValueSize;
    return 4 + 4 * std::max(16, rowCount * arraySize * colCount);
}

// The set is optional: with null names the parameter is still used, only not announced to the
// pass.
void GpuProgramParameters::AddName(FastPropertyName name, int byteSize, PropertyNamesSet* names)
{
    // Built-in values live in the device, not in any sheet the set describes.
    if (names != nullptr && !name.IsBuiltin())
        names->Insert(name.index, byteSize);
}

void GpuProgramParameters::AddVectorParam(int index, ShaderParamType type, int dimension, const char* name, int, PropertyNamesSet* names)
{
    // The built-in tables are made with the first interned name, which may come after this.
    InitializeBuiltinShaderParamNames();
    // A built-in that is recognized here stays out of the value list, takes no room in the value
    // buffer and is not added to the names.
    if (m_BuiltinParams.CheckVectorParam(name, index, dimension))
        return;
    ValueParameter param;
    param.m_Name = FastPropertyName(name);
    param.m_Index = index;
    param.m_ArraySize = 1;
    param.m_Type = type;
    param.m_RowCount = 1;
    // The dimension decides the lookup later: 1 is read as a float, anything else as a whole
    // vector. The reserved space is the same for both.
    param.m_ColCount = (uint8_t)dimension;
    AddValueParam(param);
    AddName(param.m_Name, kVectorValueSize, names);
}

void GpuProgramParameters::AddMatrixParam(int index, const char* name, int rowCount, int colCount, int, PropertyNamesSet* names)
{
    InitializeBuiltinShaderParamNames();
    // As with vectors, a recognized built-in matrix ends here and never reaches the value buffer.
    if (m_BuiltinParams.CheckMatrixParam(name, index, rowCount, colCount))
        return;
    ValueParameter param;
    param.m_Name = FastPropertyName(name);
    param.m_Index = index;
    param.m_ArraySize = 1;
    param.m_Type = kShaderParamFloat;
    param.m_RowCount = (uint8_t)rowCount;
    param.m_ColCount = (uint8_t)colCount;
    AddValueParam(param);
    AddName(param.m_Name, GetValueParamSize(rowCount, 1, colCount), names);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, TextureDimension dimension, PropertyNamesSet* names)
{
    TextureParameter param;
    param.m_Name = FastPropertyName(name);
    param.m_Index = index;
    param.m_SamplerIndex = samplerIndex;
    param.m_Dim = dimension;
    AddTextureParam(param);
    AddName(param.m_Name, kTextureValueSize, names);
}

// The status is left alone because MakeReady orders value parameters only; buffers are written in
// the order they were added.
void GpuProgramParameters::AddBufferParam(int index, const char* name, PropertyNamesSet* names)
{
    BufferParameter param;
    param.m_Name = FastPropertyName(name);
    param.m_Index = index;
    m_BufferParams.push_back(param);
    m_ValuesSize += kBufferValueSize;
    AddName(param.m_Name, kBufferValueSize, names);
}

void GpuProgramParameters::AddValueParam(const ValueParameter& param)
{
    m_ValueParams.push_back(param);
    // The total is the upper bound PrepareValues can need, so it must grow by the same formula
    // that the layout uses.
    m_ValuesSize += GetValueParamSize(param.m_RowCount, param.m_ArraySize, param.m_ColCount);
    m_Status = kStatusChanged;
}

void GpuProgramParameters::AddTextureParam(const TextureParameter& param)
{
    m_TextureParams.push_back(param);
    m_ValuesSize += kTextureValueSize;
    m_Status = kStatusChanged;
}

// Sorts the value parameters by name index and rebuilds the name index over them. It has to run
// after parameters are added and before the buffer is laid out, since the sorted order is the
// order of the values in it.
void GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusChanged)
    {
        m_NameToValueIndex.clear();
        // The sort comes before the positions are taken, or they would point at the wrong
        // parameters. Being stable, it keeps parameters of the same name in the order they were
        // added.
        std::stable_sort(m_ValueParams.begin(), m_ValueParams.end(), [](const ValueParameter& a, const ValueParameter& b) { return a.m_Name.index < b.m_Name.index; });
        for (size_t position = 0; position < m_ValueParams.size(); ++position)
        {
            NameToValueIndex entry;
            entry.m_Name = m_ValueParams[position].m_Name.index;
            entry.m_Unused = -1;
            entry.m_Position = (uint16_t)position;
            m_NameToValueIndex.push_back(entry);
        }
        std::stable_sort(m_NameToValueIndex.begin(), m_NameToValueIndex.end(), [](const NameToValueIndex& a, const NameToValueIndex& b) { return a.m_Name < b.m_Name; });
    }
    m_Status = kStatusReady;
}

const dynamic_array<GpuProgramParameters::ValueParameter>& GpuProgramParameters::GetValueParams()
{
    // Sorting on demand gives a reader of this list the same order that PrepareValues writes.
    if (m_Status == kStatusChanged)
        MakeReady();
    return m_ValueParams;
}

// Searches in the current order without sorting. The pointer leads into the list, so adding a
// parameter or sorting in MakeReady can make it dangle or show another parameter.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindParam(FastPropertyName name) const
{
    for (const ValueParameter& param : m_ValueParams)
        if (param.m_Name == name)
            return &param;
    return nullptr;
}

// The dimension is part of the key: one name can stand for both a 2D and a cube texture.
const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(FastPropertyName name, TextureDimension dimension) const
{
    for (const TextureParameter& param : m_TextureParams)
        if (param.m_Name == name && param.m_Dim == dimension)
            return &param;
    return nullptr;
}

// Lays out one draw's data: all values in sorted order, then textures, then buffers, and returns
// the end of what was written. The caller provides the room, as summed in m_ValuesSize. With a
// patchInfo, places that may change are recorded as well, relative to bufferStart.
uint8_t* GpuProgramParameters::PrepareValues(const Tintcraft::PropertySheet* props, uint8_t* out, const uint8_t* bufferStart, GfxPatchInfo* patchInfo, bool* outMissingTextures)
{
    if (m_Status == kStatusChanged)
        MakeReady();

    const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
    for (const ValueParameter& param : m_ValueParams)
    {
        shaderprops::PropertyLocation location = shaderprops::kPropertyUnset;
        // The same test as in GetValueParamSize; the two must agree, or the writes would not fit
        // the reserved space.
        if (param.m_RowCount == 1 && param.m_ArraySize <= 1)
        {
            // Starts at zero because a single float fills only the first component: 0.5 is stored
            // as 0.5, 0, 0, 0.
            float values[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
            const void* source;
            if (param.m_ColCount == 1)
            {
                const float* value = library.getFloat(props, param.m_Name, location);
                values[0] = *value;
                source = value;
                if (patchInfo != nullptr)
                    GfxPatchInfo::AddPatch(patchInfo->floatPatches, param.m_Name, location, source, out, bufferStart);
            }
            else
            {
                const Vector4f* value = library.getVector(props, param.m_Name, location);
                memcpy(values, value, sizeof(values));
                source = value;
                if (patchInfo != nullptr)
                    GfxPatchInfo::AddPatch(patchInfo->vectorPatches, param.m_Name, location, source, out, bufferStart);
            }
            memcpy(out, values, sizeof(values));
            out += kVectorValueSize;
        }
        else
        {
            const int wanted = std::max(16, param.m_RowCount * param.m_ArraySize * param.m_ColCount);
            int count = 0;
            const float* values = library.getValueProp(props, param.m_Name, wanted, &count, location);
            // The library may report fewer floats than wanted, or more; the clamp keeps the copy
            // within the reserved space. With 16 wanted and 12 reported, 12 is stored and out
            // moves by 4 + 48 = 52 bytes instead of 68.
            count = std::clamp(count, 0, wanted);
            const int32_t stored = count;
            memcpy(out, &stored, sizeof(stored));
            // The patch points past the count at the first float, so the count sits 4 bytes before
            // the recorded offset.
            if (patchInfo != nullptr)
                GfxPatchInfo::AddPatch(patchInfo->valuePatches, param.m_Name, location, values, out + 4, bufferStart);
            memcpy(out + 4, values, sizeof(float) * count);
            // Readers step by the stored count; the buffer was sized for the wanted one.
            out += 4 + sizeof(float) * count;
        }
    }

    for (const TextureParameter& param : m_TextureParams)
    {
        TexEnvData* data = reinterpret_cast<TexEnvData*>(out);
        if (patchInfo == nullptr)
        {
            // Without a recording the texture data is filled directly, and a texture found nowhere
            // is not reported.
            shaderprops::PropertyLocation location;
            Tintcraft::TexEnv* texEnv = library.getTexEnv(props, param.m_Name, param.m_Dim, location);
            library.prepareTexEnvData(texEnv, param.m_Name.index, FastPropertyName(), props, data);
        }
        else if (!patchInfo->AddPatchableTexEnv(param.m_Name, FastPropertyName(), param.m_Dim, data, bufferStart, props))
        {
            // The flag is only ever raised, never cleared, so the caller has to set it to false
            // beforehand.
            if (outMissingTextures != nullptr)
                *outMissingTextures = true;
        }
        out += kTextureValueSize;
    }

    for (const BufferParameter& param : m_BufferParams)
    {
        shaderprops::PropertyLocation location;
        const ComputeBufferID* buffer = library.getComputeBuffer(props, param.m_Name, location);
        if (patchInfo != nullptr)
            GfxPatchInfo::AddPatch(patchInfo->bufferPatches, param.m_Name, location, buffer, out, bufferStart);
        // Copies the identifier the library points to; the patch above keeps that pointer so the
        // identifier can be read again later.
        memcpy(out, buffer, kBufferValueSize);
        out += kBufferValueSize;
    }
    // The end can lie before the reserved size when a value had fewer floats than wanted, so
    // whatever follows must start here and not at an offset computed from the total.
    return out;
}
