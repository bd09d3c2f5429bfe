// The generic binding cache: handler registry, per-class field tables built from type trees,
// binding of generic bindings to a hierarchy and the reads and writes of bound values.
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/memory/inplaceallocator.h"

namespace KorvaEngine
{
namespace Animation
{
namespace
{
// Turns the address of an animated value into something a curve writer can read and write.
// CreateGenericBinding hashes path and attribute text and lets muscles and registered handlers
// claim the attribute; the Bind methods later resolve that record against a Transform into a
// BoundCurve, through a handler, the GameObject or a field table; the Get and Set functions then
// switch on the curve's bind type. Field tables are built from type trees on first use and kept in
// one global cache, which script domain reloads partly empty. A handler must be registered before
// bindings that need it are created or bound.
GenericAnimationBindingCache* gGenericBindingCache = nullptr;

RegisterRuntimeInitializeAndCleanup s_RegisterBindingCache(&InitializeGenericAnimationBindingCache, &CleanupGenericAnimationBindingCache, 0);

// The CRC register before any byte is fed. CollectFields also reads it as "no name hashed yet",
// which keeps a leading dot out of top-level paths.
const uint32_t kEmptyRegister = 0xFFFFFFFFu;

// Values this close to zero count as false, so that interpolated curves switch cleanly.
bool AsBool(float value)
{
    // Both signs count as true: -0.5 and 1 give true, 0.0005 and exactly 0.001f give false. NaN
    // fails both comparisons and so gives false.
    return value > 0.001f || value < -0.001f;
}

bool DerivesFrom(int classID, int baseClassID)
{
    // The equality test makes a class match itself whatever IsDerivedFrom answers for equal IDs.
    return classID == baseClassID || IsDerivedFrom(classID, baseClassID);
}

Korva::Component* FirstComponentOfClass(Korva::GameObject& gameObject, int classID)
{
    return gameObject.QueryComponentImplementation(classID);
}

// The script component a script binding addresses: the binding's script when it names one.
Korva::Component* ScriptComponent(Korva::GameObject& gameObject, int32_t scriptInstanceID)
{
    MonoScript* script = dynamic_instanceID_cast<MonoScript*>(scriptInstanceID);
    return GetComponentWithScript(gameObject, kMonoBehaviourClassID, script);
}

int ScriptInstanceSize(MonoClass* klass)
{
    // With size 0 the range test in CollectFields drops every field, so a null class yields an
    // empty table.
    if (klass == nullptr)
        return 0;
    // Mono's instance size includes the object header, so it compares directly with offsets
    // measured from the instance pointer.
    return InScriptRunningState([&] { return (int)mono_class_instance_size(klass); });
}

int BoundValueType(int32_t bindType)
{
    // Only the two field kinds come through here, since CollectFields stores nothing but float and
    // bool entries.
    return bindType == kBindTypeBool ? kMessageParamBool : kMessageParamFloat;
}

// Walks the tree depth first and passes the CRC register down by value, so siblings share their
// parent's prefix without hashing it again. A child "x" under "m_Offset" is stored under the hash
// of "m_Offset.x", which equals the attribute hash that CreateGenericBinding makes from the same
// text.
void CollectFields(const TypeTree& node, uint32_t hashRegister, const char* instance, int instanceSize, dynamic_array<CachedBinding>& bindings)
{
    if (hashRegister != kEmptyRegister)
        hashRegister = CRCFeed(hashRegister, ".", 1);
    hashRegister = CRCFeed(hashRegister, node.m_Name.data(), node.m_Name.size());

    // -1 stands for "no usable address". Such a node gets no entry, but its name still goes into
    // its children's paths.
    int32_t offset = -1;
    if (instance != nullptr)
    {
        // Only fields inside the script instance itself: a write through the offset lands there.
        const char* field = static_cast<const char*>(node.m_DirectPtr);
        // The lower bound is tested first, so the difference is never negative when compared with
        // the size. With an instance of 64 bytes, a field at +60 is kept and one at +64 is
        // dropped.
        if (field != nullptr && field >= instance && field - instance < instanceSize)
            offset = (int32_t)(field - instance);
    }
    else
        offset = node.m_ByteOffset;

    if (offset != -1 && (node.m_MetaFlag & kMetaDontAnimate) == 0)
    {
        // Other kinds of node are passed over here and may still contribute through their
        // children.
        const uint32_t bindType = GetAnimatableBindType(node);
        if (bindType == kBindTypeFloat || bindType == kBindTypeBool)
            bindings.push_back(CachedBinding{ CRCDone(hashRegister), offset, (int32_t)bindType });
    }
    // The sub-fields of a field that is not animated itself may still be.
    for (const TypeTree& child : node.m_Children)
        CollectFields(child, hashRegister, instance, instanceSize, bindings);
}

// A hit fills out and answers the bound value type; a miss marks out unbound.
int BindFromTable(const CachedComponentBindings& table, const GenericBinding& binding, Object& target, char* base, BoundCurve& out)
{
    // The lookup goes by hash alone, so of two fields with equal hashes the one earlier in the
    // type tree is bound.
    const CachedBinding* entry = FindCachedBinding(table, binding.attribute);
    if (entry == nullptr)
    {
        // Only the bind type changes on a miss; the other members of out keep what the caller had
        // in them.
        out.bindType = kBindTypeUnbound;
        return -1;
    }
    out.targetObject = &target;
    // base must be the address the offsets were measured from: the script instance for script
    // tables, the component itself for native ones. Mixing the two would make later writes land in
    // unrelated memory.
    out.targetPtr = base + entry->offset;
    out.bindType = entry->bindType;
    return BoundValueType(entry->bindType);
}
}

// ---- bindings --------------------------------------------------------------------------------

void CreateTransformBinding(const KorvaStr& path, int attribute, GenericBinding& outputBinding)
{
    // The reset leaves script, customType and isPPtrCurve at 0, so nothing from an earlier use of
    // the record survives.
    outputBinding = GenericBinding();
    outputBinding.path = kinetra::processCRC32(path.c_str());
    // The channel number is stored as it is, not hashed, unlike the attributes of field bindings.
    outputBinding.attribute = (uint32_t)attribute;
    outputBinding.classID = kTransformClassID;
}

bool IsMuscleBinding(const GenericBinding& binding)
{
    // Both tests are needed, because the attribute is a curve number rather than a hash only for
    // this pair of class and kind.
    return binding.classID == kAnimatorClassID && binding.customType == kBindMuscle;
}

KorvaStr IAnimationBinding::SerializedPropertyPathToCurveAttribute(Object&, const char*) const
{
    // An empty string means "not mine": the cache's search then goes on to the next handler.
    return KorvaStr();
}

KorvaStr IAnimationBinding::CurveAttributeToSerializedPath(const BoundCurve&) const
{
    // The default for handlers with no way back to a property path; the cache hands the empty
    // string on to its caller.
    return KorvaStr();
}

void CollectAnimatableFields(const TypeTree& root, const void* instance, int instanceSize, dynamic_array<CachedBinding>& bindings)
{
    // Starting at the children keeps the root's own name out of the hashed paths. Entries are
    // appended, and the sort below covers the whole array, including anything the caller already
    // had in it.
    for (const TypeTree& child : root.m_Children)
        CollectFields(child, kEmptyRegister, static_cast<const char*>(instance), instanceSize, bindings);
    // Equal hashes keep their tree order.
    std::stable_sort(bindings.begin(), bindings.end(), [](const CachedBinding& a, const CachedBinding& b) { return a.attributeHash < b.attributeHash; });
}

// The entries must already be sorted by hash, because the bucket starts are filled in one forward
// pass. They are copied, so the caller's array may go away afterwards.
CachedComponentBindings* CreateComponentBindingTable(int classID, MonoClass* scriptClass, const dynamic_array<CachedBinding>& sortedEntries)
{
    const size_t count = sortedEntries.size();
    // About half an entry per bucket, at most 2048 buckets.
    uint32_t bucketBits = 0;
    // Three entries need at least 6 buckets, so the loop stops at 3 bits, or 8 buckets. No entries
    // give 0 bits and a single bucket; from 513 entries on the limit of 11 bits is reached.
    while (bucketBits < 11 && ((size_t)1 << bucketBits) < 2 * count)
        ++bucketBits;
    const size_t bucketCount = (size_t)1 << bucketBits;
    // Each alignof term is room for the padding the in-place allocator may insert before that
    // array. The extra bucket start closes the last bucket.
    const size_t size = sizeof(CachedComponentBindings) + alignof(CachedBinding) + count * sizeof(CachedBinding) + alignof(uint32_t) +
        (bucketCount + 1) * sizeof(uint32_t);
    void* block = KORVA_MALLOC_ALIGNED(kMemAnimation, size, alignof(CachedComponentBindings));
    kinetra::memory::InPlaceAllocator place(block, size);
    // The header comes first in a block already aligned for it, so its address is the block's, and
    // DestroyComponentBindingTable can free everything through the table pointer.
    CachedComponentBindings* table = place.Construct<CachedComponentBindings>();
    table->scriptClass = scriptClass;
    table->classID = classID;
    table->count = count;
    table->bindings = static_cast<CachedBinding*>(place.Allocate(count * sizeof(CachedBinding), alignof(CachedBinding)));
    if (count > 0)
        memcpy(table->bindings, sortedEntries.data(), count * sizeof(CachedBinding));
    // Eight buckets give a shift of 29, a single bucket a shift of 32. The shift by 32 is defined
    // only on a 64-bit value, hence the widening wherever it is applied.
    table->bucketShift = 32 - bucketBits;
    table->bucketStarts = static_cast<uint32_t*>(place.Allocate((bucketCount + 1) * sizeof(uint32_t), alignof(uint32_t)));
    uint32_t entry = 0;
    // Each start is the first entry whose bucket is not below this one, so an empty bucket gets
    // the same start as its successor. With 8 buckets and hashes 0x10000000, 0x30000000 and
    // 0xF0000000, in buckets 0, 1 and 7, the starts are 0, 1, then 2 for buckets 2 to 7, and 3 at
    // the end.
    for (size_t bucket = 0; bucket <= bucketCount; ++bucket)
    {
        while (entry < count && ((uint64_t)table->bindings[entry].attributeHash >> table->bucketShift) < bucket)
            ++entry;
        table->bucketStarts[bucket] = entry;
    }
    return table;
}

void DestroyComponentBindingTable(CachedComponentBindings* table)
{
    if (table != nullptr)
        KORVA_FREE(kMemAnimation, table);
}

// ---- the cache -------------------------------------------------------------------------------

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_CustomBindings(MemLabelId(kMemAnimationId))
    , m_CustomBindingHandlers(MemLabelId(kMemAnimationId))
    , m_ClassBindings(MemLabelId(kMemAnimationId))
    , m_ScriptBindings(MemLabelId(kMemAnimationId))
    , m_IsActiveHash(kinetra::processCRC32("m_IsActive"))
{
    // Lookups index this array directly by kind, so all slots must exist from the start, with null
    // for "no handler".
    m_CustomBindingHandlers.resize_initialized(kCustomBindingSlotCount, nullptr);
    // Null means "not built yet"; BindGenericComponent fills a slot the first time its class is
    // bound.
    m_ClassBindings.resize_initialized(kClassTableCount, nullptr);
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    // Only the tables are freed here. Handlers belong to whoever made them.
    Clear(m_ClassBindings);
    Clear(m_ScriptBindings);
}

void GenericAnimationBindingCache::Clear(dynamic_array<CachedComponentBindings*>& tables)
{
    for (CachedComponentBindings* table : tables)
        DestroyComponentBindingTable(table);
    // The array ends with no elements at all. That suits the script tables, which are searched,
    // but the class tables are indexed by class ID and would need their slots back before another
    // bind.
    tables.clear_dealloc();
}

void GenericAnimationBindingCache::DidReloadDomain()
{
    // The callback is static, so it has to find the cache itself. Script tables are keyed by
    // MonoClass pointer, which must not be matched against classes of a new domain; native tables
    // stay valid and are kept.
    if (gGenericBindingCache != nullptr)
        Clear(gGenericBindingCache->m_ScriptBindings);
}

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* handler)
{
    // Valid kinds are 0 to 24. The check protects the direct indexing below and in the lookups
    // that walk the records.
    if (customType < 0 || customType >= kCustomBindingSlotCount)
    {
        ErrorString("Custom animation binding number out of range");
        return;
    }
    // One kind may be recorded for several classes. The slot holds one handler per kind, so a
    // later registration replaces the handler for all earlier records of that kind too.
    m_CustomBindings.push_back(CustomBinding{ classID, customType });
    m_CustomBindingHandlers[customType] = handler;
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int customType)
{
    // Unlike registration, an out-of-range kind is ignored silently here.
    if (customType < 0 || customType >= kCustomBindingSlotCount)
        return;
    // The slot and all records of the kind go together. Registering the kind again puts it at the
    // end of the order in which handlers are asked.
    m_CustomBindingHandlers[customType] = nullptr;
    m_CustomBindings.erase(std::remove_if(m_CustomBindings.begin(), m_CustomBindings.end(),
                               [customType](const CustomBinding& record) { return record.customType == customType; }),
        m_CustomBindings.end());
}

void GenericAnimationBindingCache::UnregisterIfInstalled(int customType, const IAnimationBinding* handler)
{
    // Comparing the handler keeps a late clean-up from removing another one that has since taken
    // over the same kind.
    if (gGenericBindingCache != nullptr && gGenericBindingCache->GetIAnimationBinding(customType) == handler)
        gGenericBindingCache->UnregisterIAnimationBinding(customType);
}

IAnimationBinding* GenericAnimationBindingCache::GetIAnimationBinding(int customType) const
{
    // Accepting any integer lets GetIAnimationBindingForClass pass on the -1 of a failed class
    // lookup and get null.
    return customType >= 0 && customType < kCustomBindingSlotCount ? m_CustomBindingHandlers[customType] : nullptr;
}

int GenericAnimationBindingCache::GetCustomBindingTypeForClass(int classID) const
{
    // The class must match exactly here, while CreateGenericBinding and the path conversion also
    // accept derived classes.
    for (const CustomBinding& record : m_CustomBindings)
        if (record.classID == classID && m_CustomBindingHandlers[record.customType] != nullptr)
            return record.customType;
    return -1;
}

IAnimationBinding* GenericAnimationBindingCache::GetIAnimationBindingForClass(int classID) const
{
    return GetIAnimationBinding(GetCustomBindingTypeForClass(classID));
}

void GenericAnimationBindingCache::CreateGenericBinding(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute,
    bool isPPtrCurve, GenericBinding& outputBinding) const
{
    // All fields of the output are written, so the record need not be cleared beforehand.
    outputBinding.path = kinetra::processCRC32(path.c_str());
    outputBinding.attribute = kinetra::processCRC32(attribute.c_str());
    outputBinding.classID = (uint16_t)classID;
    // Stays 0 when neither a muscle nor a handler claims the attribute. BindGeneric then looks the
    // hash up in the field tables, or BindPPtrGeneric refuses it.
    outputBinding.customType = 0;
    outputBinding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    MonoScript* scriptObject = script;
    outputBinding.script = scriptObject != nullptr ? scriptObject->GetInstanceID() : 0;

    // Muscles are tried before any handler, so a handler registered for the Animator class never
    // sees a float attribute that names a muscle.
    if (!isPPtrCurve && classID == kAnimatorClassID)
    {
        const int32_t muscle = kinetra::animation::FindMuscleIndex(outputBinding.attribute);
        if (muscle != -1)
        {
            // The hash gives way to the muscle's curve number, so from here on the attribute makes
            // sense only together with the kind.
            outputBinding.attribute = (uint32_t)muscle;
            outputBinding.customType = kBindMuscle;
            return;
        }
    }
    // Registration order decides between handlers of one class.
    for (const CustomBinding& record : m_CustomBindings)
    {
        const IAnimationBinding* handler = m_CustomBindingHandlers[record.customType];
        if (handler == nullptr || !DerivesFrom(classID, record.classID))
            continue;
        // The handler receives the record with its hashed attribute already in place and can leave
        // or replace it. The kind is set only after it accepts.
        if (handler->GenerateBinding(attribute, isPPtrCurve, outputBinding))
        {
            outputBinding.customType = (uint8_t)record.customType;
            return;
        }
    }
}

int GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    // The order of these tests matters: GameObject and Animator bindings are settled before the
    // kind is looked at, and a script binding with a custom kind goes to its handler rather than
    // to the script's field table.
    if (binding.classID == kGameObjectClassID)
    {
        // The animated root's own activity is the Animator's owner's: never bound.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return -1;
        // Activity has no field address: reads and writes go through the GameObject's own methods,
        // using targetObject.
        out.targetPtr = nullptr;
        out.bindType = kBindTypeGameObjectActive;
        out.targetObject = bound.GetGameObjectPtr();
        return kMessageParamBool;
    }
    // The Animator takes its own values.
    if (binding.classID == kAnimatorClassID)
        return kMessageParamFloat;
    if (binding.customType != 0)
        return BindCustom(binding, bound, out);
    if (binding.classID == kMonoBehaviourClassID)
        return BindScript(binding, bound, out);
    return BindGenericComponent(binding, bound, out);
}

