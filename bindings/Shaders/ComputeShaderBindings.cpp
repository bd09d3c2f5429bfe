// The internal calls of the script ComputeShader and ComputeBuffer classes: kernels, constant
// values, texture and buffer bindings and dispatches, and the buffers that scripts own through
// the pointer in their first field. Every member checks that it runs on the main thread, the
// buffer's construction and release included.
#include "bindings/Shaders/ComputeShaderBindings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <mono/metadata/attrdefs.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "bindings/Shaders/ScriptPropertyNames.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<ComputeShader> ScriptComputeShader;
typedef ScriptingObjectWithIntPtrField<ComputeBuffer> ScriptComputeBuffer;

// Nested value types are followed a few levels deep; deeper ones are taken to hold references.
const int kMaxValueTypeNesting = 16;

// Whether values of the type hold references (strings and arrays too): bytes read back from the
// device must never land in them, and those written would be addresses.
bool TypeHoldsReferences(MonoType* type, int depth)
{
    if (mono_type_is_reference(type))
        return true;
    const int code = mono_type_get_type(type);
    if (code != MONO_TYPE_VALUETYPE && code != MONO_TYPE_GENERICINST)
        return false;
    MonoClass* klass = mono_class_from_mono_type(type);
    if (klass == nullptr || mono_class_is_enum(klass))
        return false;
    if (depth >= kMaxValueTypeNesting)
        return true;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
            continue;
        if (TypeHoldsReferences(mono_field_get_type(field), depth + 1))
            return true;
    }
    return false;
}

// The bytes of a script array as its own class describes them: its length times the size of its
// elements, which must be plain values. False for an array of references.
bool PlainArrayBytes(MonoArray* array, void*& data, size_t& byteCount)
{
    data = nullptr;
    byteCount = 0;
    if (array == nullptr)
        return true;
    return InScriptRunningState([&] {
        MonoClass* arrayClass = mono_object_get_class(reinterpret_cast<MonoObject*>(array));
        MonoClass* elementClass = mono_class_get_element_class(arrayClass);
        if (TypeHoldsReferences(mono_class_get_type(elementClass), 0))
            return false;
        const size_t elementSize = (size_t)mono_array_element_size(arrayClass);
        const size_t length = mono_array_length(array);
        byteCount = elementSize * length;
        data = length > 0 ? mono_array_addr_with_size(array, (int)elementSize, 0) : nullptr;
        return true;
    });
}

int ComputeShader_CUSTOM_FindKernel(ScriptComputeShader self, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("FindKernel");
    const Tintcraft::FastPropertyName kernel = PropertyOfString(name);
    return self->FindKernel(kernel);
}

void ComputeShader_CUSTOM_SetFloat(ScriptComputeShader self, ICallString name, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetFloat");
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    self->SetValueParam(property, sizeof(value), &value);
}

void ComputeShader_CUSTOM_SetInt(ScriptComputeShader self, ICallString name, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("SetInt");
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    self->SetValueParam(property, sizeof(value), &value);
}

void ComputeShader_CUSTOM_INTERNAL_CALL_SetVector(ScriptComputeShader self, ICallString name, const Vector4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetVector");
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    self->SetValueParam(property, 16, value);
}

// Four bytes per element from the first on; a count past what an int holds fits no parameter.
void SetValuesFromArray(ScriptComputeShader self, ICallString name, MonoArray* values)
{
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    const int64_t length = mono_array_length_safe(values);
    const int byteCount = (int)std::min<int64_t>(length * 4, INT_MAX);
    const void* data = length > 0 ? mono_array_addr_with_size(values, 4, 0) : nullptr;
    self->SetValueParam(property, byteCount, data);
}

void ComputeShader_CUSTOM_Internal_SetFloats(ScriptComputeShader self, ICallString name, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetFloats");
    SetValuesFromArray(self, name, values);
}

void ComputeShader_CUSTOM_Internal_SetInts(ScriptComputeShader self, ICallString name, MonoArray* values)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetInts");
    SetValuesFromArray(self, name, values);
}

// The texture and the buffer are resolved before the shader.
void ComputeShader_CUSTOM_SetTexture(ScriptComputeShader self, int kernelIndex, ICallString name, ReadOnlyScriptingObjectOfType<Texture> texture)
{
    SCRIPTINGAPI_THREAD_CHECK("SetTexture");
    const TextureID textureID = texture->GetTextureID();
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    self->SetTextureParam((unsigned int)kernelIndex, property, textureID);
}

void ComputeShader_CUSTOM_SetBuffer(ScriptComputeShader self, int kernelIndex, ICallString name, ScriptComputeBuffer buffer)
{
    SCRIPTINGAPI_THREAD_CHECK("SetBuffer");
    const ComputeBufferID handle = buffer->GetBufferHandle();
    const Tintcraft::FastPropertyName property = PropertyOfString(name);
    self->SetBufferParam((unsigned int)kernelIndex, property, handle);
}

void ComputeShader_CUSTOM_Dispatch(ScriptComputeShader self, int kernelIndex, int threadsX, int threadsY, int threadsZ)
{
    SCRIPTINGAPI_THREAD_CHECK("Dispatch");
    self->DispatchComputeShader((unsigned int)kernelIndex, threadsX, threadsY, threadsZ);
}

