// AnimationClip in memory: its range, editing of Transform and float curves with their errors,
// the muscle clip dropped by curve edits and kept by events, the users told of every change,
// the states' callback, statistics and cutting a clip into another.
#include "Runtime/Animation/AnimationClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/AnimationClipUtility.h"
#include "Runtime/Animation/AnimationCurveTestUtility.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/generic/crc32.h"

using namespace KorvaEngine::Animation;

using AnimationCurveTest::Curve;
using AnimationCurveTest::Key;

namespace
{
// Builds clips in memory, edits them through their public calls and checks the resulting curves,
// range, muscle clip and logged errors. Changes are observed through two channels: a message to
// linked users, recorded in gNotified, and the states' callback, recorded in gCallbackClips. Both
// lists are globals shared by the tests, so the fixture empties them during set-up, and tests
// clear them again just before the step they measure, because building a clip with SetCurve
// already records calls. The lists keep repeats, so comparing with a one-element vector also
// proves that the call came exactly once.
std::vector<const void*> gNotified;
std::vector<AnimationClip*> gCallbackClips;

// The receiver is kept as a bare address, which tests compare with the ProbeComponent that AddUser
// returned.
void OnDidModifyMotion(void* receiver, int, MessageData&)
{
    gNotified.push_back(receiver);
}

// The pointer is stored as passed, null included: destroying a clip calls this with null.
void RecordClipCallback(AnimationClip* clip, AnimationClip::AnimationStateList&)
{
    gCallbackClips.push_back(clip);
}

AnimationEvent EventAt(float time, const char* name = "")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}

// Ties both recorders to the lifetime of a test and offers makers for clips and linked users.
class AnimationClipFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        gNotified.clear();
        gCallbackClips.clear();
        GameObjectFixture::SetUp();
        AnimationClip::SetDidModifyClipCallback(&RecordClipCallback);
    }
    void TearDown() override
    {
        // The user lists go first, ahead of the base teardown. The callback is removed last, so it
        // is still installed while the base cleans up; whatever it records then is wiped by the
        // next SetUp.
        m_UserLists.clear();
        GameObjectFixture::TearDown();
        AnimationClip::SetDidModifyClipCallback(nullptr);
    }
    // Routes kDidModifyMotion on probe components to the recorder, so a probe linked by AddUser
    // shows up in gNotified when its clip tells its users.
    void RegisterHandlers() override { Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kDidModifyMotion, &OnDidModifyMotion, 0); }

    AnimationClip* MakeClip() { return Make<AnimationClip>(kAnimationClipClassID); }
    // A user of the clip, as controllers link themselves.
    ProbeComponent* AddUser(AnimationClip& clip)
    {
        ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
        m_UserLists.push_back(std::make_unique<UserList>(probe));
        clip.AddObjectUser(*m_UserLists.back());
        return probe;
    }

    // Held by pointer so that a UserList keeps its address when the vector grows; the clip was
    // linked to that very object by reference.
    std::vector<std::unique_ptr<UserList>> m_UserLists;
};

// Runs the edit with the log captured and returns the captured text. The edit runs exactly once,
// so it may also hold expectations or be called just to keep an expected error out of the test's
// output.
std::string ErrorsOf(const std::function<void()>& edit)
{
    SerializeTest::LogCapture log;
    edit();
    return log.Stop();
}
}