int GenericAnimationBindingCache::BindPPtrGeneric(const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    // Field tables hold only floats and bools, so an object reference can be bound only through a
    // handler.
    return binding.customType != 0 ? BindCustom(binding, bound, out) : -1;
}

int GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& bound, BoundCurve& out) const
{
    // The kind comes from clip data: anything outside the slots names no handler.
    if (binding.customType >= kCustomBindingSlotCount)
        return -1;
    Korva::GameObject* gameObject = bound.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    // Scripts share one class ID, so the script reference is needed to pick the right component.
    Korva::Component* component = binding.classID == kMonoBehaviourClassID ? ScriptComponent(*gameObject, binding.script)
                                                                           : FirstComponentOfClass(*gameObject, binding.classID);
    // The slot can be empty even for a valid kind, for example after the handler was unregistered.
    const IAnimationBinding* handler = m_CustomBindingHandlers[binding.customType];
    if (handler == nullptr || component == nullptr)
        return -1;
    // The handler fills a local curve, so a refused bind leaves the caller's out exactly as it
    // was.
    BoundCurve curve;
    curve.targetPtr = nullptr;
    curve.bindType = binding.customType;
    curve.customBinding = handler;
    // Kind, handler and target are set before the call, so BindValue needs to add only what it
    // wants to keep, such as its handler word.
    curve.targetObject = component;
    const int result = handler->BindValue(*component, binding, curve);
    if (result == -1)
        return -1;
    out = curve;
    return result;
}

