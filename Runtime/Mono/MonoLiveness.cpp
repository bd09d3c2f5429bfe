// The liveness report over the runtime's public embedding interface. From the static fields of
// the assemblies that can name the filter class (their classes and the instantiations of generic
// classes their code names), or from one script object, reference fields,
// arrays and the reference fields of inline value types are followed; every object of the filter
// class that is met is reported once per calculation, and its own fields are not followed (the
// engine follows the engine object's references itself, from its own root).
#include "Runtime/Mono/MonoLiveness.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include <sparsehash/dense_hash_set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"

#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>

namespace
{
// Reports are handed to the callback in batches of this many objects.
const size_t kReportBatch = 256;
// Field flags of the metadata: static, constant, and data placed in the image.
const uint32_t kLivenessFieldStatic = 0x0010;
const uint32_t kLivenessFieldLiteral = 0x0040;
const uint32_t kLivenessFieldHasRVA = 0x0100;
// Instance fields of value types count their offsets from the start of a boxed value.
const int kObjectHeaderSize = (int)sizeof(MonoObject);

template<class T>
using GCVector = std::vector<T, stl_allocator<T, kMemGarbageCollectorId> >;
}

// Where a class's instances hold references: offsets from the start of an object (classes) or
// of the unboxed value (value types), and for arrays how their elements hold them.
struct MonoReferenceLayout
{
    bool isFilter = false;
    bool isArray = false;
    GCVector<int32_t> offsets;
    bool elementIsReference = false;
    int32_t elementSize = 0;
    GCVector<int32_t> elementOffsets;
};

struct MonoLivenessState
{
    MonoClass* filter;
    int maximumCount;
    MonoLivenessCallback callback;
    void* userData;
    int reportedCount;
    google::dense_hash_set<MonoObject*> visited;
    GCVector<MonoObject*> pending;
    GCVector<MonoObject*> reports;
    std::unordered_map<MonoClass*, MonoReferenceLayout, std::hash<MonoClass*>, std::equal_to<MonoClass*>,
        stl_allocator<std::pair<MonoClass* const, MonoReferenceLayout>, kMemGarbageCollectorId> > layouts;
};

namespace
{
bool IsValueTypeWithFields(MonoType* type, MonoClass** valueClass)
{
    const int code = mono_type_get_type(type);
    if (code != MONO_TYPE_VALUETYPE && code != MONO_TYPE_GENERICINST)
        return false;
    MonoClass* klass = mono_class_from_mono_type(type);
    if (klass == nullptr || !mono_class_is_valuetype(klass) || mono_class_is_enum(klass))
        return false;
    *valueClass = klass;
    return true;
}

bool IsFollowedReference(MonoType* type)
{
    // Strings hold no references; pointers and by-reference types are not script objects.
    const int code = mono_type_get_type(type);
    return code != MONO_TYPE_STRING && code != MONO_TYPE_PTR && code != MONO_TYPE_FNPTR && mono_type_is_reference(type);
}

// The reference slots of a value of the class, counted from the start of the unboxed value plus
// base; value types nest by value, so the recursion ends.
void AddValueTypeReferences(MonoClass* valueClass, int32_t base, GCVector<int32_t>& offsets)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(valueClass, &iterator))
    {
        if ((mono_field_get_flags(field) & kLivenessFieldStatic) != 0)
            continue;
        MonoType* type = mono_field_get_type(field);
        const int32_t offset = base + (int32_t)mono_field_get_offset(field) - kObjectHeaderSize;
        MonoClass* nested = nullptr;
        if (IsFollowedReference(type))
            offsets.push_back(offset);
        else if (IsValueTypeWithFields(type, &nested) && nested != valueClass)
            AddValueTypeReferences(nested, offset, offsets);
    }
}