TEST_F(AnimationClipFixture, RangeOfCurvesAndEvents)
{
    // The first two rows differ by waking alone: an untouched clip has the range 0 to 0, while one
    // woken without curves or events gets 0 to 1.
    const struct
    {
        const char* name;
        std::function<void(AnimationClip&)> build;
        float start, stop;
    } rows[] = {
        { "a new clip", [](AnimationClip&) {}, 0, 0 },
        { "woken with nothing", [](AnimationClip& clip) { clip.AwakeFromLoad(kAwakeLoadedFromDisk); }, 0, 1 },
        { "an object-reference curve holds its last key for a frame", [](AnimationClip& clip) {
             // At 10 samples a second a frame lasts 0.1, so the last key at 2.0 gives a stop of
             // 2.1.
             clip.SetSampleRate(10.0f);
             AnimationClip::PPtrCurve record;
             record.curve.push_back(PPtrKeyframe { 0.0f, PPtr<Object>() });
             record.curve.push_back(PPtrKeyframe { 2.0f, PPtr<Object>() });
             clip.GetPPtrCurves().push_back(record);
             clip.AwakeFromLoad(kAwakeLoadedFromDisk);
         }, 0, 2.1f },
        { "events before and a float curve after", [](AnimationClip& clip) {
             // The curve spans 1 to 2 and the events sit at 1.5 and 0.5, added out of time order.
             // The earlier event pulls the start down to 0.5, and the curve's last key still sets
             // the stop at 2.
             const AnimationCurve curve = Curve({ Key(1, 0), Key(2, 1) });
             clip.SetCurve("Arm", 23, PPtr<MonoScript>(), "material._Color.r", &curve, false);
             clip.AddRuntimeEvent(EventAt(1.5f));
             clip.AddRuntimeEvent(EventAt(0.5f));
         }, 0.5f, 2 },
        { "one key everywhere", [](AnimationClip& clip) {
             // Start and stop are both the key's time; a curve set this way gets no extra frame,
             // unlike the object-reference curve above.
             const AnimationCurve curve = Curve({ Key(3, 0) });
             clip.SetCurve("", 4, PPtr<MonoScript>(), "m_LocalPosition.y", &curve, false);
         }, 3, 3 },
    };
    for (const auto& row : rows)
    {
        AnimationClip* clip = MakeClip();
        row.build(*clip);
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_FLOAT_EQ(range.first, row.start) << row.name;
        EXPECT_FLOAT_EQ(range.second, row.stop) << row.name;
    }

    // CheckConsistency: unknown types become legacy without a muscle clip, the others stay.
    for (int type : { 0, 1, 2, 3, 4 })
    {
        AnimationClip* clip = MakeClip();
        // Without a muscle clip to begin with, a null runtime asset after the check would prove
        // nothing.
        AnimationClipTestAccess::GiveMuscleClip(*clip, {});
        clip->SetAnimationType(type);
        clip->CheckConsistency();
        // Types 1 to 3 pass through unchanged. 0 and 4 both come out as 1 with no runtime asset.
        const bool known = type >= 1 && type <= 3;
        EXPECT_EQ(clip->GetAnimationType(), known ? type : 1) << "type " << type;
        EXPECT_EQ(clip->GetRuntimeAsset() != nullptr, known) << "type " << type;
    }
}