int GenericAnimationBindingCache::BindScript(const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    Korva::GameObject* gameObject = bound.GetGameObjectPtr();
    MonoBehaviour* behaviour = gameObject != nullptr ? static_cast<MonoBehaviour*>(ScriptComponent(*gameObject, binding.script)) : nullptr;
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    // Covers a missing GameObject, a missing component and a behaviour without a live script
    // object. Unlike the early exits of BindCustom, this one also marks out as unbound.
    if (instance == nullptr)
    {
        out.bindType = kBindTypeUnbound;
        return -1;
    }
    // Tables are keyed by the instance's class, so behaviours of one class share a table.
    MonoClass* scriptClass = behaviour->GetClass();
    const CachedComponentBindings* table = nullptr;
    for (const CachedComponentBindings* candidate : m_ScriptBindings)
        if (candidate->scriptClass == scriptClass)
        {
            table = candidate;
            break;
        }
    if (table == nullptr)
    {
        // The first instance bound serves as the sample for its class. The table stores offsets
        // rather than addresses, so it also serves later instances.
        CachedComponentBindings* built = GenerateComponentBinding(binding.classID, instance, scriptClass, *behaviour);
        m_ScriptBindings.push_back(built);
        table = built;
    }
    // The target is the behaviour, while the address is measured from its script instance, as the
    // offsets were.
    return BindFromTable(*table, binding, *behaviour, reinterpret_cast<char*>(instance), out);
}

