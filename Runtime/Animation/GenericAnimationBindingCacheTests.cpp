// The generic binding cache against real engine classes: attribute hashes of the class tables
// (checked against zlib's CRC-32), binding by class, custom kind and game object, the values read
// and written through bound curves, and the handler registry's order and replacement rules.
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/GenericBindingTestUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Tests/Framework/TestLogCapture.h"

using namespace KorvaEngine::Animation;

namespace
{
Object* const kUntouchedTarget = reinterpret_cast<Object*>(uintptr_t(0x5EED));
// Must differ from 0, the mark of an unbound curve, and from the kinds 20 to 24 that handlers
// write; otherwise a refused bind and a written curve would look alike.
const int32_t kUntouchedBindType = 99;

// Prefills the two members that the refusal checks compare. The other members keep what the
// constructor gives them, so a test using this curve says nothing about stray writes to those.
BoundCurve UntouchedCurve()
{
    BoundCurve curve;
    curve.bindType = kUntouchedBindType;
    curve.targetObject = kUntouchedTarget;
    return curve;
}

// root → "Arm" (a Light and a script component) → "Hand" (nothing but its Transform); never
// activated, so the lights need no managers.
class GenericBindingCacheTest : public GameObjectFixture
{
protected:
    // Pass the parent's transform, or null for a top node. The parent has to exist already, so a
    // hierarchy is built from the top down.
    Transform* MakeNode(const char* name, Transform* parent)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = static_cast<Transform*>(AddNew(*gameObject, kTransformClassID));
        transform->Reset();
        if (parent != nullptr)
            transform->SetParent(parent, 0);
        return transform;
    }
    // May be called more than once for the same transform; each call appends another light, which
    // is how the duplicate-component test gets its second one.
    Light* AddLight(Transform& transform)
    {
        Light* light = Make<Light>(kLightClassID);
        light->Reset();
        transform.GetGameObjectPtr()->AddComponentInternal(light);
        return light;
    }

    // The base fixture goes first because the nodes are made through it. The light is added before
    // the script, and tests that ask for the first matching component on "Arm" depend on that
    // order.
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        m_Root = MakeNode("Root", nullptr);
        m_Arm = MakeNode("Arm", m_Root);
        m_Hand = MakeNode("Hand", m_Arm);
        m_Light = AddLight(*m_Arm);
        // 0.5 is exact in binary, so tests can compare the value read through a curve with
        // EXPECT_EQ. It also differs from the 7.0 given to the second light later.
        m_Light->SetIntensity(0.5f);
        m_Script = static_cast<MonoBehaviour*>(AddNew(*m_Arm->GetGameObjectPtr(), kMonoBehaviourClassID));
    }

    // Plain pointers to what SetUp made; this class deletes none of them.
    Transform* m_Root = nullptr;
    Transform* m_Arm = nullptr;
    Transform* m_Hand = nullptr;
    Light* m_Light = nullptr;
    MonoBehaviour* m_Script = nullptr;
};

