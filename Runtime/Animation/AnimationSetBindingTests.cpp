// The binding set of a controller built from real clips (muscle clips made by the clip builder):
// the union's order and slots, constant transform detection, the clips' curve maps and used curve
// counts, the layer masks, parameter map and gravity weight, slots without clips and bad clip
// data, and a controller evaluated over the set against the clips' own curves.
#include "Runtime/Animation/AnimationSetBinding.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/ClipCurvesTestSupport.h"
#include "Runtime/Animation/GenericBindingTestUtility.h"
#include "Runtime/Animation/KinetraClipBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarInstanceTestUtility.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/generic/stringtable.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"
#include "Tests/Framework/TestLogCapture.h"

using namespace KorvaEngine::Animation;

namespace
{
// A quarter turn about y over one second: the second key has y and w both at 0.7071068, the sine
// and cosine of 45 degrees, half the angle. The two keys differ, so a clip built from this curve
// has a rotation that varies, which the tests need wherever they expect a slot ahead of the
// constant ones.
RotationCurve TurningRotation()
{
    RotationCurve curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f)));
    return curve;
}

// Each layer plays its own machine of one single-clip state per slot; a layer may carry a
// skeleton mask.
struct LayerSpec
{
    // Clip slots are numbered through the whole controller, so this count also shifts the clip
    // numbers of the layers that follow.
    uint32_t slots = 1;
    // Left empty, the layer keeps the skeleton mask state that CreateLayerConstant gave it, which
    // LayerMasksPassTransformsOnlyWhereTheSkeletonMaskWeighsTheirPath expects to let every value
    // through.
    std::vector<kinetra::skeleton::SkeletonMaskElement> mask;
};

// Controllers, and the sets that Bind makes, come from m_Allocator and are not given back one by
// one; the test that checks the release itself uses an allocator of its own. Clips are made
// through the base fixture, their source curves are held here.
class AnimationSetBindingTest : public GameObjectFixture
{
protected:
    void TearDown() override
    {
        m_Curves.clear();
        GameObjectFixture::TearDown();
    }

    // Takes the curves by value, so a caller can pass one ClipCurves to several clips. The copy is
    // moved to the heap and held by unique_ptr: its address stays the same while m_Curves grows,
    // and it lives until TearDown, so the reference given to BuildClipFromCurves holds for the
    // whole test.
    AnimationClip* BuildClip(const char* name, ClipCurves curves)
    {
        m_Curves.push_back(std::make_unique<ClipCurves>(std::move(curves)));
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        BuildClipFromCurves(*clip, name, *m_Curves.back());
        return clip;
    }

    // Builds the smallest controller that has the wanted slots: each state has a blend tree for
    // one clip, each layer a machine of its own. The parameters are float values that carry the
    // given IDs; with the default empty list the value constant has a count of zero.
    const kinetra::animation::ControllerConstant* MakeController(const std::vector<LayerSpec>& layers, const std::vector<uint32_t>& parameters = {})
    {
        using namespace kinetra;
        std::vector<statemachine::StateMachineConstant*> machines;
        std::vector<animation::LayerConstant*> layerConstants;
        // Runs on from layer to layer and is not reset, because the clip list handed to Bind is
        // indexed by it. Layers of 2 and 1 slots get clips 0 and 1, then 2.
        uint32_t clipID = 0;
        for (const LayerSpec& spec : layers)
        {
            std::vector<statemachine::StateConstant*> states;
            for (uint32_t s = 0; s < spec.slots; ++s)
            {
                animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(clipID++, m_Allocator);
                // The numbers 100 + s and 200 + s differ between the states of one machine and
                // repeat in the next layer's machine.
                states.push_back(statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 100 + s, 200 + s, 0, false, m_Allocator));
            }
            // machines.size() is read before this layer's machine is pushed below, so layer i
            // refers to machine i. Creating the layer after the push would make each one refer to
            // the machine behind its own.
            animation::LayerConstant* layer = animation::CreateLayerConstant((uint32_t)machines.size(), 0, m_Allocator);
            layer->m_DefaultWeight = 1.0f;
            layer->m_BodyMask = human::FullBodyMask();
            if (!spec.mask.empty())
                layer->m_SkeletonMask = skeleton::CreateSkeletonMask((uint32_t)spec.mask.size(), spec.mask.data(), m_Allocator);
            machines.push_back(statemachine::CreateStateMachineConstant(states.data(), (uint32_t)states.size(), 0, nullptr, 0, 1, m_Allocator));
            layerConstants.push_back(layer);
        }
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, (uint32_t)parameters.size(), m_Allocator);
        for (size_t i = 0; i < parameters.size(); ++i)
            values->m_ValueArray[i].m_ID = parameters[i];
        return animation::CreateControllerConstant((uint32_t)layerConstants.size(), layerConstants.data(), (uint32_t)machines.size(), machines.data(),
            values, CreateValueArray(values, m_Allocator), m_Allocator);
    }

    // Passes the list on as it is, with null entries kept as null references and the length
    // neither padded nor cut, so tests can hand over gaps, short lists and long ones. The
    // reference list ends with this call, while the set is used long after it.
    AnimationSetBindings* Bind(const kinetra::animation::ControllerConstant* controller, const std::vector<AnimationClip*>& clips)
    {
        dynamic_array<PPtr<AnimationClip> > references { MemLabelId(kMemTempAllocId) };
        for (AnimationClip* clip : clips)
            references.push_back(PPtr<AnimationClip>(clip));
        return CreateAnimationSetBindings(controller, references, m_Allocator);
    }

    // The slot number counts within the layer, unlike the position in the clip list: with layers
    // of 2 and 1 slots, list entry 2 is Slot(set, 1, 0). Nothing is checked here, so both numbers
    // must exist in the controller the set was built from.
    static const kinetra::animation::AnimationSetClip& Slot(const AnimationSetBindings& set, uint32_t layer, uint32_t slot)
    {
        return set.animationSet->m_ClipConstant[layer][slot];
    }

    // The clip curve each of the clip's bindings starts at, in its binding order.
    static std::vector<int32_t> CurveStarts(const AnimationClip& clip)
    {
        // Gives the tests an expected curve number that does not depend on the set's maps: each
        // binding starts where the curves of the ones before it end. A position, a rotation and a
        // float start at 0, 3 and 7.
        std::vector<int32_t> starts;
        int32_t curve = 0;
        for (const GenericBinding& binding : clip.GetBindingConstant().genericBindings)
        {
            starts.push_back(curve);
            // The attribute counts only for a Transform. For another class it is a hash or a
            // number with its own meaning and could happen to be 1, 2 or 3, which would add 3 or 4
            // curves for a binding that has one; 0 stands in for it and gives 1.
            curve += GetCurveCountForBindingType(binding.classID == kTransformClassID ? binding.attribute : 0);
        }
        return starts;
    }

    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    std::vector<std::unique_ptr<ClipCurves> > m_Curves;
};