const MonoReferenceLayout& LayoutOf(MonoLivenessState& state, MonoClass* klass)
{
    auto found = state.layouts.find(klass);
    if (found != state.layouts.end())
        return found->second;
    MonoReferenceLayout& layout = state.layouts[klass];
    layout.isFilter = state.filter != nullptr && mono_class_is_subclass_of(klass, state.filter, false);
    if (mono_class_get_rank(klass) > 0)
    {
        layout.isArray = true;
        MonoClass* element = mono_class_get_element_class(klass);
        MonoType* elementType = mono_class_get_type(element);
        MonoClass* valueClass = nullptr;
        layout.elementSize = mono_array_element_size(klass);
        if (IsFollowedReference(elementType))
            layout.elementIsReference = true;
        else if (IsValueTypeWithFields(elementType, &valueClass))
            AddValueTypeReferences(valueClass, 0, layout.elementOffsets);
        return layout;
    }
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            if ((mono_field_get_flags(field) & kLivenessFieldStatic) != 0)
                continue;
            MonoType* type = mono_field_get_type(field);
            const int32_t offset = (int32_t)mono_field_get_offset(field);
            MonoClass* valueClass = nullptr;
            if (IsFollowedReference(type))
                layout.offsets.push_back(offset);
            else if (IsValueTypeWithFields(type, &valueClass))
                AddValueTypeReferences(valueClass, offset, layout.offsets);
        }
    }
    return layout;
}

void FlushReports(MonoLivenessState& state)
{
    if (state.reports.empty())
        return;
    if (state.callback != nullptr)
        state.callback(state.reports.data(), (int)state.reports.size(), state.userData);
    state.reports.clear();
}

void Report(MonoLivenessState& state, MonoObject* object)
{
    if (state.reportedCount >= state.maximumCount)
        return;
    ++state.reportedCount;
    state.reports.push_back(object);
    if (state.reports.size() >= kReportBatch)
        FlushReports(state);
}

void Visit(MonoLivenessState& state, MonoObject* object)
{
    if (object != nullptr && state.visited.insert(object).second)
        state.pending.push_back(object);
}

MonoObject* ReadReference(const char* address)
{
    MonoObject* object;
    memcpy(&object, address, sizeof(object));
    return object;
}

void VisitValueReferences(MonoLivenessState& state, const char* value, const GCVector<int32_t>& offsets)
{
    for (int32_t offset : offsets)
        Visit(state, ReadReference(value + offset));
}

void FollowFields(MonoLivenessState& state, MonoObject* object, const MonoReferenceLayout& layout)
{
    const char* base = reinterpret_cast<const char*>(object);
    if (!layout.isArray)
    {
        VisitValueReferences(state, base, layout.offsets);
        return;
    }
    if (!layout.elementIsReference && layout.elementOffsets.empty())
        return;
    MonoArray* array = reinterpret_cast<MonoArray*>(object);
    const uintptr_t length = mono_array_length(array);
    for (uintptr_t i = 0; i < length; ++i)
    {
        const char* element = mono_array_addr_with_size(array, layout.elementSize, i);
        if (layout.elementIsReference)
            Visit(state, ReadReference(element));
        else
            VisitValueReferences(state, element, layout.elementOffsets);
    }
}

// Objects of the filter class are reported and not followed.
void Drain(MonoLivenessState& state)
{
    while (!state.pending.empty())
    {
        MonoObject* object = state.pending.back();
        state.pending.pop_back();
        const MonoReferenceLayout& layout = LayoutOf(state, mono_object_get_class(object));
        if (layout.isFilter)
            Report(state, object);
        else
            FollowFields(state, object, layout);
    }
    FlushReports(state);
}

bool ImageReferencesAssembly(MonoImage* image, const char* assemblyName)
{
    const MonoTableInfo* references = mono_image_get_table_info(image, MONO_TABLE_ASSEMBLYREF);
    const int rows = references != nullptr ? mono_table_info_get_rows(references) : 0;
    for (int row = 0; row < rows; ++row)
    {
        const uint32_t name = mono_metadata_decode_row_col(references, row, MONO_ASSEMBLYREF_NAME);
        if (strcmp(mono_metadata_string_heap(image, name), assemblyName) == 0)
            return true;
    }
    return false;
}

// Type definitions that own generic parameters have no static storage of their own (their
// instantiations do), so they are skipped; rows are numbered from 1.
GCVector<bool> GenericTypeDefinitions(MonoImage* image, int typeRows)
{
    GCVector<bool> generic((size_t)typeRows + 1, false);
    const MonoTableInfo* parameters = mono_image_get_table_info(image, MONO_TABLE_GENERICPARAM);
    const int rows = parameters != nullptr ? mono_table_info_get_rows(parameters) : 0;
    for (int row = 0; row < rows; ++row)
    {
        const uint32_t owner = mono_metadata_decode_row_col(parameters, row, MONO_GENERICPARAM_OWNER);
        const uint32_t ownerRow = owner >> MONO_TYPEORMETHOD_BITS;
        if ((owner & MONO_TYPEORMETHOD_MASK) == MONO_TYPEORMETHOD_TYPE && ownerRow <= (uint32_t)typeRows)
            generic[ownerRow] = true;
    }
    return generic;
}