// Builds a small type tree by hand, collects its animatable fields, then looks each one up by a
// hash computed with zlib, so the engine's own CRC code is not checked against itself.
TEST(GenericBindingHashes, AttributeHashesAreTheCrcOfTheDottedFieldPath)
{
    // The literal pins the reference helper first, then the cache's stored hash. If both drifted
    // together, comparing just the two with each other would not show it.
    EXPECT_EQ(ZlibCrc("m_IsActive"), 0x7C5A22F6u);
    EXPECT_EQ(GetGenericAnimationBindingCache().GetIsActiveHash(), 0x7C5A22F6u);

    // A tree as a type tree generator leaves it: offsets on the nodes, flags per node.
    TypeTree root("Base", "Probe", -1);
    // Returns a reference to the node inside the parent's child list. Callers below finish with
    // that reference before adding the next sibling, so nothing depends on it surviving another
    // emplace_back. The size argument is 4 for bool and UInt8 nodes as well; the expected offsets
    // come from m_ByteOffset.
    auto add = [](TypeTree& parent, const char* name, const char* type, int32_t offset, int32_t flags) -> TypeTree& {
        parent.m_Children.emplace_back(name, type, 4);
        TypeTree& node = parent.m_Children.back();
        node.m_ByteOffset = offset;
        node.m_MetaFlag = flags;
        return node;
    };
    add(root, "m_Speed", "float", 8, 0);
    // Offsets count from the start of the object, not from the parent node: "g" is stored as 16
    // under a parent at 12 and must come out as 16, not 28.
    TypeTree& color = add(root, "m_Color", "ColorRGBA", 12, 0);
    add(color, "r", "float", 12, 0);
    add(color, "g", "float", 16, 0);
    // A not-animatable field is skipped; what lies under it is still considered.
    TypeTree& hidden = add(root, "m_Hidden", "float", 20, kMetaDontAnimate);
    // Expected under "m_Hidden.inner": the skipped parent still contributes its name to the path,
    // and the hash of "inner" alone must find nothing.
    add(hidden, "inner", "float", 24, 0);
    add(root, "m_Toggle", "bool", 28, 0);
    // These two differ in the meta flag. A UInt8 marked as boolean becomes a bool binding, while
    // an unmarked one is dropped, as is the int after them.
    add(root, "m_Flag", "UInt8", 29, kMetaTreatIntegerValueAsBoolean);
    add(root, "m_Byte", "UInt8", 30, 0);
    add(root, "m_Count", "int", 32, 0);
    // A float by type, but with offset -1 it has no place in the object to read or write, so it
    // must not be collected.
    add(root, "m_Detached", "float", -1, 0);
    dynamic_array<CachedBinding> bindings { MemLabelId(kMemTempAllocId) };
    CollectAnimatableFields(root, nullptr, 0, bindings);

    const struct
    {
        const char* path;
        int32_t offset;
        int32_t bindType;
    } expected[] = {
        { "m_Speed", 8, kBindTypeFloat },
        { "m_Color.r", 12, kBindTypeFloat },
        { "m_Color.g", 16, kBindTypeFloat },
        { "m_Hidden.inner", 24, kBindTypeFloat },
        { "m_Toggle", 28, kBindTypeBool },
        { "m_Flag", 29, kBindTypeBool },
    };
    // Six of the eleven nodes survive. This is an ASSERT because the lookups below make little
    // sense once the count is wrong.
    ASSERT_EQ(bindings.size(), std::size(expected));
    // Starts at 1 so that i - 1 cannot wrap below zero. The strict comparison also proves that no
    // two of these paths share a hash.
    for (size_t i = 1; i < bindings.size(); ++i)
        EXPECT_LT(bindings[i - 1].attributeHash, bindings[i].attributeHash) << "sorted by hash";
    // The entries are passed in hash order, as collected. The table is a separate allocation that
    // the test releases itself through DestroyComponentBindingTable.
    CachedComponentBindings& table = *CreateComponentBindingTable(0, nullptr, bindings);
    for (const auto& row : expected)
    {
        const CachedBinding* entry = FindCachedBinding(table, ZlibCrc(row.path));
        ASSERT_NE(entry, nullptr) << row.path;
        EXPECT_EQ(entry->offset, row.offset) << row.path;
        EXPECT_EQ(entry->bindType, row.bindType) << row.path;
    }
    // One name for each way of being left out: flagged field, unmarked UInt8, int, missing offset,
    // partial path, and a group node that is not itself a value.
    for (const char* absent : { "m_Hidden", "m_Byte", "m_Count", "m_Detached", "inner", "m_Color" })
        EXPECT_EQ(FindCachedBinding(table, ZlibCrc(absent)), nullptr) << absent;
    DestroyComponentBindingTable(&table);
}

