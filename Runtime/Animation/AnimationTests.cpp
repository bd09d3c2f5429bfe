// The legacy Animation component: playing, cross-fading, queuing and stopping states, editing
// the clip list, the messages for missing states and clips, and the stored form pinned to hand-built bytes (also byte-swapped and in the version-2
// layout).
#include "Runtime/Animation/LegacyAnimationTestFixture.h"

#include <climits>
#include <functional>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Exercises the Animation component through its public calls, then its stored form. The playback
// fixture attaches four 1 s clips, A to D, which end at x = 1 to 4, and the tests start, fade,
// queue, add and remove them, passing absolute times to UpdateAnimation. Queued entries play
// clones, so the tests count states as well as clips to see when a clone is deleted. The
// stored-form tests build the bytes by hand, compare them with what the component writes, and read
// them back in both byte orders and through a type tree changed to the version-2 layout.
class AnimationPlayback : public LegacyAnimationFixture
{
protected:
    void SetUp() override
    {
        LegacyAnimationFixture::SetUp();
        m_A = MakeClip("A", 1.0f, Vector3f(0, 0, 0), Vector3f(1, 0, 0));
        m_B = MakeClip("B", 1.0f, Vector3f(0, 0, 0), Vector3f(2, 0, 0));
        m_C = MakeClip("C", 1.0f, Vector3f(0, 0, 0), Vector3f(3, 0, 0));
        m_D = MakeClip("D", 1.0f, Vector3f(0, 0, 0), Vector3f(4, 0, 0));
        m_Animation = MakeAnimation({ m_A, m_B, m_C, m_D });
    }
    AnimationClip* m_A = nullptr;
    AnimationClip* m_B = nullptr;
    AnimationClip* m_C = nullptr;
    AnimationClip* m_D = nullptr;
    Animation* m_Animation = nullptr;
};
}