// The result counts over all transform bindings of the set, the varying ones first. To reach the
// matching entry of the value constant, add the float and reference counts to it. It is -1 when
// the set has no such binding.
int32_t TransformIndex(const AnimationSetBindings& set, uint32_t path, uint32_t attribute)
{
    for (uint64_t i = 0; i < set.transformBindingCount; ++i)
        if (set.transformBindings[i].path == path && set.transformBindings[i].attribute == attribute)
            return (int32_t)i;
    return -1;
}

// Each row binds two clips to the two slots of one layer. A transform is constant when every clip
// that animates it holds it at exactly the same value; a clip that does not animate it has no say,
// as the last row shows.
TEST_F(AnimationSetBindingTest, TransformsHeldAtOneValueInEveryClipAreConstant)
{
    const Vector3f value(1.0f, 2.0f, 3.0f);
    // The next float above 3, the smallest difference a component can have. A comparison with any
    // tolerance would take the two clips as equal, and one of them would then play with the
    // other's value.
    const Vector3f nextValue(1.0f, 2.0f, std::nextafter(3.0f, 4.0f));
    const Quaternionf turned(0.0f, 0.7071068f, 0.0f, 0.7071068f);
    const struct
    {
        const char* name;
        ClipCurves a, b;
        bool constant;
        std::vector<float> constantValues;
    } rows[] = {
        { "identical constant positions", ClipCurves().Position("Arm", ConstantVector(value)), ClipCurves().Position("Arm", ConstantVector(value)), true,
            { 1.0f, 2.0f, 3.0f } },
        { "a last-bit difference", ClipCurves().Position("Arm", ConstantVector(value)), ClipCurves().Position("Arm", ConstantVector(nextValue)), false, {} },
        { "a rotation streamed in one clip, constant in the other", ClipCurves().Rotation("Arm", TurningRotation()),
            ClipCurves().Rotation("Arm", ConstantRotation(turned)), false, {} },
        { "a rotation constant in both", ClipCurves().Rotation("Arm", ConstantRotation(turned)), ClipCurves().Rotation("Arm", ConstantRotation(turned)), true,
            { 0.0f, 0.7071068f, 0.0f, 0.7071068f } },
        { "a constant scale in one clip only", ClipCurves().Scale("Arm", ConstantVector(value)),
            ClipCurves().Position("Leg", Line(Vector3f(0, 0, 0), Vector3f(1, 1, 1))), true, { 1.0f, 2.0f, 3.0f } },
    };
    for (const auto& row : rows)
    {
        AnimationClip* a = BuildClip("A", row.a);
        AnimationClip* b = BuildClip("B", row.b);
        AnimationSetBindings* set = Bind(MakeController({ LayerSpec { 2, {} } }), { a, b });
        ASSERT_NE(set, nullptr) << row.name;
        ASSERT_GE(set->transformBindingCount, 1u) << row.name;
        // Varying transforms lead the list, so what is left over is constant. In the last row the
        // set has two transforms, the Leg position that varies and the Arm scale that is held,
        // which leaves 2 - 1 = 1.
        const uint64_t constantCount = set->transformBindingCount - set->nonConstantTransformCount;
        EXPECT_EQ(constantCount, row.constant ? 1u : 0u) << row.name;
        ASSERT_EQ(set->constantValueCount, row.constantValues.size()) << row.name;
        for (size_t i = 0; i < row.constantValues.size(); ++i)
            EXPECT_EQ(set->constantValues[i], row.constantValues[i]) << row.name << " value " << i;
        // With no constant transform there is no array at all, so code that reads constantValues
        // has to go by constantValueCount first.
        if (row.constantValues.empty())
        {
            EXPECT_EQ(set->constantValues, nullptr) << row.name;
        }
    }
}