// Whether a type signature of the image's type specifications names no generic parameter;
// only such instantiations have static storage. Element type codes of the metadata.
bool IsClosedTypeSignature(const char*& at, const char* end, int depth)
{
    if (at >= end || depth > 32)
        return false;
    const uint8_t element = (uint8_t)*at++;
    switch (element)
    {
    case 0x13: // a parameter of the class
    case 0x1E: // a parameter of a method
    case 0x1B: // a function pointer
        return false;
    case 0x11: // value type
    case 0x12: // class
        if (at >= end)
            return false;
        mono_metadata_decode_value(at, &at);
        return at <= end;
    case 0x0F: // pointer
    case 0x10: // by reference
    case 0x1D: // one-dimensional array
        return IsClosedTypeSignature(at, end, depth + 1);
    case 0x14: // array with a shape: element, rank, sizes, lower bounds
    {
        if (!IsClosedTypeSignature(at, end, depth + 1) || at >= end)
            return false;
        mono_metadata_decode_value(at, &at);
        for (int part = 0; part < 2; ++part)
        {
            if (at >= end)
                return false;
            const uint32_t count = mono_metadata_decode_value(at, &at);
            for (uint32_t i = 0; i < count; ++i)
            {
                if (at >= end)
                    return false;
                mono_metadata_decode_value(at, &at);
            }
        }
        return at <= end;
    }
    case 0x15: // generic instantiation: class or value type, the definition, the arguments
    {
        if (at + 1 >= end)
            return false;
        ++at;
        mono_metadata_decode_value(at, &at);
        if (at >= end)
            return false;
        const uint32_t count = mono_metadata_decode_value(at, &at);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!IsClosedTypeSignature(at, end, depth + 1))
                return false;
        }
        return true;
    }
    case 0x1F: // optional modifier
    case 0x20: // required modifier
        if (at >= end)
            return false;
        mono_metadata_decode_value(at, &at);
        return IsClosedTypeSignature(at, end, depth + 1);
    default:
        // The primitive types, string, object, typed reference, native integers.
        return (element >= 0x01 && element <= 0x0E) || element == 0x16 || element == 0x18 || element == 0x19 || element == 0x1C;
    }
}

bool IsStaticStorageField(MonoClassField* field)
{
    const uint32_t flags = mono_field_get_flags(field);
    return (flags & kLivenessFieldStatic) != 0 && (flags & (kLivenessFieldLiteral | kLivenessFieldHasRVA)) == 0;
}

void VisitStatics(MonoLivenessState& state, MonoDomain* domain, MonoClass* klass)
{
    // Only classes with static reference slots get their static storage looked at.
    bool any = false;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        MonoClass* valueClass = nullptr;
        MonoType* type = mono_field_get_type(field);
        if (IsStaticStorageField(field) && (IsFollowedReference(type) || IsValueTypeWithFields(type, &valueClass)))
            any = true;
    }
    if (!any)
        return;
    MonoVTable* vtable = mono_class_vtable(domain, klass);
    if (vtable == nullptr)
        return;
    iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Thread and context statics have no offset of their own in the class's storage.
        if (!IsStaticStorageField(field) || mono_field_get_offset(field) == (uint32_t)-1)
            continue;
        MonoType* type = mono_field_get_type(field);
        MonoClass* valueClass = nullptr;
        if (IsFollowedReference(type))
        {
            MonoObject* value = nullptr;
            mono_field_static_get_value(vtable, field, &value);
            Visit(state, value);
        }
        else if (IsValueTypeWithFields(type, &valueClass))
        {
            GCVector<int32_t> offsets;
            AddValueTypeReferences(valueClass, 0, offsets);
            if (offsets.empty())
                continue;
            uint32_t alignment = 0;
            GCVector<char> value((size_t)mono_class_value_size(valueClass, &alignment) + sizeof(void*), 0);
            mono_field_static_get_value(vtable, field, value.data());
            VisitValueReferences(state, value.data(), offsets);
        }
    }
}