// A negative count or stride would become a huge size on the device; a buffer the script object
// already owned is released rather than lost.
void ComputeBuffer_CUSTOM_InitBuffer(ScriptComputeBuffer self, int count, int stride, int type)
{
    SCRIPTINGAPI_THREAD_CHECK("InitBuffer");
    if (self.IsNull())
        Scripting::RaiseNullExceptionObject(nullptr);
    if (count < 0 || stride < 0)
        Scripting::RaiseArgumentException("ComputeBuffer count (%d) and stride (%d) must not be negative", count, stride);
    ComputeBuffer* old = self.GetPtr();
    if (old != nullptr)
        KORVA_DELETE(old, kMemNewDelete);
    self.SetPtr(KORVA_NEW(ComputeBuffer, kMemNewDelete)((size_t)count, (size_t)stride, (uint32_t)type));
}

// The field is cleared, so a second release finds nothing to free.
void ComputeBuffer_CUSTOM_DestroyBuffer(ScriptComputeBuffer self)
{
    SCRIPTINGAPI_THREAD_CHECK("DestroyBuffer");
    ComputeBuffer* buffer = self.GetPtr();
    if (buffer == nullptr)
        return;
    KORVA_DELETE(buffer, kMemNewDelete);
    self.SetPtr(nullptr);
}

int ComputeBuffer_Get_Custom_PropCount(ScriptComputeBuffer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_count");
    return (int)self->GetCount();
}

int ComputeBuffer_Get_Custom_PropStride(ScriptComputeBuffer self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_stride");
    return (int)self->GetStride();
}

// The byte count comes from the array itself, whatever element size the script claims.
void ComputeBuffer_CUSTOM_InternalSetData(ScriptComputeBuffer self, MonoArray* data, int)
{
    SCRIPTINGAPI_THREAD_CHECK("InternalSetData");
    ComputeBuffer& buffer = *self;
    void* bytes;
    size_t byteCount;
    if (!PlainArrayBytes(data, bytes, byteCount))
        Scripting::RaiseArgumentException("ComputeBuffer.SetData: the array's elements must be plain values, without references");
    buffer.SetData(bytes, byteCount);
}

void ComputeBuffer_CUSTOM_InternalGetData(ScriptComputeBuffer self, MonoArray* data, int)
{
    SCRIPTINGAPI_THREAD_CHECK("InternalGetData");
    ComputeBuffer& buffer = *self;
    void* bytes;
    size_t byteCount;
    if (!PlainArrayBytes(data, bytes, byteCount))
        Scripting::RaiseArgumentException("ComputeBuffer.GetData: the array's elements must be plain values, without references");
    buffer.GetData(bytes, byteCount);
}

// Missing buffers copy nothing, and nothing raises.
void ComputeBuffer_CUSTOM_CopyCount(ScriptComputeBuffer source, ScriptComputeBuffer dest, int destOffset)
{
    SCRIPTINGAPI_THREAD_CHECK("CopyCount");
    ComputeBuffer::CopyCount(source.GetPtr(), dest.GetPtr(), (uint32_t)destOffset);
}

const char* const s_ComputeShader_IcallNames[] = {
    "KorvaEngine.ComputeShader::FindKernel",
    "KorvaEngine.ComputeShader::SetFloat",
    "KorvaEngine.ComputeShader::SetInt",
    "KorvaEngine.ComputeShader::INTERNAL_CALL_SetVector",
    "KorvaEngine.ComputeShader::Internal_SetFloats",
    "KorvaEngine.ComputeShader::Internal_SetInts",
    "KorvaEngine.ComputeShader::SetTexture",
    "KorvaEngine.ComputeShader::SetBuffer",
    "KorvaEngine.ComputeShader::Dispatch",
    "KorvaEngine.ComputeBuffer::InitBuffer",
    "KorvaEngine.ComputeBuffer::DestroyBuffer",
    "KorvaEngine.ComputeBuffer::get_count",
    "KorvaEngine.ComputeBuffer::get_stride",
    "KorvaEngine.ComputeBuffer::InternalSetData",
    "KorvaEngine.ComputeBuffer::InternalGetData",
    "KorvaEngine.ComputeBuffer::CopyCount",
};

const void* const s_ComputeShader_IcallFuncs[] = {
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_FindKernel),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_SetFloat),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_SetInt),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_INTERNAL_CALL_SetVector),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_Internal_SetFloats),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_Internal_SetInts),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_SetTexture),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_SetBuffer),
    reinterpret_cast<const void*>(&ComputeShader_CUSTOM_Dispatch),
    reinterpret_cast<const void*>(&ComputeBuffer_CUSTOM_InitBuffer),
    reinterpret_cast<const void*>(&ComputeBuffer_CUSTOM_DestroyBuffer),
    reinterpret_cast<const void*>(&ComputeBuffer_Get_Custom_PropCount),
    reinterpret_cast<const void*>(&ComputeBuffer_Get_Custom_PropStride),
    reinterpret_cast<const void*>(&ComputeBuffer_CUSTOM_InternalSetData),
    reinterpret_cast<const void*>(&ComputeBuffer_CUSTOM_InternalGetData),
    reinterpret_cast<const void*>(&ComputeBuffer_CUSTOM_CopyCount),
};
}

void ExportKorvaEngineComputeShader()
{
    AddInternalCalls(s_ComputeShader_IcallNames, s_ComputeShader_IcallFuncs);
}