TEST_F(AnimationClipFixture, SettingTransformCurvesFillsOneRecordPerPath)
{
    AnimationClip* clip = MakeClip();
    const AnimationCurve curve = Curve({ Key(0, 1), Key(1, 0.5f) });
    clip->SetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "m_LocalRotation.w", &curve, false);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip->GetRotationCurves()[0].path, "Arm");
    // Components not yet set are 0, and nothing is normalized: the key at time 1 holds 0.5 in w
    // and 0 elsewhere.
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(1).value, Quaternionf(0, 0, 0, 0.5f));
    clip->SetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "m_LocalRotation.x", &curve, false);
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    // The second component lands in the same record beside the first, giving 0.5 in both x and w.
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(1).value, Quaternionf(0.5f, 0, 0, 0.5f));

    // The script names select a Transform curve for setting; getting knows only the stored names.
    clip->SetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "localPosition.z", &curve, false);
    ASSERT_EQ(clip->GetPositionCurves().size(), 1u);
    EXPECT_EQ(clip->GetPositionCurves()[0].curve.GetKey(0).value, Vector3f(0, 0, 1));
    AnimationCurve read;
    EXPECT_FALSE(clip->GetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "localPosition.z", &read));
    ASSERT_TRUE(clip->GetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "m_LocalPosition.z", &read));
    EXPECT_EQ(read.GetKeyCount(), 2);
    // Reading a component gives back a plain float curve with the keys that were set, here 1 at
    // time 0 and 0.5 at time 1.
    EXPECT_EQ(read.GetKey(1).value, 0.5f);
    // w still reads as first set, so writing x afterwards did not disturb it.
    ASSERT_TRUE(clip->GetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "m_LocalRotation.w", &read));
    EXPECT_EQ(read.GetKey(0).value, 1.0f);
    // The attribute names a Transform rotation but no component of it, so the read fails with an
    // error in the log.
    EXPECT_NE(ErrorsOf([&] { EXPECT_FALSE(clip->GetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "m_LocalRotation.q", &read)); })
        .find("Can't get curve because m_LocalRotation.q is not a valid Transform property."), std::string::npos);

    // A scale w is no component: the record made for it stays, empty, and the clip counts as changed.
    gCallbackClips.clear();
    EXPECT_NE(ErrorsOf([&] { clip->SetCurve("Leg", kTransformClassID, PPtr<MonoScript>(), "m_LocalScale.w", &curve, false); })
        .find("Can't assign curve because m_LocalScale.w is not a valid Transform property."), std::string::npos);
    ASSERT_EQ(clip->GetScaleCurves().size(), 1u);
    EXPECT_EQ(clip->GetScaleCurves()[0].path, "Leg");
    EXPECT_EQ(clip->GetScaleCurves()[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(gCallbackClips, std::vector<AnimationClip*> { clip });
}

TEST_F(AnimationClipFixture, RemovingCurvesTakesWholeRecords)
{
    AnimationClip* clip = MakeClip();
    const AnimationCurve curve = Curve({ Key(0, 1), Key(1, 0) });
    for (const char* path : { "A", "B", "C" })
        clip->SetCurve(path, kTransformClassID, PPtr<MonoScript>(), "m_LocalRotation.x", &curve, false);

    // Setting the three curves has already called back, so the list must be emptied before the
    // refusals are tried.
    gCallbackClips.clear();
    // A null curve means removal, and a single component cannot be removed. The message repeats
    // the attribute as given but advises the stored name: localPosition.y is answered with
    // m_LocalPosition.
    const struct
    {
        const char* attribute;
        const char* error;
    } refused[] = {
        { "m_LocalRotation.x", "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation curve with m_LocalRotation." },
        { "localPosition.y", "Can't remove individual position animation curve localPosition.y you must remove the entire animation curve with m_LocalPosition." },
        { "m_LocalScale.z", "Can't remove individual scale animation curve m_LocalScale.z you must remove the entire animation curve with m_LocalScale." },
    };
    for (const auto& row : refused)
    {
        EXPECT_NE(ErrorsOf([&] { clip->SetCurve("B", kTransformClassID, PPtr<MonoScript>(), row.attribute, nullptr, false); }).find(row.error), std::string::npos)
            << row.attribute;
    }
    EXPECT_EQ(clip->GetRotationCurves().size(), 3u);
    EXPECT_TRUE(gCallbackClips.empty()) << "a refused removal changes nothing";

    // The name without a component removes the whole record for that path. A and C stay, in their
    // order.
    clip->SetCurve("B", kTransformClassID, PPtr<MonoScript>(), "m_LocalRotation", nullptr, false);
    ASSERT_EQ(clip->GetRotationCurves().size(), 2u);
    EXPECT_EQ(clip->GetRotationCurves()[0].path, "A");
    EXPECT_EQ(clip->GetRotationCurves()[1].path, "C");
    // Removing what is not there tells nobody.
    gCallbackClips.clear();
    // B's record went with the removal above, and the clip has no float curve at all, so neither
    // call finds anything to take out.
    clip->SetCurve("B", kTransformClassID, PPtr<MonoScript>(), "localRotation", nullptr, false);
    clip->SetCurve("B", 23, PPtr<MonoScript>(), "m_Enabled", nullptr, false);
    EXPECT_TRUE(gCallbackClips.empty());

    // A class that is no component is refused outright.
    EXPECT_NE(ErrorsOf([&] { clip->SetCurve("A", -1, PPtr<MonoScript>(), "m_LocalRotation.x", &curve, false); })
        .find("Can't assign curve because the type does not inherit from Component."), std::string::npos);
    EXPECT_TRUE(gCallbackClips.empty());
    EXPECT_TRUE(clip->GetFloatCurves().empty());
}

// A float curve is found by its script as well as by path, class and attribute.
TEST_F(AnimationClipFixture, FloatCurvesAreOnePerPropertyAndScript)
{
    AnimationClip* clip = MakeClip();
    const AnimationCurve first = Curve({ Key(0, 1) });
    const AnimationCurve second = Curve({ Key(0, 2), Key(1, 3) });
    clip->SetCurve("Arm", 114, PPtr<MonoScript>(5), "speed", &first, false);
    // Same path, class, attribute and script: the two-key curve replaces the one-key curve instead
    // of joining it or adding a record.
    clip->SetCurve("Arm", 114, PPtr<MonoScript>(5), "speed", &second, false);
    ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
    EXPECT_EQ(clip->GetFloatCurves()[0].curve.GetKeyCount(), 2);
    clip->SetCurve("Arm", 114, PPtr<MonoScript>(6), "speed", &first, false);
    // A Transform attribute of no Transform kind is a float curve too.
    clip->SetCurve("Arm", kTransformClassID, PPtr<MonoScript>(), "m_Enabled", &first, false);
    // The three are speed on script 5, speed on script 6 and m_Enabled on the Transform.
    ASSERT_EQ(clip->GetFloatCurves().size(), 3u);
    AnimationCurve read;
    ASSERT_TRUE(clip->GetCurve("Arm", 114, PPtr<MonoScript>(6), "speed", &read));
    EXPECT_EQ(read.GetKeyCount(), 1);
    EXPECT_FALSE(clip->GetCurve("Arm", 114, PPtr<MonoScript>(7), "speed", &read));

    // Removal matches the script too, so the curve of script 6 survives and moves to the front.
    clip->SetCurve("Arm", 114, PPtr<MonoScript>(5), "speed", nullptr, false);
    ASSERT_EQ(clip->GetFloatCurves().size(), 2u);
    EXPECT_EQ(clip->GetFloatCurves()[0].script.GetInstanceID(), 6);
}

TEST_F(AnimationClipFixture, CurveEditsDropTheMuscleClipAndEventsKeepIt)
{
    const AnimationCurve curve = Curve({ Key(0, 1), Key(1, 0) });
    // Whatever the edit, the user and the states' callback are each told once; what varies is
    // whether the muscle clip and its bindings survive. The invalid component counts as a curve
    // edit even though it logs an error.
    const struct
    {
        const char* name;
        std::function<void(AnimationClip&)> edit;
        bool keepsMuscleClip;
    } rows[] = {
        { "setting a rotation component", [&](AnimationClip& clip) { clip.SetCurve("Arm", 4, PPtr<MonoScript>(), "m_LocalRotation.y", &curve, false); }, false },
        { "setting an invalid Transform component", [&](AnimationClip& clip) { clip.SetCurve("Arm", 4, PPtr<MonoScript>(), "m_LocalScale.w", &curve, false); },
            false },
        { "setting a float curve", [&](AnimationClip& clip) { clip.SetCurve("", 23, PPtr<MonoScript>(), "m_Enabled", &curve, false); }, false },
        { "clearing the curves", [](AnimationClip& clip) { clip.ClearCurves(); }, false },
        // No curve changed: the Animator still plays the clip.
        { "adding an event", [](AnimationClip& clip) { clip.AddRuntimeEvent(EventAt(0.5f, "Step")); }, true },
    };
    for (const auto& row : rows)
    {
        AnimationClip* clip = MakeClip();
        clip->SetAnimationType(kAnimationTypeHumanoid);
        GenericBinding position;
        CreateTransformBinding("Hips", 1, position);
        // One binding goes in, so a count of 1 or 0 afterwards shows whether the bindings were
        // dropped together with the muscle clip.
        AnimationClipTestAccess::GiveMuscleClip(*clip, { position });
        ProbeComponent* user = AddUser(*clip);
        gNotified.clear();
        gCallbackClips.clear();
        // The returned text is ignored; the capture is here for the row that logs an error by
        // design.
        ErrorsOf([&] { row.edit(*clip); });
        EXPECT_EQ(clip->GetRuntimeAsset() != nullptr, row.keepsMuscleClip) << row.name;
        EXPECT_EQ(clip->GetBindingConstant().genericBindings.size(), row.keepsMuscleClip ? 1u : 0u) << row.name;
        EXPECT_EQ(gNotified, std::vector<const void*> { user }) << row.name;
        EXPECT_EQ(gCallbackClips, std::vector<AnimationClip*> { clip }) << row.name;
    }

    // Woken from load, a clip keeps the muscle clip it read; a size of 0 means it has none.
    AnimationClip* loaded = MakeClip();
    AnimationClipTestAccess::GiveMuscleClip(*loaded, {});
    loaded->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_NE(loaded->GetRuntimeAsset(), nullptr);
    // The pointer is still set at this point; the size alone makes GetRuntimeAsset answer null.
    AnimationClipTestAccess::SetMuscleClipSize(*loaded, 0);
    EXPECT_EQ(loaded->GetRuntimeAsset(), nullptr);
}

TEST_F(AnimationClipFixture, RuntimeEventsGoBeforeEventsOfTheirTime)
{
    AnimationClip* clip = MakeClip();
    for (float time : { 0.5f, 1.0f, 2.0f })
        clip->AddRuntimeEvent(EventAt(time, "Existing"));
    // The new event goes ahead of the existing one at 1.0, giving 0.5, Added at 1.0, Existing at
    // 1.0 and 2.0. Events fired in list order depend on this placement.
    clip->AddRuntimeEvent(EventAt(1.0f, "Added"));
    ASSERT_EQ(clip->GetEvents().size(), 4u);
    EXPECT_EQ(clip->GetEvents()[1].functionName, "Added");
    EXPECT_EQ(clip->GetEvents()[2].functionName, "Existing");
    EXPECT_TRUE(clip->HasAnimationEvents());
}

TEST_F(AnimationClipFixture, StatsCountTheMuscleClipBindingsByKind)
{
    AnimationClip* clip = MakeClip();
    AnimationClipStats stats;
    // With no muscle clip there are no bindings to count, so the total is 0.
    clip->GetStats(stats);
    EXPECT_EQ(stats.totalCurves, 0);

    GenericBinding position, rotation, scale, other, muscle, pptr, generic;
    CreateTransformBinding("Hips", 1, position);
    CreateTransformBinding("Hips/Spine", 2, rotation);
    CreateTransformBinding("", 3, scale);
    CreateTransformBinding("", 7, other);
    // The Animator class together with this custom type makes a binding a muscle binding; the
    // plain one of class 114 is not.
    muscle.classID = kAnimatorClassID;
    muscle.customType = 8;
    pptr.classID = 212;
    pptr.isPPtrCurve = true;
    generic.classID = 114;
    EXPECT_EQ(position.path, kinetra::processCRC32("Hips"));
    EXPECT_EQ(scale.path, 0u);
    EXPECT_TRUE(IsMuscleBinding(muscle));
    EXPECT_FALSE(IsMuscleBinding(generic));
    AnimationClipTestAccess::GiveMuscleClip(*clip, { position, rotation, scale, other, muscle, pptr, generic, generic });
    clip->GetStats(stats);
    EXPECT_EQ(stats.size, (int)sizeof(kinetra::animation::ClipMuscleConstant));
    // The kinds add up to 7 while the total is 8: the Transform binding of kind 7 is neither
    // position, rotation nor scale and enters the total alone. The order here must match that of
    // the actual values below.
    const int expected[] = { 1, 1, 1, 1, 2, 1, 8 };
    const int actual[] = { stats.positionCurves, stats.rotationCurves, stats.scaleCurves, stats.muscleCurves, stats.genericCurves, stats.pptrCurves,
        stats.totalCurves };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "count " << i;
}

TEST_F(AnimationClipFixture, DestructionLetsTheStatesAndUsersGo)
{
    AnimationClip* clip = MakeClip();
    ProbeComponent* user = AddUser(*clip);
    gNotified.clear();
    gCallbackClips.clear();
    DestroySingleObject(clip);
    // The callback gets null instead of the clip being destroyed, so a receiver cannot use its
    // argument to find out which clip went.
    EXPECT_EQ(gCallbackClips, std::vector<AnimationClip*> { nullptr });
    EXPECT_EQ(gNotified, std::vector<const void*> { user });
    EXPECT_EQ(m_UserLists[0]->size(), 0u) << "the user's side of the link is gone too";
}

TEST_F(AnimationClipFixture, CuttingAClipKeepsCurvesOfTwoKeysOrMore)
{
    AnimationClip* source = MakeClip();
    source->SetSampleRate(10.0f);
    const AnimationCurve ramp = Curve({ Key(0, 0), Key(1, 1), Key(2, 0) });
    // One key is too few to survive the cut, so path B must be missing from the result.
    const AnimationCurve single = Curve({ Key(0, 5) });
    source->SetCurve("A", kTransformClassID, PPtr<MonoScript>(), "m_LocalPosition.x", &ramp, false);
    source->SetCurve("B", kTransformClassID, PPtr<MonoScript>(), "m_LocalPosition.x", &single, false);
    source->SetCurve("A", kTransformClassID, PPtr<MonoScript>(), "m_LocalRotation.w", &ramp, false);
    source->SetCurve("A", 23, PPtr<MonoScript>(4), "m_Enabled", &ramp, false);
    // A value set by hand, to show that the hash is carried over to the cut clip with the path's
    // other identifying fields.
    source->GetFloatCurves()[0].hash = 77;

    AnimationClip* cut = MakeClip();
    // The times are given later one first, yet the cut runs forward over the second between 0.5
    // and 1.5: the source key at 1 lands at 0.5, between new keys at both ends.
    ClipAnimation(*source, *cut, 1.5f, 0.5f, true);
    ASSERT_EQ(cut->GetPositionCurves().size(), 1u) << "the one-key curve is dropped";
    const AnimationCurveTpl<Vector3f>& position = cut->GetPositionCurves()[0].curve;
    // Keys at 0, 0.5, 1 and the loop frame one frame later on the first key's value.
    ASSERT_EQ(position.GetKeyCount(), 4);
    // The cut is 1 long and a frame at the source's 10 samples a second is 0.1, so the loop key
    // sits at 1.1.
    EXPECT_FLOAT_EQ(position.GetKey(3).time, 1.1f);
    EXPECT_EQ(position.GetKey(3).value.x, position.GetKey(0).value.x);
    EXPECT_EQ(position.GetPostInfinity(), 8);
    ASSERT_EQ(cut->GetRotationCurves().size(), 1u);
    ASSERT_EQ(cut->GetFloatCurves().size(), 1u);
    EXPECT_EQ(cut->GetFloatCurves()[0].attribute, "m_Enabled");
    EXPECT_EQ(cut->GetFloatCurves()[0].classID, 23);
    EXPECT_EQ(cut->GetFloatCurves()[0].script.GetInstanceID(), 4);
    EXPECT_EQ(cut->GetFloatCurves()[0].hash, 77);
}

TEST_F(AnimationClipFixture, RotationCurvesCompressAndComeBack)
{
    AnimationClip* clip = MakeClip();
    // The warning about negative times quotes the clip's name, so the clip needs one for the text
    // below to match.
    clip->SetName("Wave");
    // Only the first curve starts before 0.
    for (const char* path : { "Arm", "Hand" })
    {
        AnimationCurveTpl<Quaternionf> curve;
        // Arm starts at -0.5 and Hand at 0, so the warning has one cause, and Hand can be compared
        // later without negative times in play.
        KeyframeTpl<Quaternionf> keys[3] = { KeyframeTpl<Quaternionf>(path[0] == 'A' ? -0.5f : 0.0f, Quaternionf(0, 0, 0, 1)),
            KeyframeTpl<Quaternionf>(0.5f, EulerToQuaternion(Vector3f(0, 1, 0))), KeyframeTpl<Quaternionf>(1, EulerToQuaternion(Vector3f(1, 0, 0))) };
        curve.Assign(keys, keys + 3);
        clip->AddRotationCurve(curve, path);
    }
    AnimationClip::CompressedCurves compressed;
    // The capture has to be running before CompressCurves is called, or the warning would be
    // missed.
    SerializeTest::LogCapture log;
    clip->CompressCurves(compressed);
    EXPECT_EQ(log.Count("Animation Clip Wave contains negative time keys."), 1) << "once per call";
    ASSERT_EQ(compressed.size(), 2u);

    // Decompressing into a fresh clip shows that paths and keys come from the compressed form
    // alone. The curves keep their order, so Hand is still second.
    AnimationClip* read = MakeClip();
    read->DecompressCurves(compressed);
    ASSERT_EQ(read->GetRotationCurves().size(), 2u);
    EXPECT_EQ(read->GetRotationCurves()[1].path, "Hand");
    const AnimationCurveTpl<Quaternionf>& curve = read->GetRotationCurves()[1].curve;
    ASSERT_EQ(curve.GetKeyCount(), 3);
    // Compression loses precision, so time and rotation are compared within a tolerance.
    EXPECT_NEAR(curve.GetKey(2).time, 1.0f, 0.01f);
    // A quaternion and its negation are the same rotation, and their dot product is then -1
    // instead of 1. Taking the absolute value accepts either sign.
    EXPECT_NEAR(std::fabs(Dot(curve.GetKey(2).value, EulerToQuaternion(Vector3f(1, 0, 0)))), 1.0f, 1e-3f);
}

TEST_F(AnimationClipFixture, QuaternionContinuityRefreshesOnlyTheStates)
{
    AnimationClip* clip = MakeClip();
    AnimationCurveTpl<Quaternionf> curve;
    // The middle key is the same rotation as its neighbours with the sign reversed. Its dot
    // product with them is -1, which is what the continuity pass has to undo by flipping it to w =
    // 1.
    KeyframeTpl<Quaternionf> keys[3] = { KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)), KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0, 0, -1)),
        KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0, 0, 1)) };
    curve.Assign(keys, keys + 3);
    clip->AddRotationCurve(curve, "Arm");
    clip->AwakeFromLoad(kAwakeLoadedFromDisk);
    // Planted after the curve is added and the clip woken, so the continuity call is the one step
    // left that could drop it.
    AnimationClipTestAccess::GiveMuscleClip(*clip, {});
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));
    AddUser(*clip);
    gNotified.clear();
    gCallbackClips.clear();
    clip->EnsureQuaternionContinuity();
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(1).value, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(gCallbackClips, std::vector<AnimationClip*> { clip });
    // Unlike SetCurve, this pass sends no message to linked users and leaves the muscle clip in
    // place, although the states' callback still runs once.
    EXPECT_TRUE(gNotified.empty());
    EXPECT_NE(clip->GetRuntimeAsset(), nullptr);
}