// One clip with each kind of binding, listed out of order and with constant curves among the
// varying ones, so that the expected order can come only from sorting and splitting the union, not
// from the order of the input.
TEST_F(AnimationSetBindingTest, SlotsFollowTheUnionOrderVaryingBeforeConstant)
{
    ClipCurves curves;
    curves.positions = { { "B", Line(Vector3f(0, 0, 0), Vector3f(1, 1, 1)) }, { "A", ConstantVector(Vector3f(4, 5, 6)) },
        { "C", Line(Vector3f(0, 0, 0), Vector3f(2, 2, 2)) } };
    curves.rotations = { { "A", TurningRotation() }, { "B", ConstantRotation(Quaternionf(0, 0, 0, 1)) } };
    curves.scales = { { "C", Line(Vector3f(1, 1, 1), Vector3f(2, 2, 2)) } };
    // The sprite binding is a reference curve with custom type 23. It is fed by a float curve like
    // the other two, yet must end up in pptrBindings and not among the floats.
    curves.floats = { { MakeGenericBinding(ZlibCrc("A"), kLightClassID, ZlibCrc("m_Intensity")), Line<float>(0, 1) },
        { MakeGenericBinding(ZlibCrc("B"), kGameObjectClassID, ZlibCrc("m_IsActive")), Line<float>(1, 0) },
        { MakeGenericBinding(ZlibCrc("C"), kSpriteRendererClassID, 0, 23, true), Line<float>(0, 1) } };
    AnimationClip* clip = BuildClip("Ordered", curves);
    AnimationSetBindings* set = Bind(MakeController({ LayerSpec { 1, {} } }), { clip });
    ASSERT_NE(set, nullptr);

    // Varying: positions by path hash, then rotations; then the constant ones in the same order.
    std::vector<std::pair<uint32_t, uint32_t> > varying = { { ZlibCrc("B"), 1 }, { ZlibCrc("C"), 1 }, { ZlibCrc("A"), 2 }, { ZlibCrc("C"), 3 } };
    // Only the first two entries are positions, and which of B and C comes first depends on the
    // hashes of their names, so the sort covers just that pair. The rotation and the scale are
    // already in place by attribute.
    std::sort(varying.begin(), varying.begin() + 2, [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::pair<uint32_t, uint32_t> > constant = { { ZlibCrc("A"), 1 }, { ZlibCrc("B"), 2 } };
    ASSERT_EQ(set->nonConstantTransformCount, varying.size());
    ASSERT_EQ(set->transformBindingCount, varying.size() + constant.size());
    for (size_t i = 0; i < varying.size(); ++i)
    {
        EXPECT_EQ(set->transformBindings[i].path, varying[i].first) << i;
        EXPECT_EQ(set->transformBindings[i].attribute, varying[i].second) << i;
    }
    for (size_t i = 0; i < constant.size(); ++i)
    {
        EXPECT_EQ(set->transformBindings[varying.size() + i].path, constant[i].first) << i;
        EXPECT_EQ(set->transformBindings[varying.size() + i].attribute, constant[i].second) << i;
    }
    // Transform order again: the position of A gives 4, 5, 6 and the rotation of B gives 0, 0, 0,
    // 1, so 3 + 4 = 7 floats without padding between them.
    EXPECT_EQ(std::vector<float>(set->constantValues, set->constantValues + set->constantValueCount),
        (std::vector<float> { 4, 5, 6, 0, 0, 0, 1 }));

    // Floats by class ID (the game object's 1 before the light's 108), the sprite reference apart.
    ASSERT_EQ(set->floatBindingCount, 2u);
    EXPECT_EQ(set->floatBindings[0].classID, kGameObjectClassID);
    EXPECT_EQ(set->floatBindings[1].classID, kLightClassID);
    ASSERT_EQ(set->pptrBindingCount, 1u);
    EXPECT_EQ(set->pptrBindings[0].customType, 23);

    // The value constant: floats, references, then transforms by kind.
    const kinetra::ValueArrayConstant& values = *set->animationSet->m_DynamicFullValuesConstant;
    // Two floats, one reference and six transforms, four varying and two constant. The transforms
    // therefore start at entry 3, the offset used in the checks below.
    ASSERT_EQ(values.m_Count, 2u + 1u + 6u);
    EXPECT_EQ(values.m_ValueArray[0].m_ID, ZlibCrc("m_IsActive"));
    EXPECT_EQ(values.m_ValueArray[1].m_Type, (uint32_t)kinetra::kFloatType);
    EXPECT_EQ(values.m_ValueArray[1].m_Index, 1u);
    EXPECT_EQ(values.m_ValueArray[2].m_Type, (uint32_t)kinetra::kIntType);
    EXPECT_EQ(values.m_ValueArray[3].m_ID, varying[0].first);
    EXPECT_EQ(values.m_ValueArray[3].m_Type, (uint32_t)kinetra::kPositionType);
    const uint32_t expectedTypes[] = { kinetra::kPositionType, kinetra::kPositionType, kinetra::kQuaternionType, kinetra::kScaleType,
        kinetra::kPositionType, kinetra::kQuaternionType };
    // An index counts within its own type, not within the whole constant. The position of A is the
    // first constant transform, entry 3 + 4 = 7, and gets index 2 because the two varying
    // positions took 0 and 1; the rotation of B gets 1 after the varying rotation of A.
    const uint32_t expectedIndices[] = { 0, 1, 0, 0, 2, 1 };
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(values.m_ValueArray[3 + i].m_Type, expectedTypes[i]) << i;
        EXPECT_EQ(values.m_ValueArray[3 + i].m_Index, expectedIndices[i]) << i;
    }

    // Every map entry points at the curve its binding starts at; the constant transforms lie
    // behind the used curve count.
    const kinetra::animation::AnimationSetClip& slot = Slot(*set, 0, 0);
    const std::vector<int32_t> starts = CurveStarts(*clip);
    const dynamic_array<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    // The end of the furthest curve that a varying transform reads, collected in the loop as a
    // lower bound for the slot's used curve count.
    int32_t lastVaryingEnd = 0;
    for (size_t j = 0; j < bindings.size(); ++j)
    {
        const GenericBinding& binding = bindings[j];
        if (binding.classID == kTransformClassID)
        {
            const int32_t t = TransformIndex(*set, binding.path, binding.attribute);
            ASSERT_NE(t, -1);
            const kinetra::ValueConstant& value = values.m_ValueArray[3 + t];
            // There is one map per value type, so two steps lead to a curve: the attribute picks
            // the map, then the value's per-type index picks the entry. The index t into the
            // transform list would be wrong here, since it runs across all three types.
            const int16_t* map = binding.attribute == 1 ? slot.m_Bindings.m_PositionIndex
                : binding.attribute == 2               ? slot.m_Bindings.m_QuaternionIndex
                                                       : slot.m_Bindings.m_ScaleIndex;
            EXPECT_EQ(map[value.m_Index], starts[j]) << "transform " << t;
            if ((uint64_t)t < set->nonConstantTransformCount)
                lastVaryingEnd = std::max(lastVaryingEnd, starts[j] + GetCurveCountForBindingType(binding.attribute));
        }
        else if (binding.isPPtrCurve)
        {
            EXPECT_EQ(slot.m_Bindings.m_IntIndex[0], starts[j]);
        }
        else
        {
            // The game object's float is slot 0 and the light's slot 1, as checked above by class
            // ID. This shortcut holds because the clip has just one float of each class.
            EXPECT_EQ(slot.m_Bindings.m_FloatIndex[binding.classID == kGameObjectClassID ? 0 : 1], starts[j]);
        }
    }
    EXPECT_GE(slot.m_CurveCount, lastVaryingEnd);
    // The bindings cover 9 position, 8 rotation, 3 scale and 3 further curves. Seven of them
    // belong to constant transforms, whose values the set already holds, so the used count must
    // stay below the clip's total.
    EXPECT_LT(slot.m_CurveCount, (int32_t)kinetra::animation::GetClipCurveCount(*clip->GetRuntimeAsset()));
    EXPECT_EQ(set->animationSet->m_IntegerRemapStride, 4);
}

// Four floats with three different fates: a value named like a controller parameter feeds that
// parameter, the gravity weight is found by its key, and the muscle takes up a curve in the clip
// but gets no slot in the set.
TEST_F(AnimationSetBindingTest, AnimatorValuesFeedParametersAndGravityMusclesTakeCurvesOnly)
{
    const GenericBinding turn = MakeGenericBinding(0, kAnimatorClassID, ZlibCrc("Turn"));
    const GenericBinding gravity = MakeGenericBinding(0, kAnimatorClassID, kinetra::CRCKey(kinetra::eGravityWeight));
    const GenericBinding muscle = MakeGenericBinding(0, kAnimatorClassID, 50, kBindMuscle);
    const GenericBinding intensity = MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Intensity"));
    AnimationClip* clip = BuildClip("Animator values",
        ClipCurves().Position("Arm", ConstantVector(Vector3f(1, 2, 3))).Float(muscle, Line<float>(0, 1)).Float(turn, Line<float>(0, 2))
            .Float(gravity, Line<float>(1, 0)).Float(intensity, Line<float>(3, 4)));
    // Three curves for the position and one for each of the four floats.
    const uint32_t curves = kinetra::animation::GetClipCurveCount(*clip->GetRuntimeAsset());
    ASSERT_EQ(curves, 7u);
    // A muscle channel read from the clip's constant part keeps those curves in use.
    AnimationClipTestAccess::GetMuscleClip(*clip)->m_IndexArray[70] = 5;

    AnimationSetBindings* set = Bind(MakeController({ LayerSpec { 1, {} } }, { ZlibCrc("Speed"), ZlibCrc("Turn") }), { clip });
    ASSERT_NE(set, nullptr);
    // The muscle has no slot: the Animator's two values by attribute, then the light.
    ASSERT_EQ(set->floatBindingCount, 3u);
    // The two Animator values differ only in their attribute, so the smaller hash comes first.
    // Working the order out here keeps the expected slots right whichever hash that is.
    const bool gravityFirst = gravity.attribute < turn.attribute;
    const uint32_t turnSlot = gravityFirst ? 1 : 0, gravitySlot = gravityFirst ? 0 : 1;
    EXPECT_EQ(set->floatBindings[turnSlot].attribute, turn.attribute);
    EXPECT_EQ(set->floatBindings[2].classID, kLightClassID);
    const kinetra::animation::AnimationSet& animationSet = *set->animationSet;
    ASSERT_EQ(animationSet.m_AdditionalCount, 2u);
    // One entry per controller parameter, in the controller's order, holding the float slot that
    // drives it. No clip animates Speed, hence -1; Turn has the slot computed above.
    EXPECT_EQ(animationSet.m_AdditionalIndexArray[0], -1);
    EXPECT_EQ(animationSet.m_AdditionalIndexArray[1], (int32_t)turnSlot);
    EXPECT_EQ(animationSet.m_GravityWeightIndex, (int32_t)gravitySlot);

    // The muscle covers one curve: every float maps to the curve its binding starts at.
    const kinetra::animation::AnimationSetClip& slot = Slot(*set, 0, 0);
    const std::vector<int32_t> starts = CurveStarts(*clip);
    const dynamic_array<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    for (size_t j = 0; j < bindings.size(); ++j)
        for (uint64_t n = 0; n < set->floatBindingCount; ++n)
        {
            // All fields of the binding are compared, so the muscle finds no slot and is passed
            // over. Its curve still counts in starts, which is what shows that the maps step over
            // it correctly.
            if (memcmp(&set->floatBindings[n], &bindings[j], sizeof(GenericBinding)) == 0)
            {
                EXPECT_EQ(slot.m_Bindings.m_FloatIndex[n], starts[j]) << n;
            }
        }
    // The constant position alone would not keep its curves in use, but the muscle channel set
    // above reads curve 5. The count must then reach 5 + 1 = 6, which leaves out the last of the 7
    // curves.
    EXPECT_EQ(slot.m_CurveCount, 6);
}

// Slots and list entries pair up by number, and a slot whose entry is missing, null or without a
// muscle clip stays empty without disturbing its neighbours. The set itself is still made, even
// when no slot has a clip.
TEST_F(AnimationSetBindingTest, SlotsWithoutAUsableClipStayEmpty)
{
    AnimationClip* walk = BuildClip("Walk", ClipCurves().Position("Arm", Line(Vector3f(0, 0, 0), Vector3f(1, 0, 0))).Float(
        MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Intensity")), Line<float>(0, 1)));
    AnimationClip* run = BuildClip("Run", ClipCurves().Rotation("Leg", TurningRotation()));
    // Made directly and not through BuildClip, so it is a live object without a muscle clip. That
    // is a different case from a null reference, though the slot must come out the same.
    AnimationClip* empty = Make<AnimationClip>(kAnimationClipClassID);
    // Two layers, three slots: layer 0 has slots 0 and 1, layer 1 slot 2.
    const kinetra::animation::ControllerConstant* controller = MakeController({ LayerSpec { 2, {} }, LayerSpec { 1, {} } });
    const struct
    {
        const char* name;
        std::vector<AnimationClip*> clips;
        std::vector<AnimationClip*> expected;
    } rows[] = {
        { "one clip per slot, one clip twice", { walk, run, walk }, { walk, run, walk } },
        { "a missing clip and one without a muscle clip", { walk, nullptr, empty }, { walk, nullptr, nullptr } },
        { "a shorter list", { run }, { run, nullptr, nullptr } },
        { "a longer list", { run, walk, run, walk, walk }, { run, walk, run } },
        { "no usable clip at all", { nullptr, empty, nullptr }, { nullptr, nullptr, nullptr } },
    };
    for (const auto& row : rows)
    {
        AnimationSetBindings* set = Bind(controller, row.clips);
        ASSERT_NE(set, nullptr) << row.name;
        const kinetra::animation::AnimationSetClip* slots[] = { &Slot(*set, 0, 0), &Slot(*set, 0, 1), &Slot(*set, 1, 0) };
        for (int k = 0; k < 3; ++k)
        {
            const AnimationClip* clip = row.expected[k];
            EXPECT_EQ(slots[k]->m_Clip, clip != nullptr ? clip->GetRuntimeAsset() : nullptr) << row.name << " slot " << k;
            // The index is filled in for empty slots too and counts through the controller, so
            // layer 1's only slot has 2 and not 0.
            EXPECT_EQ(slots[k]->m_ClipIndex, k) << row.name << " slot " << k;
            if (clip == nullptr)
            {
                EXPECT_EQ(slots[k]->m_Bindings.m_FloatIndex, nullptr) << row.name << " slot " << k;
                EXPECT_EQ(slots[k]->m_Bindings.m_IntegerRemap, nullptr) << row.name << " slot " << k;
            }
        }
        // A set without any bindings may have no value constant, so a null pointer is read as zero
        // values.
        const kinetra::ValueArrayConstant* values = set->animationSet->m_DynamicFullValuesConstant;
        const uint32_t valueCount = values != nullptr ? values->m_Count : 0;
        EXPECT_EQ(valueCount, set->floatBindingCount + set->pptrBindingCount + set->transformBindingCount) << row.name;
        if (row.expected == std::vector<AnimationClip*> { nullptr, nullptr, nullptr })
        {
            EXPECT_EQ(valueCount, 0u) << row.name;
        }
    }

    // The same clip in two slots gets the same maps.
    AnimationSetBindings* set = Bind(controller, { walk, run, walk });
    const kinetra::animation::ClipBindings& first = Slot(*set, 0, 0).m_Bindings;
    const kinetra::animation::ClipBindings& again = Slot(*set, 1, 0).m_Bindings;
    ASSERT_EQ(set->floatBindingCount, 1u);
    EXPECT_EQ(first.m_FloatIndex[0], again.m_FloatIndex[0]);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(first.m_PositionIndex[i], again.m_PositionIndex[i]) << i;
    // The maps are as long as the union needs, not the clip: Walk has no rotation, but its map has
    // an entry for the one that Run animates, and -1 marks that the clip has no curve for it. The
    // next check is the same the other way round.
    EXPECT_EQ(first.m_QuaternionIndex[0], -1);
    EXPECT_EQ(Slot(*set, 0, 1).m_Bindings.m_PositionIndex[0], -1);
    EXPECT_EQ(Slot(*set, 0, 0).m_CurveCount, Slot(*set, 1, 0).m_CurveCount);

    // More slots than the stack holds temporaries for.
    const std::vector<AnimationClip*> many(300, run);
    set = Bind(MakeController({ LayerSpec { 300, {} } }), many);
    ASSERT_NE(set, nullptr);
    for (uint32_t k = 0; k < 300; ++k)
        ASSERT_EQ(Slot(*set, 0, k).m_Clip, run->GetRuntimeAsset()) << k;
    // The rotation is Run's only binding and so starts at curve 0. The last slot is checked
    // because it lies furthest into the temporaries.
    EXPECT_EQ(Slot(*set, 0, 299).m_Bindings.m_QuaternionIndex[0], 0);
}

// Layer 0 has no mask and layer 1 has one that weighs Arm with 1 and Leg with 0 and does not list
// Hand. On layer 1 the Arm position passes, while the Leg position and the Hand rotation are held
// back, one for its weight and the other for being absent.
TEST_F(AnimationSetBindingTest, LayerMasksPassTransformsOnlyWhereTheSkeletonMaskWeighsTheirPath)
{
    AnimationClip* clip = BuildClip("Masked", ClipCurves()
                                                  .Position("Arm", Line(Vector3f(0, 0, 0), Vector3f(1, 0, 0)))
                                                  .Position("Leg", Line(Vector3f(0, 0, 0), Vector3f(0, 1, 0)))
                                                  .Rotation("Hand", TurningRotation())
                                                  .Float(MakeGenericBinding(ZlibCrc("Hand"), kLightClassID, ZlibCrc("m_Intensity")), Line<float>(0, 1)));
    const std::vector<kinetra::skeleton::SkeletonMaskElement> mask = { { ZlibCrc("Arm"), 1.0f }, { ZlibCrc("Leg"), 0.0f } };
    AnimationSetBindings* set = Bind(MakeController({ LayerSpec { 1, {} }, LayerSpec { 1, mask } }), { clip, clip });
    ASSERT_NE(set, nullptr);
    const kinetra::ValueArrayConstant& values = *set->animationSet->m_DynamicFullValuesConstant;
    for (uint32_t l = 0; l < 2; ++l)
    {
        const kinetra::ValueArrayMask& layerMask = *set->animationSet->m_DynamicValuesMaskArray[l];
        for (uint32_t i = 0; i < values.m_Count; ++i)
        {
            const kinetra::ValueConstant& value = values.m_ValueArray[i];
            // The clip has no scales and no references, so whatever is neither a float nor a
            // position is a rotation. A further kind of curve in this clip would need its own
            // branch.
            const bool passed = value.m_Type == kinetra::kFloatType ? layerMask.m_FloatValues[value.m_Index]
                : value.m_Type == kinetra::kPositionType            ? layerMask.m_PositionValues[value.m_Index]
                                                                    : layerMask.m_QuaternionValues[value.m_Index];
            // The float sits on Hand, a path the mask does not list, and passes all the same: the
            // skeleton mask applies to transforms only.
            const bool expected = l == 0 || value.m_Type == kinetra::kFloatType || value.m_ID == ZlibCrc("Arm");
            EXPECT_EQ(passed, expected) << "layer " << l << " value " << i;
        }
    }
}

TEST_F(AnimationSetBindingTest, BadClipDataNeverMapsOutsideTheClip)
{
    const GenericBinding intensity = MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Intensity"));
    const GenericBinding range = MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Range"));
    // The values just below and just above the valid range of 1 to 3.
    for (uint32_t attribute : { 0u, 4u })
    {
        SCOPED_TRACE(attribute);
        AnimationClip* clip = BuildClip("Odd transform", ClipCurves().Float(intensity, Line<float>(0, 1)).Float(range, Line<float>(1, 2)));
        // The first curve claims to drive a Transform channel that does not exist.
        GenericBinding& odd = AnimationClipTestAccess::GetBindings(*clip).genericBindings[0];
        // Copied before the first binding is overwritten, as the one float expected to survive.
        const GenericBinding kept = AnimationClipTestAccess::GetBindings(*clip).genericBindings[1];
        odd = MakeGenericBinding(ZlibCrc("Arm"), kTransformClassID, attribute);
        AnimationSetBindings* set = Bind(MakeController({ LayerSpec { 1, {} } }), { clip });
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->transformBindingCount, 0u);
        ASSERT_EQ(set->floatBindingCount, 1u);
        EXPECT_EQ(set->floatBindings[0].attribute, kept.attribute);
        // The odd binding gets no slot but still takes one curve, as any attribute outside 1 to 3
        // does, so the float after it reads curve 1, not 0. The used count is then 1 + 1 = 2.
        EXPECT_EQ(Slot(*set, 0, 0).m_Bindings.m_FloatIndex[0], 1);
        EXPECT_EQ(Slot(*set, 0, 0).m_CurveCount, 2);
    }

    // A Transform binding past the constants: varying, and reading none of the clip's curves.
    AnimationClip* clip = BuildClip("Past the end", ClipCurves().Position("Arm", ConstantVector(Vector3f(1, 2, 3))));
    // Only the binding is added, not the curves for it. The clip has three curves, all taken by
    // Arm, so the Leg position would start at curve 3, one past the end.
    AnimationClipTestAccess::GetBindings(*clip).genericBindings.push_back(MakeGenericBinding(ZlibCrc("Leg"), kTransformClassID, 1));
    AnimationSetBindings* set = Bind(MakeController({ LayerSpec { 1, {} } }), { clip });
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->transformBindingCount, 2u);
    // No constant value can be read for Leg, so it counts as varying and moves ahead of Arm
    // although Arm comes first in the clip. That is why position map entry 0 is -1 below and entry
    // 1 leads to curve 0.
    EXPECT_EQ(set->nonConstantTransformCount, 1u);
    EXPECT_EQ(set->transformBindings[0].path, ZlibCrc("Leg"));
    EXPECT_EQ(std::vector<float>(set->constantValues, set->constantValues + set->constantValueCount), (std::vector<float> { 1, 2, 3 }));
    const kinetra::animation::AnimationSetClip& slot = Slot(*set, 0, 0);
    EXPECT_EQ(slot.m_Bindings.m_PositionIndex[0], -1);
    EXPECT_EQ(slot.m_Bindings.m_PositionIndex[1], 0);
    EXPECT_LE(slot.m_CurveCount, 3);

    // Curve numbers beyond the int16 maps: the clip is left out, by name.
    std::vector<AnimationCurve> many(32768, Line<float>(1, 1));
    KinetraClipBuilder builder;
    // Each curve gets its own attribute, so that no two bindings are the same and the clip really
    // ends up with 32768 curves. The builder is used directly because the bindings and the muscle
    // clip have to be put into the clip by hand.
    for (size_t i = 0; i < many.size(); ++i)
        AddGenericCurveToClipBuilder(many[i], MakeGenericBinding(0, kLightClassID, (uint32_t)i), builder, false);
    ASSERT_TRUE(PrepareClipBuilder(builder));
    AnimationClip* huge = Make<AnimationClip>(kAnimationClipClassID);
    huge->SetName("Huge");
    AnimationClipTestAccess::SetMuscleClip(*huge, BuildMuscleClip(builder, AnimationClipSettings(), false, AnimationClipTestAccess::GetBindings(*huge),
        AnimationClipTestAccess::GetAllocator(*huge)), 8192);
    ASSERT_EQ(kinetra::animation::GetClipCurveCount(*huge->GetRuntimeAsset()), 32768u);
    // Has to exist before Bind, which is where the message is logged.
    TestLogCapture log;
    set = Bind(MakeController({ LayerSpec { 2, {} } }), { huge, clip });
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Slot(*set, 0, 0).m_Clip, nullptr);
    EXPECT_EQ(Slot(*set, 0, 1).m_Clip, clip->GetRuntimeAsset());
    EXPECT_EQ(log.Count("The animation clip 'Huge' has 32768 curves"), 1);
    // The clip left out adds nothing to the union either: its 32768 light bindings would otherwise
    // show up as floats here. The second slot is bound as usual.
    EXPECT_EQ(set->floatBindingCount, 0u);

    EXPECT_EQ(CreateAnimationSetBindings(nullptr, dynamic_array<PPtr<AnimationClip> >(MemLabelId(kMemTempAllocId)), m_Allocator), nullptr);
}

