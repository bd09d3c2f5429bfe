// The legacy curve binder on hierarchies built here: curve hashes, target resolution for every
// kind of target, float writes with their thresholds and refusals, binding a whole lookup with
// its highest animated transforms, and one-shot sampling of a clip.
#include "Runtime/Animation/AnimationBinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveTestUtility.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Filters/Deformation/SkinnedMeshTestFixture.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

using AnimationCurveTest::Curve;
using AnimationCurveTest::Key;

namespace
{
// Gives every test a fresh hierarchy below m_Root, and the paths in the tests' curve keys are
// relative to that transform. The base fixture supplies the object factories; this class adds the
// binder's static set-up, the tree and the materials.
class AnimationBinderFixture : public SkinnedMeshFixture
{
protected:
    // The base set-up runs first because the objects below come from its factories, and the binder
    // is initialised before a test asks for GetAnimationBinder().
    void SetUp() override
    {
        SkinnedMeshFixture::SetUp();
        AnimationBinder::StaticInitialize();
        // Root ─ Arm ─ Hand, and Root ─ Body with a skinned renderer of two shapes and three materials.
        m_Root = MakeTransform("Root", Vector3f::zero);
        m_Arm = MakeTransform("Arm", Vector3f::zero, m_Root);
        m_Hand = MakeTransform("Hand", Vector3f::zero, m_Arm);
        m_Skin = MakeSkinned(MakeShapedMesh(2), {}, "Body");
        // Parenting the renderer under the root is what lets the path "Body" resolve in the
        // binding and sampling tests.
        m_Skin->GetGameObjectPtr()->GetComponentT<Transform>()->SetParent(m_Root, 0);
        // Three slots make "[2]" the last material that can be written and "[3]" the first that is
        // refused.
        m_Skin->SetMaterialCount(3);
        for (int slot = 0; slot < 3; ++slot)
        {
            Korva::Material* material = Make<Korva::Material>(kMaterialClassID);
            material->SetName(("Paint" + std::to_string(slot)).c_str());
            // As a loaded material stores it: these have no shader to build live properties from.
            const_cast<KorvaPropertySheet&>(material->GetSavedProperties()).m_Colors[Tintcraft::FastPropertyName("_Color")] = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
            m_Skin->SetMaterial(material, slot);
        }
    }
    // Undoes SetUp in reverse: the instantiated materials go first, then the binder, then the
    // objects of the base fixture.
    void TearDown() override
    {
        m_Files.Clear();
        AnimationBinder::StaticDestroy();
        SkinnedMeshFixture::TearDown();
    }

    // The instantiated copy the binder wrote into, owned by the test's files.
    Korva::Material* InstanceOf(int slot)
    {
        Korva::Material* copy = m_Skin->GetAndAssignInstantiatedMaterial(slot, true);
        m_Files.Own(copy);
        return copy;
    }

    Transform* m_Root = nullptr;
    Transform* m_Arm = nullptr;
    Transform* m_Hand = nullptr;
    SkinnedMeshRenderer* m_Skin = nullptr;
    LightingTestFiles m_Files { "AnimationBinderTest" };
};

// The colour the material stores.
ColorRGBAf SavedColor(const Korva::Material& material, const char* name)
{
    // A colour that is not stored comes back as -1 in each component, which no expectation here
    // uses, so a missing entry fails the comparison instead of passing as black.
    const auto& colors = material.GetSavedProperties().m_Colors;
    const auto found = colors.find(Tintcraft::FastPropertyName(name));
    return found != colors.end() ? ColorRGBAf(found->second) : ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
}

uint32_t PropertyIndex(const char* name)
{
    // Keeps the low 20 bits, the width of bits 4 to 23 of a material bind type; the table rows
    // shift the result left by 4 to put it there.
    return (uint32_t)Tintcraft::FastPropertyName(name).index & 0xFFFFF;
}
}