// Fills tables with generated hashes, finds every entry again, and then probes fixed hashes
// against a plain linear scan, which shares no logic with the bucketed lookup.
TEST(GenericBindingHashes, TablesOfAnySizeFindEveryEntryAndNothingElse)
{
    // Hashes at the ends of the range, repeated ones and runs inside one bucket.
    uint32_t state = 125;
    // The generator state lives outside this loop, so each size continues the same repeatable
    // sequence. Size 0 checks that a lookup in an empty table returns null, and sizes 1 and 2 hold
    // just the lowest hash, then both extremes.
    for (size_t size : { 0, 1, 2, 3, 17, 500, 3000 })
    {
        dynamic_array<CachedBinding> entries { MemLabelId(kMemTempAllocId) };
        for (size_t i = 0; i < size; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The order of the tests matters: 0 is also a multiple of 7, so without the first case
            // entries[i - 1] would be read before the start. Entry 7 is entry 6 plus one, giving
            // neighbours; entry 11 repeats entry 10; entry 77 matches both rules and takes the
            // plus-one case.
            const uint32_t hash = i == 0 ? 0u : i == 1 ? 0xFFFFFFFFu : i % 7 == 0 ? entries[i - 1].attributeHash + 1 : i % 11 == 0 ? entries[i - 1].attributeHash : state;
            entries.push_back(CachedBinding { hash, (int32_t)i, kBindTypeFloat });
        }
        // Sorting waits until all entries exist, because the generator refers back to the previous
        // one. A stable sort keeps equal hashes in creation order, so the offset, which holds the
        // creation index, still tells duplicates apart.
        std::stable_sort(entries.begin(), entries.end(), [](const CachedBinding& a, const CachedBinding& b) { return a.attributeHash < b.attributeHash; });
        CachedComponentBindings* table = CreateComponentBindingTable(0, nullptr, entries);
        for (size_t i = 0; i < size; ++i)
        {
            // The result is compared by address, not by hash, so returning a later duplicate
            // fails. The comparison also requires table->bindings to keep the order of the sorted
            // entries.
            const CachedBinding* found = FindCachedBinding(*table, entries[i].attributeHash);
            ASSERT_NE(found, nullptr) << size << " " << i;
            // Of equal hashes, the first in order.
            EXPECT_EQ(found, &table->bindings[std::lower_bound(entries.begin(), entries.end(), entries[i].attributeHash,
                                                  [](const CachedBinding& e, uint32_t h) { return e.attributeHash < h; }) - entries.begin()]);
        }
        // Neighbours of both ends of the range and the two values around its middle, where an
        // error in choosing a bucket would show. Their presence is computed rather than assumed,
        // since a generated hash may happen to equal one.
        for (uint32_t probe : { 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0x12345678u })
        {
            const bool present = std::any_of(entries.begin(), entries.end(), [probe](const CachedBinding& e) { return e.attributeHash == probe; });
            EXPECT_EQ(FindCachedBinding(*table, probe) != nullptr, present) << size << " " << probe;
        }
        DestroyComponentBindingTable(table);
    }
}