// Calls CreateAnimationSetBindings itself, because Bind would take the memory from m_Allocator,
// where it could not be measured on its own.
TEST_F(AnimationSetBindingTest, DestroyingGivesBackWhatTheListsAndTheSetTook)
{
    AnimationClip* clip = BuildClip("Walk", ClipCurves().Position("Arm", Line(Vector3f(0, 0, 0), Vector3f(1, 0, 0))).Float(
        MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Intensity")), Line<float>(0, 1)));
    const kinetra::animation::ControllerConstant* controller = MakeController({ LayerSpec { 1, {} } });
    kinetra::memory::KinetraAllocator heap { MemLabelId(kMemAnimationId) };
    // Read after the clip and the controller are built, so that the difference is the set's alone.
    // The reference list below uses the temporary label and stays out of the figure.
    const size_t before = GetMemoryManager().GetAllocatedMemory(MemLabelId(kMemAnimationId));
    dynamic_array<PPtr<AnimationClip> > clips { MemLabelId(kMemTempAllocId) };
    clips.push_back(PPtr<AnimationClip>(clip));
    AnimationSetBindings* set = CreateAnimationSetBindings(controller, clips, heap);
    ASSERT_NE(set, nullptr);
    EXPECT_GT(GetMemoryManager().GetAllocatedMemory(MemLabelId(kMemAnimationId)), before);
    // The allocator must be the one the set was created from. Getting back to exactly the earlier
    // figure shows that the temporary lists were released as well as the set.
    DestroyAnimationSetBindings(set, heap);
    EXPECT_EQ(GetMemoryManager().GetAllocatedMemory(MemLabelId(kMemAnimationId)), before);
    DestroyAnimationSetBindings(nullptr, heap);
}

// Two layers, each playing one clip through the set, against the clips' own curves.
TEST_F(AnimationSetBindingTest, AControllerOverTheSetEvaluatesToTheClipsOwnCurves)
{
    using namespace kinetra;
    const GenericBinding intensity = MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Intensity"));
    const GenericBinding range = MakeGenericBinding(ZlibCrc("Arm"), kLightClassID, ZlibCrc("m_Range"));
    const Vector3Curve position = Line(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    const RotationCurve rotation = TurningRotation();
    const AnimationCurve intensityCurve = Line<float>(0, 4), rangeCurve = Line<float>(2, 6);
    // The two clips share no binding, and both layers have full weight. Layer 1 must therefore
    // leave alone what layer 0 wrote for the Arm and Leg positions and the intensity, or the
    // comparisons at the end fail.
    AnimationClip* a = BuildClip("A", ClipCurves().Position("Arm", position).Position("Leg", ConstantVector(Vector3f(5, 5, 5))).Float(intensity, intensityCurve));
    AnimationClip* b = BuildClip("B", ClipCurves().Rotation("Arm", rotation).Float(range, rangeCurve));
    const animation::ControllerConstant* controller = MakeController({ LayerSpec { 1, {} }, LayerSpec { 1, {} } });
    AnimationSetBindings* set = Bind(controller, { a, b });
    ASSERT_NE(set, nullptr);

    // A generic avatar of one node; the animated values are the set's.
    skeleton::Skeleton* skeleton = skeleton::CreateSkeleton(1, 0, m_Allocator);
    skeleton->m_Node[0].m_ParentId = -1;
    animation::AvatarConstant* avatar =
        animation::CreateAvatarConstant(skeleton, skeleton::CreateSkeletonPose(skeleton, m_Allocator), nullptr, nullptr, nullptr, -1, math::xform(), m_Allocator);
    animation::SkeletonTQSMap map[1];
    bool rootMotionLayers[2] = { true, true };
    animation::ControllerBindingConstant binding;
    // With the set's own constant as the layout, the output arrays are indexed by the set's slots.
    // The defaults must be made from the same constant to have matching counts.
    binding.m_DynamicValuesConstant = set->animationSet->m_DynamicFullValuesConstant;
    binding.m_DynamicValuesDefault = CreateValueArray(binding.m_DynamicValuesConstant, m_Allocator);
    // The map and the layer flags are locals that the binding only points to, so they have to
    // outlive the frames run below. There is one map entry for the one node and one flag per
    // layer.
    binding.m_SkeletonTQSMap = map;
    binding.m_RootMotionLayerMask = rootMotionLayers;
    binding.m_Avatar = avatar;
    binding.m_Controller = controller;
    binding.m_AnimationSet = set->animationSet;
    kinetra_test::AvatarInstance instance;
    ASSERT_TRUE(instance.Create(binding, m_Allocator));
    for (int frame = 0; frame < 3; ++frame)
        instance.Frame(binding, 0.2f);

    // The times are read back from the workspace, not assumed to be 3 * 0.2, so the comparison
    // does not depend on when a state starts to advance. A layer that reports no clip keeps -1 and
    // fails the check below.
    float times[2] = { -1.0f, -1.0f };
    for (uint32_t i = 0; i < instance.m_ControllerWorkspace->m_ClipInfoCount; ++i)
    {
        const animation::ClipInfo& info = instance.m_ControllerWorkspace->m_ClipInfoArray[i];
        ASSERT_LT(info.m_LayerIndex, 2);
        times[info.m_LayerIndex] = info.m_Time;
    }
    ASSERT_GT(times[0], 0.0f);
    ASSERT_GT(times[1], 0.0f);

    const ValueArray& output = *instance.m_Output->m_DynamicValuesOutput;
    // The attribute is enough here, as both floats belong to the light on Arm. Floats lead the
    // value constant, so the slot number is also the index into m_FloatValues.
    auto floatSlot = [&](const GenericBinding& wanted) {
        for (uint64_t n = 0; n < set->floatBindingCount; ++n)
            if (set->floatBindings[n].attribute == wanted.attribute)
                return (int)n;
        return -1;
    };
    // Turns a place in the transform list into an index within its value type. The transforms are
    // the Arm position, the Arm rotation and, being constant, the Leg position; with two floats
    // ahead of them, Leg is entry 2 + 0 + 2 = 4 and the second position, index 1.
    auto transformSlot = [&](const char* path, uint32_t attribute) {
        const int32_t t = TransformIndex(*set, ZlibCrc(path), attribute);
        return t < 0 ? -1 : (int)binding.m_DynamicValuesConstant->m_ValueArray[set->floatBindingCount + set->pptrBindingCount + t].m_Index;
    };
    ASSERT_NE(floatSlot(intensity), -1);
    ASSERT_NE(floatSlot(range), -1);
    EXPECT_NEAR(output.m_FloatValues[floatSlot(intensity)], intensityCurve.Evaluate(times[0]), 1e-4f);
    EXPECT_NEAR(output.m_FloatValues[floatSlot(range)], rangeCurve.Evaluate(times[1]), 1e-4f);
    const Vector3f expectedPosition = position.Evaluate(times[0]);
    const math::float4& armPosition = output.m_PositionValues[transformSlot("Arm", 1)];
    EXPECT_NEAR(armPosition.x, expectedPosition.x, 1e-4f);
    EXPECT_NEAR(armPosition.y, expectedPosition.y, 1e-4f);
    EXPECT_NEAR(armPosition.z, expectedPosition.z, 1e-4f);
    const math::float4& legPosition = output.m_PositionValues[transformSlot("Leg", 1)];
    // Leg is held at one value, so no curve is sampled between keys and the tolerance can be
    // tighter.
    EXPECT_NEAR(legPosition.x, 5.0f, 1e-6f);
    const Quaternionf expectedRotation = rotation.Evaluate(times[1]);
    const math::float4& armRotation = output.m_QuaternionValues[transformSlot("Arm", 2)];
    // Components as the curve holds them, between its keys not of unit length.
    EXPECT_NEAR(armRotation.x, expectedRotation.x, 1e-4f);
    EXPECT_NEAR(armRotation.y, expectedRotation.y, 1e-4f);
    EXPECT_NEAR(armRotation.z, expectedRotation.z, 1e-4f);
    EXPECT_NEAR(armRotation.w, expectedRotation.w, 1e-4f);
}
}