int GenericAnimationBindingCache::BindGenericComponent(const GenericBinding& binding, Transform& bound, BoundCurve& out)
{
    // The class ID comes from clip data: past the class tables there is nothing to bind.
    if (binding.classID >= kClassTableCount)
        return -1;
    // The component is needed before the table, since the first bind of a class builds the table
    // from a real object.
    Korva::GameObject* gameObject = bound.GetGameObjectPtr();
    Korva::Component* component = gameObject != nullptr ? FirstComponentOfClass(*gameObject, binding.classID) : nullptr;
    if (component == nullptr)
        return -1;
    // A reference to the slot, so the table built below is stored in the cache and found by the
    // next bind.
    CachedComponentBindings*& table = m_ClassBindings[binding.classID];
    if (table == nullptr)
        table = GenerateComponentBinding(binding.classID, nullptr, nullptr, *component);
    return BindFromTable(*table, binding, *component, reinterpret_cast<char*>(component), out);
}

CachedComponentBindings* GenericAnimationBindingCache::GenerateComponentBinding(int classID, MonoObject* scriptInstance, MonoClass* scriptClass,
    Object& component)
{
    TypeTree tree;
    // The tree and the entry array are temporary; only the packed copy made at the end outlives
    // this call.
    GenerateTypeTree(component, &tree, 0);
    dynamic_array<CachedBinding> entries { MemLabelId(kMemTempAllocId) };
    // A null instance selects the nodes' byte offsets, in which case the size is not used.
    CollectAnimatableFields(tree, scriptInstance, scriptInstance != nullptr ? ScriptInstanceSize(scriptClass) : 0, entries);
    return CreateComponentBindingTable(classID, scriptClass, entries);
}