// The instantiations of generic classes that the image's code names with concrete arguments.
void VisitInstantiationStatics(MonoLivenessState& state, MonoDomain* domain, MonoImage* image)
{
    const MonoTableInfo* specifications = mono_image_get_table_info(image, MONO_TABLE_TYPESPEC);
    const int rows = specifications != nullptr ? mono_table_info_get_rows(specifications) : 0;
    for (int row = 0; row < rows; ++row)
    {
        const char* blob = mono_metadata_blob_heap(image, mono_metadata_decode_row_col(specifications, row, MONO_TYPESPEC_SIGNATURE));
        const char* at = blob;
        const uint32_t size = mono_metadata_decode_blob_size(blob, &at);
        const char* end = at + size;
        if (size == 0 || (uint8_t)*at != 0x15 || !IsClosedTypeSignature(at, end, 0))
            continue;
        if (MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_SPEC | (uint32_t)(row + 1)))
            VisitStatics(state, domain, klass);
    }
}

void CollectAssembly(void* assembly, void* images)
{
    static_cast<GCVector<MonoImage*>*>(images)->push_back(mono_assembly_get_image(static_cast<MonoAssembly*>(assembly)));
}

struct StaticsWalk
{
    MonoLivenessState* state;
};

void WalkStatics(void* data)
{
    MonoLivenessState& state = *static_cast<StaticsWalk*>(data)->state;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr || state.filter == nullptr)
        return;
    MonoImage* filterImage = mono_class_get_image(state.filter);
    const char* filterAssembly = mono_image_get_name(filterImage);
    GCVector<MonoImage*> images;
    mono_assembly_foreach(&CollectAssembly, &images);
    for (MonoImage* image : images)
    {
        // Assemblies that cannot name the engine's classes hold no engine objects in a field
        // typed for them; the class libraries are among them.
        if (image == nullptr || (image != filterImage && !ImageReferencesAssembly(image, filterAssembly)))
            continue;
        const int typeRows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        const GCVector<bool> generic = GenericTypeDefinitions(image, typeRows);
        for (int row = 1; row <= typeRows; ++row)
        {
            if (generic[(size_t)row])
                continue;
            if (MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | (uint32_t)row))
                VisitStatics(state, domain, klass);
        }
        VisitInstantiationStatics(state, domain, image);
    }
    Drain(state);
}

struct RootWalk
{
    MonoLivenessState* state;
    MonoObject* root;
};

void WalkFromRoot(void* data)
{
    RootWalk& walk = *static_cast<RootWalk*>(data);
    MonoLivenessState& state = *walk.state;
    // The root itself is the engine's already; what its fields reach is the report.
    state.visited.insert(walk.root);
    FollowFields(state, walk.root, LayoutOf(state, mono_object_get_class(walk.root)));
    Drain(state);
}
}

MonoLivenessState* mono_korva_liveness_calculation_begin(MonoClass* filter, int maximumCount, MonoLivenessCallback callback, void* userData)
{
    MonoLivenessState* state = KORVA_NEW(MonoLivenessState, kMemGarbageCollector)();
    state->filter = filter;
    state->maximumCount = maximumCount;
    state->callback = callback;
    state->userData = userData;
    state->reportedCount = 0;
    state->visited.set_empty_key(nullptr);
    state->reports.reserve(kReportBatch);
    return state;
}

void mono_korva_liveness_calculation_from_statics(MonoLivenessState* state)
{
    if (state == nullptr)
        return;
    // The script heap is read in the running state: a collection that another thread starts
    // stops this thread first instead of running alongside the reads.
    StaticsWalk walk { state };
    RunInScriptRunningState(&WalkStatics, &walk);
}

void mono_korva_liveness_calculation_from_root(MonoObject* root, MonoLivenessState* state)
{
    if (state == nullptr || root == nullptr)
        return;
    RootWalk walk { state, root };
    RunInScriptRunningState(&WalkFromRoot, &walk);
}

void mono_korva_liveness_calculation_end(MonoLivenessState* state)
{
    if (state != nullptr)
        KORVA_DELETE(state, kMemGarbageCollector);
}