TEST(CurveIDHash, ElfHashesOfPathAndAttribute)
{
    EXPECT_EQ(ElfHash("printf"), 0x077905A6u);
    EXPECT_EQ(ElfHash(""), 0u);
    // Bytes from 0x80 up count as negative characters.
    EXPECT_EQ(ElfHash("\xC3\xA9"), 0x0FFFF229u);
    // The single byte counts as -1, so the sum is 0xFFFFFFFF. Its top four bits are folded back as
    // 0xF0, giving 0xFFFFFF0F, and then cleared, which leaves 0x0FFFFF0F. Taken as unsigned, the
    // byte would give just 0xFF.
    EXPECT_EQ(ElfHash("\xFF"), 0x0FFFFF0Fu);
    // Both texts hash to 0, so the 4 that remains keeps the key of an empty path and attribute
    // from reading as "not computed".
    EXPECT_EQ(CurveID::CalculateHash("", ""), 4u);
    EXPECT_EQ(CurveID::CalculateHash("printf", ""), 0x077905A6u ^ 4u);
    // Results that would read as "not computed" or "deleted" become 2.
    EXPECT_EQ(CurveID::CalculateHash("", "\x05"), 2u);
    // 1 ^ 4 ^ 4 is 1, just as 0 ^ 5 ^ 4 is in the row above, and 1 is the mark of a deleted key.
    EXPECT_EQ(CurveID::CalculateHash("\x01", "\x04"), 2u);
}

TEST(CurveIDLookup, KeysAreNumberedInFirstInsertionOrder)
{
    AnimationBinder::CurveIDLookup lookup;
    // A dense_hash_map needs its empty key set before the first insertion, so a new lookup goes
    // through this call first.
    AnimationBinder::InitCurveIDLookup(lookup);
    // The first and the last key differ only in class ID. The hash covers path and attribute
    // alone, so these two collide and only the equality test keeps them apart.
    CurveID keys[] = { { "Arm", 4, nullptr, "m_LocalRotation", 0 }, { "Arm", 4, nullptr, "m_LocalPosition", 0 }, { "", 21, nullptr, "_Color.r", 0 },
        { "Arm", 137, nullptr, "m_LocalRotation", 0 } };
    // hash_curve returns the stored field and computes nothing, so each key needs its hash before
    // it goes into the lookup.
    for (CurveID& key : keys)
        key.CalculateHash();
    for (uint32_t index = 0; index < 4; ++index)
        EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(lookup, keys[index]), index);
    // The same text in another buffer: comparing pointers would treat this key as new and number
    // it 4, while comparing the text finds the existing number 1.
    const std::string samePath("Arm");
    CurveID again(samePath.c_str(), 4, nullptr, "m_LocalPosition", 0);
    again.CalculateHash();
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(lookup, again), 1u);
    EXPECT_EQ(lookup.size(), 4u);
}