// ---- path conversions ------------------------------------------------------------------------

namespace
{
Transform* FindBindingTransform(Korva::GameObject& root, const EditorCurveBinding& binding)
{
    Transform* rootTransform = static_cast<Transform*>(root.QueryComponentImplementation(kTransformClassID));
    if (rootTransform == nullptr)
        return nullptr;
    // An empty path means the root itself, so no search is made.
    return binding.path.empty() ? rootTransform : FindRelativeTransformWithPath(rootTransform, binding.path.c_str());
}
}

KorvaStr GenericAnimationBindingCache::SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const
{
    // Handlers are asked in registration order, and the first non-empty answer wins.
    for (const CustomBinding& record : m_CustomBindings)
    {
        const IAnimationBinding* handler = m_CustomBindingHandlers[record.customType];
        if (handler == nullptr || !DerivesFrom(target.GetClassID(), record.classID))
            continue;
        KorvaStr attribute = handler->SerializedPropertyPathToCurveAttribute(target, propertyPath);
        if (!attribute.empty())
            return attribute;
    }
    return KorvaStr();
}

KorvaStr GenericAnimationBindingCache::CurveAttributeToSerializedPath(Korva::GameObject& root, const EditorCurveBinding& binding) const
{
    Transform* transform = FindBindingTransform(root, binding);
    if (transform == nullptr)
        return KorvaStr();
    GenericBinding generic;
    // The text takes the same route as a real curve: it becomes a GenericBinding, is bound to the
    // found Transform, and the handler then translates the resulting curve.
    CreateGenericBinding(binding.path, binding.classID, PPtr<MonoScript>(binding.script), binding.attribute, binding.isPPtrCurve, generic);
    // Kind 0 means no handler claimed the attribute, so there is none to ask for the path.
    if (generic.customType == 0)
        return KorvaStr();
    BoundCurve curve;
    // The second test covers a handler whose BindValue succeeds but clears customBinding.
    if (BindCustom(generic, *transform, curve) == -1 || curve.customBinding == nullptr)
        return KorvaStr();
    return curve.customBinding->CurveAttributeToSerializedPath(curve);
}