TEST_F(AnimationPlayback, PlayCrossFadeAndQueueTable)
{
    // Each row acts on a new component and then checks it. The act part holds its own expectations
    // where something must be seen before a later update changes it.
    const struct
    {
        const char* name;
        std::function<void(Animation&)> act;
        std::function<void(Animation&)> check;
    } rows[] = {
        { "Play with mode 4 stops the other layers at once",
            [](Animation& a) {
                Playing(a, "B", 1.0f, 1);
                Playing(a, "C", 1.0f, 2);
                // B and C are in layers 1 and 2, away from A, so only a mode that reaches across
                // layers can stop them. Their weight drops to 0 in the call itself, with no
                // update.
                EXPECT_TRUE(a.Play(KorvaStr("A"), Animation::kStopAll));
            },
            [](Animation& a) {
                EXPECT_FALSE(State(a, "B").GetEnabled());
                EXPECT_EQ(State(a, "B").GetWeight(), 0.0f);
                EXPECT_FALSE(State(a, "C").GetEnabled());
                EXPECT_EQ(State(a, "C").GetWeight(), 0.0f);
                EXPECT_TRUE(State(a, "A").GetEnabled());
                EXPECT_EQ(State(a, "A").GetWeight(), 1.0f);
            } },
        { "A cross-fade over 0.3 s fades the layer's other state out and stops it",
            [](Animation& a) {
                a.Play(KorvaStr("A"), Animation::kStopSameLayer);
                // C plays in layer 1, outside the reach of kStopSameLayer, and must still be
                // enabled at the end.
                Playing(a, "C", 1.0f, 1);
                a.CrossFade(KorvaStr("B"), 0.3f, Animation::kStopSameLayer);
                // Half of the 0.3 s has passed, so the weights cross at 0.5. The next update, at
                // 0.35, is past the end of the fade: A reaches 0 and stops, and B is cut to
                // exactly 1.
                a.UpdateAnimation(0.15);
                EXPECT_NEAR(State(a, "A").GetWeight(), 0.5f, 1e-4f);
                EXPECT_NEAR(State(a, "B").GetWeight(), 0.5f, 1e-4f);
                a.UpdateAnimation(0.35);
            },
            [](Animation& a) {
                EXPECT_FALSE(State(a, "A").GetEnabled());
                EXPECT_TRUE(State(a, "B").GetEnabled());
                EXPECT_EQ(State(a, "B").GetWeight(), 1.0f);
                EXPECT_TRUE(State(a, "C").GetEnabled());
            } },
        { "A fade of 0.001 s counts as none",
            [](Animation& a) {
                a.Play(KorvaStr("A"), Animation::kStopSameLayer);
                // No update follows, so the change has to happen within the call: A stops at
                // weight 0, and B has its full weight without a fade running.
                a.CrossFade(KorvaStr("B"), 0.001f, Animation::kStopSameLayer);
            },
            [](Animation& a) {
                EXPECT_FALSE(State(a, "A").GetEnabled());
                EXPECT_EQ(State(a, "A").GetWeight(), 0.0f);
                EXPECT_EQ(State(a, "B").GetWeight(), 1.0f);
                EXPECT_FALSE(State(a, "B").IsFading());
            } },
        { "IsPlaying of C is true while its queued clone plays",
            [](Animation& a) {
                // kQueuePlayNow plays the clone at once instead of waiting for other states.
                AnimationState* clone = a.QueueCrossFade(KorvaStr("C"), 0.0f, Animation::kQueuePlayNow, Animation::kStopSameLayer);
                ASSERT_NE(clone, nullptr);
                EXPECT_EQ(clone->GetName(), "C - Queued Clone");
                EXPECT_EQ(clone->GetParentName(), "C");
            },
            [](Animation& a) {
                EXPECT_FALSE(State(a, "C").GetEnabled());
                // C's own state is off. The clone has another name, and it is its parent name that
                // makes C count as playing.
                EXPECT_TRUE(a.IsPlaying(KorvaStr("C")));
                EXPECT_FALSE(a.IsPlaying(KorvaStr("D")));
            } },
        { "Stop with queued entries flags their clones, deleted at the next update",
            [](Animation& a) {
                a.Play(KorvaStr("A"), Animation::kStopSameLayer);
                for (int i = 0; i < 3; ++i)
                    a.QueueCrossFade(KorvaStr("B"), 0.0f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
                // Four clips and three clones, one for each queued entry, even though they all
                // come from B.
                EXPECT_EQ(a.GetAnimationStateCount(), 7);
                // The queue is emptied at once, but the clones are only flagged. They stay in the
                // state list until the next update deletes them, which brings 7 back to 4.
                a.Stop();
                EXPECT_TRUE(a.GetQueuedAnimations().empty());
                a.UpdateAnimation(0.1);
            },
            [](Animation& a) { EXPECT_EQ(a.GetAnimationStateCount(), 4); } },
        { "Stop by name flags the clones it unqueues",
            [](Animation& a) {
                a.Play(KorvaStr("A"), Animation::kStopSameLayer);
                a.QueueCrossFade(KorvaStr("B"), 0.0f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
                a.QueueCrossFade(KorvaStr("C"), 0.0f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
                // Only the entry made from B leaves the queue. After the update 5 states remain:
                // the four clips' own and C's clone.
                a.Stop(KorvaStr("B"));
                ASSERT_EQ(a.GetQueuedAnimations().size(), 1u);
                a.UpdateAnimation(0.1);
            },
            [](Animation& a) { EXPECT_EQ(a.GetAnimationStateCount(), 5); } },
        { "Cross-fading with queue clearing deletes the layer's queued clones at the next update",
            [](Animation& a) {
                a.Play(KorvaStr("A"), Animation::kStopSameLayer);
                a.QueueCrossFade(KorvaStr("B"), 0.0f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
                // C starts in the same layer as the queued B, so B's entry goes at once. Its clone
                // is deleted by the update, and 5 states become 4.
                a.CrossFade(KorvaStr("C"), 0.0f, Animation::kStopSameLayer);
                EXPECT_TRUE(a.GetQueuedAnimations().empty());
                a.UpdateAnimation(0.1);
            },
            [](Animation& a) { EXPECT_EQ(a.GetAnimationStateCount(), 4); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new component keeps the states, clones and queue of one row out of the next. The clips
        // are shared.
        Animation* animation = MakeAnimation({ m_A, m_B, m_C, m_D });
        row.act(*animation);
        row.check(*animation);
    }
}

// With queued entries and a once-clip in the layer, the entry starts when its fade covers
// what the clip has left.
TEST_F(AnimationPlayback, AQueuedEntryStartsWhenItsFadeCoversWhatTheLayerHasLeft)
{
    const struct
    {
        // Seconds A has left when the queue is looked at, against a fade of 0.3 s: 0.25 is covered
        // by it, 0.35 is not.
        float timeLeft;
        bool starts;
    } rows[] = { { 0.25f, true }, { 0.35f, false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.timeLeft);
        Animation* animation = MakeAnimation({ m_A, m_B });
        AnimationState& a = State(*animation, "A");
        // The clip needs an end for the wait to be measured; a looping state's stop time is
        // infinite.
        a.SetWrapMode(AnimationState::kWrapOnce);
        animation->Play(KorvaStr("A"), Animation::kStopSameLayer);
        a.SetTime(1.0f - row.timeLeft);
        AnimationState* clone = animation->QueueCrossFade(KorvaStr("B"), 0.3f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
        ASSERT_NE(clone, nullptr);
        // Updating at time 0 lets the queue be checked without moving A, so the time left stays
        // the row's value.
        animation->UpdateAnimation(0.0);
        EXPECT_EQ(clone->GetEnabled(), row.starts);
        // The entry leaves the queue in the same update that enables its clone; until then the
        // clone exists but is disabled.
        EXPECT_EQ(animation->GetQueuedAnimations().empty(), row.starts);
    }
}

// A state that stops in the update gives its last pose once more, just above the threshold.
TEST_F(AnimationPlayback, AStateStoppingInTheUpdateIsSampledOnceMoreAtItsLastTime)
{
    // Rest holds x = 0 at full weight, so whatever x the arm shows at the end comes from Move's
    // last sample.
    AnimationClip* rest = MakeConstantClip("Rest", 0.0f);
    AnimationClip* move = MakeClip("Move", 1.0f, Vector3f(0, 0, 0), Vector3f(10, 0, 0), "Arm", AnimationState::kWrapOnce);
    Animation* animation = MakeAnimation({ rest, move });
    Playing(*animation, "Rest", 1.0f);
    AnimationState& moving = Playing(*animation, "Move", 1.0f);
    // 0.95 + 0.1 = 1.05 passes the end of the 1 s once-clip, so it stops inside this update.
    moving.SetTime(0.95f);
    animation->UpdateAnimation(0.1);
    EXPECT_FALSE(moving.GetEnabled());
    EXPECT_EQ(moving.GetWeight(), 0.0f);
    // Move's end pose, x = 10, with weight 0.0001001 is blended with Rest's 0 at weight 1 and
    // divided by the sum of the weights, giving about 0.001. Without the last sample the arm would
    // stay at 0.
    const float expected = 10.0f * 0.0001001f / (1.0f + 0.0001001f);
    EXPECT_NEAR(m_Arm->GetLocalPosition().x, expected, 1e-6f);
    EXPECT_GT(m_Arm->GetLocalPosition().x, 0.0f);
}

TEST_F(AnimationPlayback, AddClipWithItsOwnNameAndWholeRangeAddsTheClipItselfAndANewNameReplacesTheEntry)
{
    State(*m_Animation, "A");
    AnimationClip* extra = MakeClip("E", 1.0f, Vector3f(0, 0, 0), Vector3f(5, 0, 0));
    // With no name or range given, the list takes the clip object itself, as the equal instance
    // IDs show.
    m_Animation->AddClip(*extra);
    EXPECT_EQ(m_Animation->GetClipCount(), 5);
    EXPECT_EQ(m_Animation->GetClips().back().GetInstanceID(), extra->GetInstanceID());
    EXPECT_EQ(State(*m_Animation, "E").GetClip(), extra);

    // INT_MIN to INT_MAX asks for the whole clip, but the new name alone forces a copy: the
    // state's clip is not m_A and carries the new name.
    m_Animation->AddClip(*m_A, KorvaStr("Renamed"), INT_MIN, INT_MAX, false);
    AnimationClip* first = State(*m_Animation, "Renamed").GetClip();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, m_A);
    EXPECT_STREQ(first->GetName(), "Renamed");
    // The name is already in use, so the copy of B takes the place of the copy of A. The count
    // stays 6, the four clips plus E and Renamed, and only one state has the name.
    m_Animation->AddClip(*m_B, KorvaStr("Renamed"), INT_MIN, INT_MAX, false);
    EXPECT_EQ(m_Animation->GetClipCount(), 6);
    int named = 0;
    for (const AnimationState* state : m_Animation->GetAnimationStates())
        named += state->GetName() == "Renamed" ? 1 : 0;
    EXPECT_EQ(named, 1);
    AnimationClip* second = State(*m_Animation, "Renamed").GetClip();
    EXPECT_NE(second, first);
    // The open frame range is cut to the clip's own, so the copy still ends at 1.
    EXPECT_EQ(second->GetRange().second, 1.0f);
    // Both copies go on the fixture's list of created objects. The replaced one belongs there too,
    // because the component drops it without destroying it.
    m_Created.push_back(first);
    m_Created.push_back(second);
}

TEST_F(AnimationPlayback, RemoveClipPurgesItsQueuedClones)
{
    m_Animation->Play(KorvaStr("A"), Animation::kStopSameLayer);
    m_Animation->QueueCrossFade(KorvaStr("B"), 0.0f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
    m_Animation->QueueCrossFade(KorvaStr("C"), 0.0f, Animation::kQueueCompleteOthers, Animation::kStopSameLayer);
    // Removing by clip takes B's state, its queue entry and its clone at once, without an update:
    // the 6 states, four own and two clones, become 4.
    m_Animation->RemoveClip(*m_B);
    ASSERT_EQ(m_Animation->GetQueuedAnimations().size(), 1u);
    EXPECT_EQ(m_Animation->GetQueuedAnimations()[0].state->GetParentName(), "C");
    EXPECT_EQ(m_Animation->GetAnimationStateCount(), 4);
    // Removing by name takes C off the clip list, which leaves A and D.
    m_Animation->RemoveClip(KorvaStr("C"));
    // The clone keeps its own name; only the queue entry and the named state go.
    EXPECT_EQ(m_Animation->GetClipCount(), 2);
    // No value is checked here. The updates run past the ends of the clips to show that the
    // component keeps working with a clone whose clip and queue entry are gone.
    m_Animation->UpdateAnimation(2.0);
    m_Animation->UpdateAnimation(4.0);
}

TEST_F(AnimationPlayback, MissingStatesClipsAndNonLegacyClipsAreLogged)
{
    TestLogCapture log;
    m_Animation->CrossFade(KorvaStr("Nope"), 0.2f, Animation::kStopSameLayer);
    EXPECT_TRUE(log.Contains("The animation state Nope could not be played because it couldn't be found!\n"
        "Please attach an animation clip with the name 'Nope' or call this function only for existing animations."));
    log.Clear();
    // Both components use the same clip and have a state named A, so only the identity of the
    // state can tell that it belongs to the other one. The refused state must also stay disabled.
    Animation* other = MakeAnimation({ m_A });
    m_Animation->CrossFade(State(*other, "A"), 0.0f, Animation::kStopSameLayer, true);
    EXPECT_TRUE(log.Contains("The animation state A could not be played because it is not attached to the animation component!\n"
        "You have to provide an animation state that is attached to the same animation component."));
    EXPECT_FALSE(State(*other, "A").GetEnabled());
    log.Clear();

    // No default clip is set yet, so Play returns false.
    EXPECT_FALSE(m_Animation->Play(Animation::kStopSameLayer));
    // A default clip alone is not enough: it must also be in the list of attached clips, otherwise
    // Play logs it and returns false.
    m_Animation->SetClip(PPtr<AnimationClip>(MakeConstantClip("Unlisted", 1.0f)));
    EXPECT_FALSE(m_Animation->Play(Animation::kStopSameLayer));
    EXPECT_TRUE(log.Contains("Default clip could not be found in attached animations list."));
    m_Animation->SetClip(PPtr<AnimationClip>(m_B));
    EXPECT_TRUE(m_Animation->Play(Animation::kStopSameLayer));
    EXPECT_TRUE(State(*m_Animation, "B").GetEnabled());
    log.Clear();

    AnimationClip* generic = MakeConstantClip("Generic", 1.0f);
    generic->SetAnimationType(kAnimationTypeGeneric);
    // The message names the component by its game object, so the object gets a known name before
    // the states are built.
    m_Root->GetGameObjectPtr()->SetName("Hero");
    Animation* refusing = MakeAnimation({ generic, m_A });
    // Attaching clips does not build their states; that waits until something needs them. This is
    // also why the refusal is logged only after the next call.
    EXPECT_EQ(refusing->GetAnimationStateCount(), 0);
    refusing->BuildAnimationStates();
    // The refused clip is passed over and does not stop the build, so A behind it still gets its
    // state.
    EXPECT_EQ(refusing->GetAnimationStateCount(), 1);
    EXPECT_TRUE(log.Contains("The AnimationClip 'Generic' used by the Animation component 'Hero' must be marked as Legacy."));
}

// ---- Stored form ----

namespace
{
// Builds the 36 bytes of a version-3 component by hand: 4 for the enabled flag, 8 for the default
// clip, 4 for the count, 8 for the single entry, 4 for the wrap mode, 4 for the two flags with
// their padding and 4 for the culling type. Only the integers depend on the byte order.
std::vector<uint8_t> StoredAnimation(bool bigEndian, int32_t wrapMode, bool playAutomatically, bool animatePhysics, int32_t cullingType)
{
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), { 1, 0, 0, 0 }); // m_Enabled, aligned
    ObjectTransferTest::AppendInt(bytes, 0, bigEndian); // m_Animation: m_FileID
    ObjectTransferTest::AppendInt(bytes, 0, bigEndian); // m_PathID
    ObjectTransferTest::AppendInt(bytes, 1, bigEndian); // m_Animations: one entry
    // The entry is a null clip pointer, a file ID and a path ID of 0, which matches the empty PPtr
    // the write test puts in the list.
    ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
    ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
    ObjectTransferTest::AppendInt(bytes, wrapMode, bigEndian);
    bytes.push_back(playAutomatically ? 1 : 0);
    bytes.push_back(animatePhysics ? 1 : 0);
    // The flags take one byte each, so two more bring the culling type back to a multiple of four.
    bytes.insert(bytes.end(), { 0, 0 });
    ObjectTransferTest::AppendInt(bytes, cullingType, bigEndian);
    return bytes;
}

class AnimationStoredForm : public LegacyAnimationFixture
{
protected:
    Animation* Blank()
    {
        Animation* animation = Make<Animation>(kAnimationClassID);
        // Reset supplies the defaults the tests rely on: the write test never sets the
        // play-automatically flag, yet expects it to be stored as 1.
        animation->Reset();
        return animation;
    }
};
}

TEST_F(AnimationStoredForm, WritesTheFieldsInTheirOrderAndReadsCullingTypesTwoAndThreeAsOne)
{
    Animation* written = Blank();
    Animation::Animations one;
    one.push_back(PPtr<AnimationClip>());
    written->SetClips(one);
    written->SetWrapMode(2);
    written->SetAnimatePhysics(true);
    written->SetCullingType(Animation::kCulling_BasedOnRenderers);
    // The flag leaves out the link to the game object, so the bytes begin with m_Enabled.
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*written, kTransferSkipComponentLinks), StoredAnimation(false, 2, true, true, 1));

    const struct
    {
        bool bigEndian;
        int32_t stored;
        int expected;
    } rows[] = { { false, 0, 0 }, { false, 1, 1 }, { false, 2, 1 }, { false, 3, 1 }, { true, 3, 1 }, { true, 0, 0 } };
    // Types 0 and 1 are read as they are, while 2 and 3 become 1. The byte-swapped rows show that
    // this holds after the integer has been put in order.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "big-endian " << row.bigEndian << " culling " << row.stored);
        Animation* read = Blank();
        // Play-automatically is stored as false, against the default of true, so the check below
        // proves that it was read from the bytes.
        const std::vector<uint8_t> bytes = StoredAnimation(row.bigEndian, 4, false, true, row.stored);
        const bool ok = row.bigEndian ? ObjectTransferTest::ReadObject<true>(*read, bytes, kTransferSkipComponentLinks)
                                      : ObjectTransferTest::ReadObject<false>(*read, bytes, kTransferSkipComponentLinks);
        ASSERT_TRUE(ok);
        EXPECT_EQ((int)read->GetCullingType(), row.expected);
        EXPECT_EQ(read->GetWrapMode(), 4);
        EXPECT_FALSE(read->GetPlayAutomatically());
        EXPECT_TRUE(read->GetAnimatePhysics());
        EXPECT_EQ(read->GetClipCount(), 1);
    }
}

TEST_F(AnimationStoredForm, TheTypeTreeNamesEveryFieldWithItsFlags)
{
    TypeTree tree = ObjectTransferTest::GenerateObjectTree(*Blank(), kTransferSkipComponentLinks);
    EXPECT_STREQ(tree.m_Type.c_str(), "Animation");
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::pair<std::string, int>> fields;
    // The mask keeps two flag bits and drops the rest, so other flags can change without failing
    // this test. 0x4000 is expected on the two fields after which StoredAnimation pads to four
    // bytes.
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        fields.emplace_back(child->m_Name.c_str(), child->m_MetaFlag & 0x4800);
    const std::vector<std::pair<std::string, int>> expected = { { "m_Enabled", 0x4000 }, { "m_Animation", 0x800 }, { "m_Animations", 0x800 },
        { "m_WrapMode", 0 }, { "m_PlayAutomatically", 0x800 }, { "m_AnimatePhysics", 0x4000 }, { "m_CullingType", 0 } };
    EXPECT_EQ(fields, expected);
}

// Version 2 stored a visibility flag (in older data "m_AnimateIfVisible") before
// m_PlayAutomatically and no culling type, and older data still calls the physics flag
// m_PlayFixedFrameRate; both byte orders read alike.
TEST_F(AnimationStoredForm, VersionTwoDataReadsTheVisibilityFlagAsCullingByRenderers)
{
    const struct
    {
        bool bigEndian;
        const char* visibilityName;
    } rows[] = { { false, "m_AnimateOnlyIfVisible" }, { true, "m_AnimateOnlyIfVisible" }, { false, "m_AnimateIfVisible" }, { true, "m_AnimateIfVisible" } };
    for (const auto& row : rows)
    {
        const bool bigEndian = row.bigEndian;
        SCOPED_TRACE(testing::Message() << (bigEndian ? "big-endian " : "little-endian ") << row.visibilityName);
        TypeTree tree = ObjectTransferTest::GenerateObjectTree(*Blank(), kTransferSkipComponentLinks);
        tree.m_Version = 2;
        // The current tree is turned into the old layout step by step, so the parts that did not
        // change need no second description.
        TypeTree::iterator field = tree.m_Children.begin();
        while (field != tree.m_Children.end() && std::string(field->m_Name.c_str()) != "m_PlayAutomatically")
            ++field;
        // Stops the test before the end iterator would be read as a field.
        ASSERT_NE(field, tree.m_Children.end());
        // A copy of the neighbouring flag already has the right type and size, so only the name
        // has to change.
        TypeTree visibility = *field;
        visibility.m_Name = row.visibilityName;
        tree.m_Children.insert(field, visibility);
        for (TypeTree& child : tree.m_Children)
            if (std::string(child.m_Name.c_str()) == "m_AnimatePhysics")
                child.m_Name = "m_PlayFixedFrameRate";
        // The culling type is the last field, and version 2 did not have it.
        tree.m_Children.pop_back();

        std::vector<uint8_t> bytes = StoredAnimation(bigEndian, 1, true, true, 0);
        // Cuts off the two flags with their padding and the culling type, 4 + 4 bytes. The three
        // old flags and one byte of padding take their place, so 36 bytes become 28 and then 32.
        bytes.resize(bytes.size() - 8);
        // m_AnimateIfVisible, m_PlayAutomatically, m_PlayFixedFrameRate, then the alignment.
        bytes.insert(bytes.end(), { 1, 1, 1, 0 });
        Animation* read = Blank();
        // Set to false first, so the true read below can come only from the field under its old
        // name.
        read->SetAnimatePhysics(false);
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*read, tree, bytes, (bigEndian ? kTransferSwapEndian : 0) | kTransferSkipComponentLinks));
        // The stored visibility flag is 1 and becomes culling type 1; the tree has no culling type
        // it could have come from.
        EXPECT_EQ((int)read->GetCullingType(), 1);
        EXPECT_TRUE(read->GetAnimatePhysics());
        EXPECT_EQ(read->GetWrapMode(), 1);
    }
}