// Calls CalculateTargetPtr directly, without resolving a path, and checks the return value, the
// bind type word and the pointer for each row.
TEST_F(AnimationBinderFixture, TargetsOfEveryKind)
{
    Korva::GameObject& body = *m_Skin->GetGameObjectPtr();
    // What the pointer holds depends on the kind: the material index as an integer, the address of
    // the Transform field itself, or the object for the active flag and blend shapes. For texture
    // properties the components count scale x, scale y, offset x, offset y, so "_MainTex.offsety"
    // carries 3 in the top bits. "blendShape.Shape1" gives 1 * 16 + 7 = 23, channel 1 above the
    // kind 7.
    const struct
    {
        const char* name;
        int classID;
        Object* target;
        const char* attribute;
        bool binds;
        uint32_t type;
        const void* pointer;
    } rows[] = {
        { "colour alpha of material 0", 21, m_Skin, "_Color.a", true, 12 | PropertyIndex("_Color") << 4 | 3u << 28, (void*)0 },
        { "red of material 2", 21, m_Skin, "[2]._Color.r", true, 12 | PropertyIndex("_Color") << 4, (void*)2 },
        { "offset y", 21, m_Skin, "_MainTex.offsety", true, 13 | PropertyIndex("_MainTex") << 4 | 3u << 28, (void*)0 },
        { "scale x", 21, m_Skin, "_MainTex.sx", true, 13 | PropertyIndex("_MainTex") << 4, (void*)0 },
        { "offset x", 21, m_Skin, "_MainTex.ox", true, 13 | PropertyIndex("_MainTex") << 4 | 2u << 28, (void*)0 },
        { "a float property", 21, m_Skin, "_Glossiness", true, 11 | PropertyIndex("_Glossiness") << 4, (void*)0 },
        { "z is the third component", 21, m_Skin, "[1]._Vector.z", true, 12 | PropertyIndex("_Vector") << 4 | 2u << 28, (void*)1 },
        { "a suffix of r and more", 21, m_Skin, "_Color.rg", false, 0, nullptr },
        { "an unknown component letter", 21, m_Skin, "_Color.q", false, 0, nullptr },
        { "a negative material", 21, m_Skin, "[-1]._Color.a", false, 0, nullptr },
        { "a bracket without a dot", 21, m_Skin, "[2]_Color", false, 0, nullptr },
        { "the active flag", 1, &body, "m_IsActive", true, 8, &body },
        { "another attribute of the game object", 1, &body, "m_Nothing", false, 0, nullptr },
        { "a local position", 4, m_Arm, "m_LocalPosition", true, 1, &m_Arm->GetLocalPosition() },
        { "a local rotation", 4, m_Arm, "m_LocalRotation", true, 2, &m_Arm->GetLocalRotation() },
        { "a local scale", 4, m_Arm, "m_LocalScale", true, 3, &m_Arm->GetLocalScale() },
        { "one component through the type tree", 4, m_Arm, "m_LocalPosition.x", true, 5, &m_Arm->GetLocalPosition().x },
        { "a missing field", 4, m_Arm, "m_LocalPosition.q", false, 0, nullptr },
        { "a blend shape", 137, m_Skin, "blendShape.Shape1", true, 1 * 16 + 7, m_Skin },
        { "a missing blend shape", 137, m_Skin, "blendShape.Shape9", false, 0, nullptr },
    };
    AnimationBinder& binder = GetAnimationBinder();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both outputs start with values no row expects, so a refusal passes only if the call
        // really writes null and 0.
        void* pointer = (void*)0x1;
        uint32_t type = 99;
        EXPECT_EQ(binder.CalculateTargetPtr(row.classID, row.target, row.attribute, &pointer, &type), row.binds);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(pointer, row.pointer);
    }
}

TEST_F(AnimationBinderFixture, FloatWritesAndTheirRefusals)
{
    // Bool fields: beyond ±0.001 is true.
    uint8_t flag = 1;
    // Put together by hand without a target object: for a bool field the write needs just the
    // address and the kind.
    BoundCurveDeprecated boolField;
    boolField.targetPtr = &flag;
    boolField.targetType = kBindFloatToBool;
    // The flag starts at 1 and 0.0005 lies within the threshold, so it must turn 0. The next
    // write, -0.002, lies beyond it, and its sign does not matter.
    EXPECT_TRUE(AnimationBinder::SetFloatValue(boolField, 0.0005f));
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(boolField, -0.002f));
    EXPECT_EQ(flag, 1);

    Korva::GameObject& hand = *m_Hand->GetGameObjectPtr();
    BoundCurveDeprecated active;
    // An assertion rather than an expectation, since the writes below make no sense on a curve
    // that did not bind.
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("Arm/Hand", 1, nullptr, "m_IsActive", 0), active, *m_Root));
    EXPECT_TRUE(AnimationBinder::SetFloatValue(active, 0.0005f));
    EXPECT_FALSE(hand.IsSelfActive());
    EXPECT_TRUE(AnimationBinder::SetFloatValue(active, -0.002f));
    EXPECT_TRUE(hand.IsSelfActive());

    // Materials: one past the last slot and a pointer-held negative index are refused.
    BoundCurveDeprecated colour;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("Body", 21, nullptr, "[2]._Color.g", 0), colour, *m_Root));
    // Class 21 names a material, yet the bound object is the renderer that holds the slots; the
    // slot index travels in targetPtr.
    EXPECT_EQ(colour.targetObject, m_Skin);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(colour, 0.25f));
    // The value is read from the renderer's instantiated copy, because that is the material the
    // write goes into.
    EXPECT_FLOAT_EQ(SavedColor(*InstanceOf(2), "_Color").g, 0.25f);
    // Copying the bound curve keeps the renderer as target object while the next call replaces
    // only the pointer and the type. "[3]" still resolves there, so the slot count is checked when
    // the value is written, not when the attribute is parsed.
    BoundCurveDeprecated outside = colour;
    ASSERT_TRUE(GetAnimationBinder().CalculateTargetPtr(21, m_Skin, "[3]._Color.g", &outside.targetPtr, &outside.targetType));
    EXPECT_FALSE(AnimationBinder::SetFloatValue(outside, 0.5f));
    // No attribute text leads to this value, as "[-1]" is already refused when parsed, so the
    // index is planted directly in the pointer.
    outside.targetPtr = reinterpret_cast<void*>((intptr_t)-1);
    EXPECT_FALSE(AnimationBinder::SetFloatValue(outside, 0.5f));

    // A default curve has type 0 and is refused. So is the material reference kind below, whose
    // values are objects and not floats.
    BoundCurveDeprecated unbound;
    EXPECT_FALSE(AnimationBinder::SetFloatValue(unbound, 1.0f));
    unbound.targetType = kBindMaterialPPtr;
    EXPECT_FALSE(AnimationBinder::SetFloatValue(unbound, 1.0f));
}