Object* FindAnimatedObject(Korva::GameObject& root, const EditorCurveBinding& binding)
{
    Transform* transform = FindBindingTransform(root, binding);
    Korva::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return nullptr;
    if (binding.classID == kMonoBehaviourClassID)
        return GetComponentWithScript(*gameObject, kMonoBehaviourClassID, binding.script);
    // The GameObject is not one of its own components, so it has to be returned before the
    // component lookup.
    if (binding.classID == kGameObjectClassID)
        return gameObject;
    return FirstComponentOfClass(*gameObject, binding.classID);
}

// ---- lifetime --------------------------------------------------------------------------------

void InitializeGenericAnimationBindingCache()
{
    // First use may already have made the cache before the ordered initializer runs. A second one
    // would leak the first and register the reload callback twice.
    if (gGenericBindingCache != nullptr)
        return;
    gGenericBindingCache = KORVA_NEW(GenericAnimationBindingCache, kMemAnimation)();
    assign_allocation_root(gGenericBindingCache, kMemAnimation, "Animation", "AnimationBindingCache");
    GlobalCallbacks::Get().didReloadDomain.Register(&GenericAnimationBindingCache::DidReloadDomain);
}

void CleanupGenericAnimationBindingCache()
{
    if (gGenericBindingCache == nullptr)
        return;
    KORVA_DELETE(gGenericBindingCache, kMemAnimation);
    GlobalCallbacks::Get().didReloadDomain.Unregister(&GenericAnimationBindingCache::DidReloadDomain);
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    // Callers need no null check, as the cache is made here when it does not exist yet.
    if (gGenericBindingCache == nullptr)
        InitializeGenericAnimationBindingCache();
    return *gGenericBindingCache;
}