// Runs one binding per row and checks both the returned value type and what happened to the curve.
// The two are independent: the Animator row returns a float type and still leaves the curve
// untouched.
TEST_F(GenericBindingCacheTest, BindsByClassCustomKindAndGameObject)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    const uint32_t arm = ZlibCrc("Arm");
    // Two kinds of miss are kept apart. kUntouched means the curve was not written, for example
    // when the object has no such component. kUnboundMark means the component is there but the
    // attribute did not resolve, and bindType became 0.
    enum Outcome
    {
        kUntouched,
        kUnboundMark,
        kBound
    };
    const struct
    {
        const char* name;
        // Index into the nodes array below. BindGeneric receives the transform already resolved,
        // so a row's path hash has to name the same node by hand; path 0 is the CRC of the empty
        // path, which is the root.
        int node;
        GenericBinding binding;
        // The message parameter type of the bound value, or -1 when nothing was bound.
        int result;
        Outcome outcome;
        // Compared just for kBound rows; the others carry 0 as filler.
        int32_t bindType;
    } rows[] = {
        { "active flag of a descendant", 1, MakeGenericBinding(arm, kGameObjectClassID, ZlibCrc("m_IsActive")), kMessageParamBool, kBound, kBindTypeGameObjectActive },
        { "active flag of the root", 0, MakeGenericBinding(0, kGameObjectClassID, ZlibCrc("m_IsActive")), -1, kUntouched, 0 },
        { "another game object field", 1, MakeGenericBinding(arm, kGameObjectClassID, ZlibCrc("m_Layer")), -1, kUntouched, 0 },
        { "an Animator value", 1, MakeGenericBinding(arm, kAnimatorClassID, ZlibCrc("Speed")), kMessageParamFloat, kUntouched, 0 },
        { "a float field", 1, MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_Intensity")), kMessageParamFloat, kBound, kBindTypeFloat },
        { "a nested float field", 1, MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_Shadows.m_Strength")), kMessageParamFloat, kBound, kBindTypeFloat },
        { "a bool field", 1, MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_DrawHalo")), kMessageParamBool, kBound, kBindTypeBool },
        { "an integer shown as a bool", 1, MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_Enabled")), kMessageParamBool, kBound, kBindTypeBool },
        { "a field of the base class", 1, MakeGenericBinding(arm, kBehaviourClassID, ZlibCrc("m_Enabled")), kMessageParamBool, kBound, kBindTypeBool },
        { "a not-animatable field", 1, MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_ActuallyLightmapped")), -1, kUnboundMark, 0 },
        { "an attribute the class lacks", 1, MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_Nothing")), -1, kUnboundMark, 0 },
        { "a component the object lacks", 2, MakeGenericBinding(ZlibCrc("Arm/Hand"), kLightClassID, ZlibCrc("m_Intensity")), -1, kUntouched, 0 },
        { "a script component without instance", 1, MakeGenericBinding(arm, kMonoBehaviourClassID, ZlibCrc("speed")), -1, kUnboundMark, 0 },
        { "custom kind without handler", 1, MakeGenericBinding(arm, kLightClassID, 1, 7), -1, kUntouched, 0 },
        { "custom kind 25", 1, MakeGenericBinding(arm, kLightClassID, 1, 25), -1, kUntouched, 0 },
        { "custom kind 255", 1, MakeGenericBinding(arm, kLightClassID, 1, 255), -1, kUntouched, 0 },
        { "class ID 235", 1, MakeGenericBinding(arm, 235, ZlibCrc("m_Intensity")), -1, kUntouched, 0 },
        { "class ID 65535", 1, MakeGenericBinding(arm, 65535, ZlibCrc("m_Intensity")), -1, kUntouched, 0 },
    };
    // The order must match the node index in the rows: 0 root, 1 "Arm", 2 "Hand".
    Transform* nodes[] = { m_Root, m_Arm, m_Hand };
    for (const auto& row : rows)
    {
        // A fresh curve for each row, so that a write made for one row cannot hide a missing write
        // in the next.
        BoundCurve curve = UntouchedCurve();
        EXPECT_EQ(cache.BindGeneric(row.binding, *nodes[row.node], curve), row.result) << row.name;
        switch (row.outcome)
        {
        case kUntouched:
            EXPECT_EQ(curve.bindType, kUntouchedBindType) << row.name;
            EXPECT_EQ(curve.targetObject, kUntouchedTarget) << row.name;
            break;
        case kUnboundMark:
            // The target is deliberately not checked here: an unbound mark promises a bindType of
            // 0 and nothing about the other members.
            EXPECT_EQ(curve.bindType, 0) << row.name;
            break;
        case kBound:
            EXPECT_EQ(curve.bindType, row.bindType) << row.name;
            EXPECT_NE(curve.targetObject, kUntouchedTarget) << row.name;
            // Apart from the active flag, whose target is the game object, each bound row must
            // reach the light. That includes the row asking for the Behaviour class, which is
            // matched through the light's base class.
            EXPECT_FALSE(row.bindType != kBindTypeGameObjectActive && curve.targetObject != m_Light) << row.name;
            break;
        }
    }
}

// Follows a renderer binding through both routes: a material property goes through a handler
// chosen by customType, while the enabled flag has customType 0 and goes through the class table.
TEST_F(GenericBindingCacheTest, RenderersBindThroughTheirHandlersAndTheirClassTable)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    Korva::Component* renderer = Make<Korva::Component>(kMeshRendererClassID);
    renderer->Reset();
    m_Hand->GetGameObjectPtr()->AddComponentInternal(renderer);
    Korva::Component* skinned = Make<Korva::Component>(kSkinnedMeshRendererClassID);
    skinned->Reset();
    m_Root->GetGameObjectPtr()->AddComponentInternal(skinned);

    GenericBinding color;
    // The cache picks the kind from the class and the attribute text. The kind is asserted,
    // because with any other value the bind below would take a different route.
    cache.CreateGenericBinding("Arm/Hand", kMeshRendererClassID, PPtr<MonoScript>(), "material._Color.r", false, color);
    ASSERT_EQ(color.customType, 22);
    BoundCurve curve = UntouchedCurve();
    EXPECT_EQ(cache.BindGeneric(color, *m_Hand, curve), kMessageParamFloat);
    EXPECT_EQ(curve.bindType, 22);
    EXPECT_EQ(curve.targetObject, renderer);
    EXPECT_EQ(curve.customBinding, cache.GetIAnimationBinding(22));
    EXPECT_FALSE(ShouldAwakeGeneric(curve));
    // Set and get both go through the handler stored in the curve, so a matching value shows that
    // the pair agrees.
    SetBoundCurveFloatValue(curve, 0.5f);
    EXPECT_EQ(GetBoundCurveFloatValue(curve), 0.5f);

    // The renderer's own enabled flag comes from the Renderer table.
    BoundCurve enabled = UntouchedCurve();
    // The binding names the Renderer base class while the object holds a mesh renderer, so the
    // component search has to accept derived classes.
    EXPECT_EQ(cache.BindGeneric(MakeGenericBinding(ZlibCrc("Arm/Hand"), kRendererClassID, ZlibCrc("m_Enabled")), *m_Hand, enabled), kMessageParamBool);
    EXPECT_EQ(enabled.bindType, kBindTypeBool);
    EXPECT_EQ(enabled.targetObject, renderer);

    // A skinned renderer without a mesh has no blend shape: its handler refuses, the curve stays.
    GenericBinding shape;
    cache.CreateGenericBinding("", kSkinnedMeshRendererClassID, PPtr<MonoScript>(), "blendShape.Smile", false, shape);
    ASSERT_EQ(shape.customType, 20);
    BoundCurve refused = UntouchedCurve();
    EXPECT_EQ(cache.BindGeneric(shape, *m_Root, refused), -1);
    EXPECT_EQ(refused.bindType, kUntouchedBindType);
    EXPECT_EQ(refused.targetObject, kUntouchedTarget);
}

// Writes through curves and reads back through the objects' own getters, and the other way round,
// which proves that the bound address is the real field and not a copy.
TEST_F(GenericBindingCacheTest, BoundFieldsReadAndWriteTheObject)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    const uint32_t arm = ZlibCrc("Arm");
    Korva::GameObject& hand = *m_Hand->GetGameObjectPtr();
    // Set explicitly so that the first read has a known value of 1; without it the later change to
    // false would prove nothing.
    hand.SetSelfActive(true);
    BoundCurve active;
    ASSERT_NE(cache.BindGeneric(MakeGenericBinding(ZlibCrc("Arm/Hand"), kGameObjectClassID, 0x7C5A22F6u), *m_Hand, active), -1);
    EXPECT_EQ(active.targetObject, &hand);
    EXPECT_EQ(GetBoundCurveFloatValue(active), 1.0f);
    // Not zero, yet within the 0.001 tolerance, so it must switch the object off. The next read
    // gives exactly 0, not the 0.0005 written.
    SetBoundCurveFloatValue(active, 0.0005f);
    EXPECT_FALSE(hand.IsSelfActive());
    EXPECT_EQ(GetBoundCurveFloatValue(active), 0.0f);

    BoundCurve intensity, red, halo;
    ASSERT_NE(cache.BindGeneric(MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_Intensity")), *m_Arm, intensity), -1);
    ASSERT_NE(cache.BindGeneric(MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_Color.r")), *m_Arm, red), -1);
    ASSERT_NE(cache.BindGeneric(MakeGenericBinding(arm, kLightClassID, ZlibCrc("m_DrawHalo")), *m_Arm, halo), -1);
    EXPECT_EQ(GetBoundCurveFloatValue(intensity), 0.5f);
    // 2.25 and 0.125 are exact in binary, which allows exact comparison with the getters.
    SetBoundCurveFloatValue(intensity, 2.25f);
    SetBoundCurveFloatValue(red, 0.125f);
    EXPECT_EQ(m_Light->GetIntensity(), 2.25f);
    EXPECT_EQ(m_Light->GetColor().r, 0.125f);

    // A boolean is true outside ±0.001; NaN is false.
    const struct
    {
        float value;
        bool stored;
    } rows[] = {
        { 0.0011f, true }, { 0.001f, false }, { 0.0005f, false }, { -0.002f, true }, { -0.001f, false },
        { std::numeric_limits<float>::quiet_NaN(), false }, { 1.0f, true },
    };
    for (const auto& row : rows)
    {
        // Stores the opposite state first, so a write that does nothing is caught. For 0.001 the
        // flag is set to true, and the second write must then clear it.
        SetBoundCurveFloatValue(halo, row.stored ? 0.0f : 1.0f);
        SetBoundCurveFloatValue(halo, row.value);
        EXPECT_EQ(m_Light->GetDrawHalo(), row.stored) << row.value;
        // Looks at the raw byte as well: a true value has to be stored as exactly 1. Writing
        // 0.0011 gives byte 1 and reads back as 1.0.
        EXPECT_EQ(*static_cast<uint8_t*>(halo.targetPtr), row.stored ? 1 : 0) << row.value;
        EXPECT_EQ(GetBoundCurveFloatValue(halo), row.stored ? 1.0f : 0.0f) << row.value;
    }

    // Only writes past the setters ask for a wake-up.
    for (int bindType : { 5, 6, 7, 20, 21, 22, 23, 24 })
    {
        BoundCurve curve;
        curve.bindType = bindType;
        EXPECT_EQ(ShouldAwakeGeneric(curve), bindType == 5 || bindType == 6) << bindType;
    }
}

// The two lights differ in intensity, 0.5 against 7, so the value read back confirms which one was
// bound, in addition to the pointer check.
TEST_F(GenericBindingCacheTest, TheFirstComponentOfTheClassIsBoundAndItsTableBuiltOnce)
{
    Light* second = AddLight(*m_Arm);
    second->SetIntensity(7.0f);
    BoundCurve curve;
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    ASSERT_EQ(cache.BindGeneric(MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Intensity")), *m_Arm, curve), kMessageParamFloat);
    EXPECT_EQ(curve.targetObject, m_Light);
    EXPECT_EQ(GetBoundCurveFloatValue(curve), 0.5f);

    // Object-reference curves are served only by handlers.
    BoundCurve reference = UntouchedCurve();
    // The light exists and the class is right, yet with customType 0 there is no handler to ask,
    // so the call returns -1 and leaves the curve as it was.
    EXPECT_EQ(cache.BindPPtrGeneric(MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Cookie"), 0, true), *m_Arm, reference), -1);
    EXPECT_EQ(reference.bindType, kUntouchedBindType);
}

// A handler that answers for one attribute text and records who was asked.
class RecordingHandler final : public IAnimationBinding
{
public:
    // Several handlers share one log, so its order is the order in which the cache asked them. The
    // log is held by reference and the texts by pointer, so both must outlive the handler.
    RecordingHandler(const char* name, const char* serves, std::vector<std::string>& log) : m_Name(name), m_Serves(serves), m_Log(log) {}
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const KorvaStr& attribute, bool, GenericBinding& binding) const override
    {
        // Logged before the attribute is compared, so that handlers which refuse appear in the
        // list too.
        m_Log.push_back(m_Name);
        if (attribute != m_Serves)
            return false;
        // A value that is no CRC of the text, so the test can tell whether the cache keeps the
        // handler's attribute or overwrites it with the hash.
        binding.attribute = 42;
        return true;
    }
    int BindValue(Object&, const GenericBinding&, BoundCurve& curve) const override
    {
        curve.SetHandlerWord(7);
        return kMessageParamFloat;
    }

private:
    const char* m_Name;
    const char* m_Serves;
    std::vector<std::string>& m_Log;
};

// Uses a cache of its own, so the recording handlers never enter the shared one that other tests
// rely on.
TEST_F(GenericBindingCacheTest, HandlersAreAskedInRegistrationOrderAndReplacedByKind)
{
    // Declared before the handlers, which keep a reference to it, so it is destroyed after them.
    std::vector<std::string> asked;
    RecordingHandler slot("slot", "m_Materials.Array.data[0]", asked), property("property", "material._Color.r", asked),
        replacement("replacement", "material._Color.r", asked);
    GenericAnimationBindingCache cache;
    cache.RegisterIAnimationBinding(kRendererClassID, 21, &slot);
    cache.RegisterIAnimationBinding(kRendererClassID, 22, &property);

    GenericBinding generated;
    // Both handlers are registered for Renderer and are asked for the derived mesh renderer.
    // "slot" refuses, so the search moves on to "property" and takes its kind, 22.
    cache.CreateGenericBinding("Arm/Hand", kMeshRendererClassID, PPtr<MonoScript>(), "material._Color.r", false, generated);
    EXPECT_EQ(asked, (std::vector<std::string> { "slot", "property" }));
    EXPECT_EQ(generated.customType, 22);
    EXPECT_EQ(generated.attribute, 42u);
    EXPECT_EQ(generated.path, ZlibCrc("Arm/Hand"));
    // The binding keeps the class that was asked for, not the base class under which the handler
    // was registered.
    EXPECT_EQ(generated.classID, kMeshRendererClassID);

    // A class that does not derive from the registered one asks nobody.
    asked.clear();
    // The same binding object is reused on purpose: customType must go from 22 back to 0 and
    // attribute from 42 to the plain hash, so leftovers from the previous call would fail.
    cache.CreateGenericBinding("Arm", kLightClassID, PPtr<MonoScript>(), "material._Color.r", false, generated);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(generated.customType, 0);
    EXPECT_EQ(generated.attribute, ZlibCrc("material._Color.r"));

    // Kind 21 again for another class: the handler changes, the first record stays.
    cache.RegisterIAnimationBinding(kSpriteRendererClassID, 21, &replacement);
    EXPECT_EQ(cache.GetIAnimationBinding(21), &replacement);
    EXPECT_EQ(cache.GetCustomBindingTypeForClass(kRendererClassID), 21);
    asked.clear();
    cache.CreateGenericBinding("", kMeshRendererClassID, PPtr<MonoScript>(), "material._Color.r", false, generated);
    EXPECT_EQ(asked, (std::vector<std::string> { "replacement" }));
    EXPECT_EQ(generated.customType, 21);

    // Kinds outside the slots are refused.
    TestLogCapture log;
    cache.RegisterIAnimationBinding(kRendererClassID, 25, &slot);
    EXPECT_EQ(cache.GetIAnimationBinding(25), nullptr);
    EXPECT_EQ(log.Count("Custom animation binding number out of range"), 1);
}

// Checks which kind the shared cache assigns to typical attributes, using its installed handlers
// instead of test doubles.
TEST_F(GenericBindingCacheTest, CreatesMuscleAndHandlerBindingsWithTheInstalledHandlers)
{
    // Kept ahead of the table because one row takes its attribute text from GetMuscleCurveName
    // while the table is being initialised.
    kinetra::animation::InitializeMuscleClipTables();
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    const struct
    {
        const char* name;
        int classID;
        const char* attribute;
        bool pptr;
        int customType;
    } rows[] = {
        { "material slot", kMeshRendererClassID, "m_Materials.Array.data[1]", true, 21 },
        { "material property", kMeshRendererClassID, "material._Color.g", false, 22 },
        { "sprite", kSpriteRendererClassID, "m_Sprite", true, 23 },
        { "script enabled flag", kMonoBehaviourClassID, "m_Enabled", false, 24 },
        { "plain field", kLightClassID, "m_Intensity", false, 0 },
        { "muscle", kAnimatorClassID, kinetra::animation::GetMuscleCurveName(50), false, kBindMuscle },
        { "Animator parameter", kAnimatorClassID, "Speed", false, 0 },
    };
    for (const auto& row : rows)
    {
        GenericBinding generated;
        cache.CreateGenericBinding("Arm", row.classID, PPtr<MonoScript>(), row.attribute, row.pptr, generated);
        EXPECT_EQ(generated.customType, row.customType) << row.name;
        EXPECT_EQ(generated.isPPtrCurve, row.pptr ? 1 : 0) << row.name;
        // Each row passes a null script reference, which must come out as 0.
        EXPECT_EQ(generated.script, 0) << row.name;
        // The meaning of attribute depends on the kind: a muscle stores its index, 50 here, while
        // a plain field stores the CRC of its text. For handler kinds the value is the handler's
        // own affair and is not checked.
        if (row.customType == kBindMuscle)
        {
            EXPECT_EQ(generated.attribute, 50u) << row.name;
        }
        else if (row.customType == 0)
        {
            EXPECT_EQ(generated.attribute, ZlibCrc(row.attribute)) << row.name;
        }
    }
}

// Serves "intensity" on lights and names its stored field.
class IntensityAliasHandler final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve&, int) const override {}
    int GetPPtrValue(const BoundCurve&) const override { return 0; }
    // Accepts the alias by text and leaves the binding's attribute alone; the conversions tested
    // below need just the yes or no.
    bool GenerateBinding(const KorvaStr& attribute, bool, GenericBinding&) const override { return attribute == "intensity"; }
    int BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return kMessageParamFloat; }
    // An empty string means that the path does not belong to this handler.
    KorvaStr SerializedPropertyPathToCurveAttribute(Object&, const char* propertyPath) const override
    {
        return strcmp(propertyPath, "m_Intensity") == 0 ? KorvaStr("intensity") : KorvaStr();
    }
    KorvaStr CurveAttributeToSerializedPath(const BoundCurve&) const override { return KorvaStr("m_Intensity"); }
};

// Converts in both directions through a private cache. An empty result stands for every kind of
// failure, so each check changes one input to show which one caused it.
TEST_F(GenericBindingCacheTest, PathConversionsAskTheHandlersOfTheObjectsClass)
{
    IntensityAliasHandler handler;
    GenericAnimationBindingCache cache;
    cache.RegisterIAnimationBinding(kLightClassID, 21, &handler);
    EXPECT_EQ(cache.SerializedPropertyPathToCurveAttribute(*m_Light, "m_Intensity"), "intensity");
    EXPECT_EQ(cache.SerializedPropertyPathToCurveAttribute(*m_Light, "m_Range"), "");
    // Same path text as the successful call, but the object is a Transform, so the light's handler
    // must not answer for it.
    EXPECT_EQ(cache.SerializedPropertyPathToCurveAttribute(*m_Arm, "m_Intensity"), "");

    Korva::GameObject& root = *m_Root->GetGameObjectPtr();
    EditorCurveBinding binding;
    binding.path = "Arm";
    binding.attribute = "intensity";
    binding.classID = kLightClassID;
    EXPECT_EQ(cache.CurveAttributeToSerializedPath(root, binding), "m_Intensity");
    // The stored field name is not a curve attribute this handler accepts, so the conversion does
    // not simply pass it through.
    binding.attribute = "m_Intensity";
    EXPECT_EQ(cache.CurveAttributeToSerializedPath(root, binding), "");
    // The valid attribute is restored first, so the two failures below come from the path alone:
    // "Arm/Hand" exists without a light, and "Leg" does not exist.
    binding.attribute = "intensity";
    binding.path = "Arm/Hand";
    EXPECT_EQ(cache.CurveAttributeToSerializedPath(root, binding), "");
    binding.path = "Leg";
    EXPECT_EQ(cache.CurveAttributeToSerializedPath(root, binding), "");
}

// Resolves path, then class. For the game object class the node's object itself is the result; for
// other classes it is a component on it.
TEST_F(GenericBindingCacheTest, FindsTheAnimatedObjectOfAnEditorBinding)
{
    Korva::GameObject& root = *m_Root->GetGameObjectPtr();
    EditorCurveBinding binding;
    binding.path = "Arm";
    binding.classID = kLightClassID;
    EXPECT_EQ(FindAnimatedObject(root, binding), m_Light);
    binding.classID = kGameObjectClassID;
    EXPECT_EQ(FindAnimatedObject(root, binding), m_Arm->GetGameObjectPtr());
    // Null covers both misses: a node without the component, then a path that leads to no node.
    binding.path = "Arm/Hand";
    binding.classID = kLightClassID;
    EXPECT_EQ(FindAnimatedObject(root, binding), nullptr);
    binding.path = "Leg";
    EXPECT_EQ(FindAnimatedObject(root, binding), nullptr);
}
}