TEST_F(AnimationBinderFixture, BindingALookupFindsTheHighestAnimatedTransforms)
{
    AnimationBinder::CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    // The order matters: each key's insertion number is its index in the bound array checked
    // below.
    CurveID keys[] = { { "Arm/Hand", 4, nullptr, "m_LocalRotation", 0 }, { "Arm", 4, nullptr, "m_LocalPosition", 0 },
        { "Missing", 4, nullptr, "m_LocalScale", 0 }, { "Body", 137, nullptr, "blendShape.Shape0", 0 } };
    for (CurveID& key : keys)
    {
        key.CalculateHash();
        AnimationBinder::InsertCurveIDIntoLookup(lookup, key);
    }
    AnimationBinder::BoundCurves bound;
    AnimationBinder::AffectedRootTransforms roots;
    // Starts at a value no binding yields, so the check also shows that the call overwrites the
    // mask instead of adding to it.
    int mask = -1;
    GetAnimationBinder().BindCurves(lookup, *m_Root, bound, roots, mask);
    // The key that finds no transform still takes its place, which keeps the array aligned with
    // the numbers in the lookup.
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0].targetType, (uint32_t)kBindTransformRotation);
    EXPECT_EQ(bound[0].targetInstanceID, m_Hand->GetInstanceID());
    EXPECT_EQ(bound[1].targetType, (uint32_t)kBindTransformPosition);
    EXPECT_EQ(bound[2].targetType, (uint32_t)kUnbound);
    EXPECT_EQ(bound[2].targetObject, nullptr);
    EXPECT_EQ(bound[3].targetType, 7u);
    // Position comes from Arm and rotation from Hand. The scale curve adds no 8 because its path
    // is missing, and a blend shape is no Transform channel.
    EXPECT_EQ(mask, 1 | 2);
    // Hand is animated too but lies below Arm, so Arm alone covers both. Body has only a blend
    // shape curve and does not count as an animated transform.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], m_Arm);
    AnimationBinder::RemoveUnboundCurves(lookup, bound);
    EXPECT_EQ(bound.size(), 4u);

    // A curve on the root makes it the only root.
    CurveID onRoot("", 4, nullptr, "m_LocalScale", 0);
    onRoot.CalculateHash();
    AnimationBinder::InsertCurveIDIntoLookup(lookup, onRoot);
    GetAnimationBinder().BindCurves(lookup, *m_Root, bound, roots, mask);
    // Binding again into the same arrays replaces their content: Arm from the first call is gone,
    // since the root now covers it.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], m_Root);
    EXPECT_EQ(mask, 1 | 2 | 8);
}