// ---- values ----------------------------------------------------------------------------------

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    // Float and bool dereference targetPtr, so the bound object must still be alive. An unbound
    // curve falls to the default case and, with no handler, reads as 0.
    switch (bound.bindType)
    {
    case kBindTypeFloat:
        return *static_cast<const float*>(bound.targetPtr);
    case kBindTypeBool:
        // Any non-zero byte reads as 1, so a bool field always gives exactly 0 or 1.
        return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
    case kBindTypeGameObjectActive:
        return static_cast<const Korva::GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default:
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

void SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    // An unbound curve with no handler makes this a no-op. Field kinds write straight into the
    // object, while activity and handler kinds go through a method.
    switch (bound.bindType)
    {
    case kBindTypeFloat:
        *static_cast<float*>(bound.targetPtr) = value;
        break;
    case kBindTypeBool:
        *static_cast<uint8_t*>(bound.targetPtr) = AsBool(value) ? 1 : 0;
        break;
    case kBindTypeGameObjectActive:
        // The same threshold as for bool fields applies, so a curve easing from 1 to 0 deactivates
        // the object only once it is within 0.001 of 0.
        static_cast<Korva::GameObject*>(bound.targetObject)->SetSelfActive(AsBool(value));
        break;
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound, value);
        break;
    }
}

int GetBoundCurveIntValue(const BoundCurve& bound)
{
    // Integer values exist only for handlers. Other curves read as 0 and ignore writes.
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : 0;
}

void SetBoundCurveIntValue(const BoundCurve& bound, int value)
{
    if (bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound, value);
}

bool ShouldAwakeGeneric(const BoundCurve& bound)
{
    // Activity and handler kinds answer false, because their writes already went through the
    // target's or the handler's own code.
    return bound.bindType == kBindTypeFloat || bound.bindType == kBindTypeBool;
}

void BoundCurveValueAwakeGeneric(Object& target)
{
    target.AwakeFromLoad(kAwakeDefault);
}
}
}