TEST_F(AnimationBinderFixture, SamplingAClipWritesEachCurveOnceAtTheWrappedTime)
{
    AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
    AnimationCurveTpl<Quaternionf> rotation;
    // The keys have length 2, and the expected result is (0, 0, 0, 1): a sampled rotation is
    // normalised before it is written.
    rotation.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 2)));
    rotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 0, 0, 2)));
    clip->AddRotationCurve(rotation, "Arm");
    AnimationCurveTpl<Quaternionf> vanishing;
    // A rotation of length zero cannot be normalised; the test expects the identity for it.
    vanishing.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 0)));
    vanishing.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 0, 0, 0)));
    clip->AddRotationCurve(vanishing, "Arm/Hand");
    AnimationCurveTpl<Vector3f> position;
    position.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    position.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(2, 4, 6)));
    clip->AddPositionCurve(position, "Arm/Hand");
    // The same curve serves as the root's scale, so both targets should read (1, 2, 3) halfway
    // through.
    clip->AddScaleCurve(position, "");
    AnimationCurveTpl<Vector3f> oneKey;
    oneKey.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(9, 9, 9)));
    clip->AddPositionCurve(oneKey, "Arm");
    clip->AddFloatCurve(Curve({ Key(0, 0), Key(1, 1) }), "Body", 21, "_Color.b");
    clip->AddFloatCurve(Curve({ Key(0, 0), Key(1, 50) }), "Body", 137, "blendShape.Shape1");
    // The Add calls above announce nothing. Waking the clip checks the keys and then resets the
    // cached range through ClipWasModified.
    clip->AwakeFromLoad(kAwakeLoadedFromDisk);
    // Refused by the Animator, which cannot sample clips yet: the binder samples instead.
    AddNew(*m_Root->GetGameObjectPtr(), kAnimatorClassID);

    // Cleared after the set-up has moved things, so that a set flag can only come from the
    // sampling.
    for (Transform* transform : { m_Root, m_Arm, m_Hand })
        transform->SetHasChanged(false);
    // The curves run from 0 to 1, so looping wraps 1.5 to 0.5 and each linear curve gives half its
    // last value.
    SampleAnimation(*m_Root->GetGameObjectPtr(), *clip, 1.5f, AnimationState::kWrapLoop);
    // Written in place and then woken, which tells the transforms they changed.
    for (Transform* transform : { m_Root, m_Arm, m_Hand })
        EXPECT_TRUE(transform->GetHasChanged()) << transform->GetName();
    EXPECT_EQ(m_Arm->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(m_Hand->GetLocalRotation(), Quaternionf::identity);
    EXPECT_EQ(m_Arm->GetLocalPosition(), Vector3f::zero) << "a one-key curve is not sampled";
    EXPECT_TRUE(CompareApproximately(m_Hand->GetLocalPosition(), Vector3f(1, 2, 3)));
    // This scale also reaches the world position below: (1, 2, 3) times Hand's local (1, 2, 3) is
    // (1, 4, 9), with Arm still at the origin.
    EXPECT_TRUE(CompareApproximately(m_Root->GetLocalScale(), Vector3f(1, 2, 3)));
    // The world pose reads the written local values.
    EXPECT_TRUE(CompareApproximately(m_Hand->GetPosition(), Vector3f(1, 4, 9)));
    // Halfway between 0 and 50.
    EXPECT_FLOAT_EQ(m_Skin->GetBlendShapeWeight(1), 25.0f);
    EXPECT_FLOAT_EQ(SavedColor(*InstanceOf(0), "_Color").b, 0.5f);
    // The records cache their key hashes.
    EXPECT_EQ((uint32_t)clip->GetRotationCurves()[0].hash, CurveID::CalculateHash("Arm", "m_LocalRotation"));
    // Float records keep the order they were added in, so index 1 is the blend shape curve.
    EXPECT_EQ((uint32_t)clip->GetFloatCurves()[1].hash, CurveID::CalculateHash("Body", "blendShape.Shape1"));
}
