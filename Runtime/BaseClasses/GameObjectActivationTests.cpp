// Game object activation: the active state through the parent chain, the post-order walk with
// its deactivation order and wake-up order by kind, re-parenting under active and inactive
// parents, re-entry, the active lists and the searches and broadcasts that use them.
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Runtime/Profiler/ProfilerTestClock.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using Korva::GameObject;
// Compared whole with EXPECT_EQ, so an expected Log fixes the order of the entries as well as
// their text.
typedef std::vector<std::string> Log;

namespace
{
// Components of the kinds the wake-up queue orders, each logging its wake-up.
template<class Base>
class WakeLogger : public Base
{
public:
    WakeLogger(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // The base class wakes first, so whatever its awake logs comes before this entry. The
        // entry carries the class name and no mode, as in "A Animator", which tells it apart from
        // a recorder's "A awake 8".
        Base::AwakeFromLoad(mode);
        ActivityRecorder::s_Lifecycle.push_back(std::string(this->GetName()) + " " + Base::GetClassStringStatic());
    }
};

// Globals, because ActivityRecorder::onDeactivate is a plain function pointer: only a lambda
// without captures converts to it, so the hooks get their targets from here.
GameObject* gReentered = nullptr;
Transform* gMoveDuringDeactivate = nullptr;

class Activation : public ActivityFixture
{
protected:
    void TearDown() override
    {
        // Cleared so that no later test finds pointers to objects that the base TearDown destroys.
        gReentered = nullptr;
        gMoveDuringDeactivate = nullptr;
        ActivityFixture::TearDown();
    }

    // root ─ A ─ A1
    //      └ B
    void MakeHierarchy()
    {
        m_Root = Make("root");
        m_A = Make("A", m_Root);
        m_A1 = Make("A1", m_A);
        m_B = Make("B", m_Root);
    }

    template<class T>
    T* Attach(Transform* owner)
    {
        // Made by C++ type, since WakeLogger registers no class ID that Object::Produce could look
        // up. This way gives no instance ID by itself, so one is assigned next. That must come
        // before the push_back: CreatedObject reads the ID when it is constructed, and
        // DestroyCreatedObjects skips entries whose ID is 0.
        T* component = static_cast<T*>(ProduceObject<T>(MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        Object::AllocateAndAssignInstanceID(component);
        m_Created.push_back(component);
        GameObjectOf(owner).AddComponentInternal(component);
        return component;
    }

    static Log Take()
    {
        // Reading empties the log, so each expectation covers only what happened since the last
        // Take. s_Changes is left alone.
        Log log = ActivityRecorder::s_Lifecycle;
        ActivityRecorder::s_Lifecycle.clear();
        return log;
    }
    // The log without the change messages that transforms send when they are woken.
    static Log TakeWithoutChanges()
    {
        // Filters lines such as "A changed 0x2b". It goes through Take, so the dropped change
        // lines are gone from the shared log too.
        Log log;
        for (const std::string& line : Take())
            if (line.find(" changed ") == std::string::npos)
                log.push_back(line);
        return log;
    }
    static bool IsLinked(Transform* transform)
    {
        // A game object may be in the tagged or the untagged list, so both are walked to their end
        // node and compared by address.
        Korva::GameObjectManager& manager = Korva::GetGameObjectManager();
        for (Korva::GameObjectList* list : { &manager.m_TaggedActiveNodes, &manager.m_UntaggedActiveNodes })
            for (Korva::GameObjectListNode* node = list->begin(); node != list->end(); node = node->m_Next)
                if (node->m_Data == &GameObjectOf(transform))
                    return true;
        return false;
    }

    Transform* m_Root = nullptr;
    Transform* m_A = nullptr;
    Transform* m_A1 = nullptr;
    Transform* m_B = nullptr;
};
}

TEST_F(Activation, HierarchyActivatesAndDeactivatesChildrenFirst)
{
    MakeHierarchy();
    // Marking only sets the switches of the four game objects. The Activate on the root then does
    // the walk, which visits children before their parent: A1, A, B, root.
    GameObjectOf(m_Root).MarkActiveRecursively(true);
    GameObjectOf(m_Root).Activate();
    EXPECT_EQ(TakeWithoutChanges(), (Log{ "A1 awake 8", "A awake 8", "B awake 8", "root awake 8" }));
    for (Transform* t : { m_Root, m_A, m_A1, m_B })
    {
        EXPECT_TRUE(GameObjectOf(t).IsActive()) << t->GetName();
        EXPECT_TRUE(IsLinked(t)) << t->GetName();
    }

    struct Case
    {
        DeactivateOperation operation;
        const char* suffix;
    };
    // The recorder logs the operation as a number, so 0 and 3 in every line show that the
    // operation given to the root reaches the children unchanged.
    const Case cases[] = { { kNormalDeactivate, " deactivate 0" }, { kDeactivateForGameObjectDestroy, " deactivate 3" } };
    for (const Case& c : cases)
    {
        GameObjectOf(m_Root).Deactivate(c.operation);
        // Plain Take here: a change message sent during deactivation would fail the comparison.
        EXPECT_EQ(Take(), (Log{ std::string("A1") + c.suffix, std::string("A") + c.suffix, std::string("B") + c.suffix, std::string("root") + c.suffix }));
        for (Transform* t : { m_Root, m_A, m_A1, m_B })
        {
            EXPECT_FALSE(GameObjectOf(t).IsActive()) << t->GetName();
            EXPECT_FALSE(IsLinked(t)) << t->GetName();
        }
        // The children keep their own switches.
        EXPECT_TRUE(GameObjectOf(m_A1).IsSelfActive());
        // Activating the root alone brings the whole hierarchy back for the next case, because the
        // children's switches stayed on. The wake-up lines are thrown away.
        GameObjectOf(m_Root).Activate();
        Take();
    }
}

TEST_F(Activation, AChildSwitchedOffKeepsItsSubtreeOutUntilSwitchedOn)
{
    MakeHierarchy();
    GameObjectOf(m_Root).MarkActiveRecursively(true);
    // The order of the three marks matters, as each one overwrites the subtree below it. The
    // result is root on, B on, A off and A1 on, so only A holds A1 back.
    GameObjectOf(m_A).MarkActiveRecursively(false);
    GameObjectOf(m_A1).MarkActiveRecursively(true);
    GameObjectOf(m_Root).Activate();
    EXPECT_EQ(TakeWithoutChanges(), (Log{ "B awake 8", "root awake 8" }));
    EXPECT_FALSE(GameObjectOf(m_A1).IsActive());
    EXPECT_FALSE(IsLinked(m_A1));

    // A's parent is already active, so the switch takes effect at once and wakes A1 along with A,
    // child first.
    GameObjectOf(m_A).SetSelfActive(true);
    EXPECT_EQ(TakeWithoutChanges(), (Log{ "A1 awake 8", "A awake 8" }));
    EXPECT_TRUE(IsLinked(m_A1));
}

TEST_F(Activation, SwitchesUnderAnInactiveParentTellNobody)
{
    MakeHierarchy();
    // Sets the switches of A and A1 only; the root stays off as Make left it.
    GameObjectOf(m_A).MarkActiveRecursively(true);
    // Switching a child on under an inactive root changes nothing in the hierarchy.
    GameObjectOf(m_A).Activate();
    EXPECT_FALSE(GameObjectOf(m_A).IsActive());
    // Deactivating an inactive game object whose switch is on only clears the switch.
    GameObjectOf(m_A1).Deactivate(kNormalDeactivate);
    EXPECT_FALSE(GameObjectOf(m_A1).IsSelfActive());
    // One empty log covers both steps above: neither the activation of A nor the deactivation of
    // A1 reached a recorder.
    EXPECT_EQ(Take(), Log{});

    // Activating an active game object does nothing at all.
    GameObjectOf(m_Root).Activate();
    Take();
    GameObjectOf(m_Root).Activate();
    EXPECT_EQ(Take(), Log{});
}

TEST_F(Activation, ComponentsWakeByKindAfterTheWalk)
{
    MakeHierarchy();
    // The components are attached in an order unlike the expected one, with a script first, so the
    // result can't come from the order of adding.
    Attach<WakeLogger<MonoBehaviour> >(m_Root);
    Attach<WakeLogger<Animator> >(m_A);
    Attach<WakeLogger<Rigidbody> >(m_A1);
    Attach<WakeLogger<MonoBehaviour> >(m_A1);
    Attach<WakeLogger<Rigidbody> >(m_B);
    Take();
    GameObjectOf(m_Root).MarkActiveRecursively(true);
    GameObjectOf(m_Root).Activate();

    const Log log = TakeWithoutChanges();
    // Scripts of one execution order wake by descending instance ID.
    const int rootScript = GameObjectOf(m_Root).GetComponentT<MonoBehaviour>()->GetInstanceID();
    const int childScript = GameObjectOf(m_A1).GetComponentT<MonoBehaviour>()->GetInstanceID();
    // The test doesn't rely on which script got the higher ID. With 20 for the root's script and
    // 12 for A1's, the root's comes first; with the numbers swapped, A1's does.
    const Log scripts = rootScript > childScript ? Log{ "root MonoBehaviour", "A1 MonoBehaviour" } : Log{ "A1 MonoBehaviour", "root MonoBehaviour" };
    // Rigidbodies wake first, then the recorders, then the Animator, then the scripts. Within the
    // first two groups the walk order still shows: A1 before B, and A1, A, B, root.
    Log expected = { "A1 Rigidbody", "B Rigidbody", "A1 awake 8", "A awake 8", "B awake 8", "root awake 8", "A Animator" };
    expected.insert(expected.end(), scripts.begin(), scripts.end());
    EXPECT_EQ(log, expected);
}

TEST_F(Activation, ReparentingFollowsTheNewParentAfterTheChangeMessage)
{
    Transform* on = Make("on");
    // Never activated, so a game object moved under it has to go inactive.
    Transform* off = Make("off");
    Transform* moved = Make("moved", on);
    Make("child", moved);
    GameObjectOf(on).MarkActiveRecursively(true);
    GameObjectOf(on).Activate();
    Take();

    ASSERT_TRUE(moved->SetParent(off, 0));
    // The moved transform gets its message while still active. Then the deactivation walk runs,
    // child first, and only after it does the message reach the child.
    EXPECT_EQ(Take(), (Log{ "moved changed 0x2b", "child deactivate 0", "moved deactivate 0", "child changed 0x2b" }));
    EXPECT_FALSE(GameObjectOf(moved).IsActive());
    // The switch stays on, which is why the SetParent below wakes the subtree without any call to
    // Activate.
    EXPECT_TRUE(GameObjectOf(moved).IsSelfActive());

    ASSERT_TRUE(moved->SetParent(on));
    EXPECT_EQ(TakeWithoutChanges(), (Log{ "child awake 8", "moved awake 8" }));
    EXPECT_TRUE(GameObjectOf(moved).IsActive());
    EXPECT_TRUE(IsLinked(moved));
}

TEST_F(Activation, ParentChangeOfAStateNeverComputedDoesNothing)
{
    GameObject* gameObject = MakeGameObject("fresh");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    // Paired by hand: nothing asks for the active state.
    GameObject::AddComponentInternal(*gameObject, *transform);
    gameObject->MarkActiveRecursively(true);
    // The switch is on, but without a computed state to compare with, the call doesn't put the
    // game object in an active list.
    gameObject->TransformParentHasChanged();
    EXPECT_FALSE(IsLinked(transform));
    // Checked last, since asking is what computes the state. With the switch on and no parent the
    // answer is true.
    EXPECT_TRUE(gameObject->IsActive());
}

TEST_F(Activation, SwitchingAGameObjectFromItsOwnDeactivationIsRefused)
{
    MakeHierarchy();
    GameObjectOf(m_Root).MarkActiveRecursively(true);
    GameObjectOf(m_Root).Activate();
    gReentered = &GameObjectOf(m_A);
    RecorderOf(m_A).onDeactivate = [] { gReentered->SetSelfActive(true); };
    gMoveDuringDeactivate = m_A1;
    // A1 is deactivated before A, so this attempt to leave the hierarchy comes first, while A is
    // still in the middle of its own deactivation.
    RecorderOf(m_A1).onDeactivate = [] { gMoveDuringDeactivate->SetParent(nullptr); };
    Take();

    SerializeTest::LogCapture log;
    GameObjectOf(m_Root).Deactivate(kNormalDeactivate);
    // Each hook is refused once, with its own message: switching A on from inside its
    // deactivation, and moving A1 away from a parent being deactivated.
    EXPECT_EQ(log.Count("GameObject is already being activated or deactivated."), 1);
    EXPECT_EQ(log.Count("Cannot change GameObject hierarchy while activating or deactivating the parent."), 1);
    // The outer walk finishes the hierarchy.
    EXPECT_EQ(TakeWithoutChanges(), (Log{ "A1 deactivate 0", "A deactivate 0", "B deactivate 0", "root deactivate 0" }));
    EXPECT_EQ(m_A1->GetParent(), m_A);
    EXPECT_FALSE(GameObjectOf(m_A).IsActive());
}

TEST_F(Activation, AbsolutePathsSearchActiveGameObjects)
{
    // The names are chosen to collide: "Her" is a prefix of "Hero" and has an "Arm" too, and a
    // second "Hero" sits below "Base".
    Transform* hero = Make("Hero");
    Transform* arm = Make("Arm", hero);
    Transform* her = Make("Her");
    Make("Arm", her);
    Transform* base = Make("Base");
    Transform* nestedHero = Make("Hero", base);
    Transform* hidden = Make("Hidden", hero);
    for (Transform* root : { hero, her, base })
    {
        GameObjectOf(root).MarkActiveRecursively(true);
        GameObjectOf(root).Activate();
    }
    // Has to follow the loop, because marking hero recursively switches hidden on as well.
    GameObjectOf(hidden).Deactivate(kNormalDeactivate);

    EXPECT_EQ(FindActiveTransformWithPath("/Hero"), hero);
    EXPECT_EQ(FindActiveTransformWithPath("Hero/Arm"), arm);
    EXPECT_EQ(FindActiveTransformWithPath("/Base/Hero"), nestedHero);
    EXPECT_EQ(FindActiveTransformWithPath("Hero/Hidden"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("/"), nullptr);
    // Part of a name doesn't match, although both "Hero" and "Her" begin with it.
    EXPECT_EQ(FindActiveTransformWithPath("He"), nullptr);
    // The leading slash makes the search start from the roots; arm itself has no child called
    // "Hero".
    EXPECT_EQ(FindRelativeTransformWithPath(arm, "/Hero/Arm"), arm);
    // Not a root: the root-only search skips the nested one.
    GameObjectOf(hero).Deactivate(kNormalDeactivate);
    EXPECT_EQ(FindActiveTransformWithPath("/Hero"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("Hero"), nestedHero);
}

TEST_F(Activation, BroadcastReachesTheSubtreeInPreOrder)
{
    MakeHierarchy();
    MessageData data = MessageData::Int(7);
    // The root was never activated, so this also shows that a broadcast reaches inactive game
    // objects. Parents come before children here, the reverse of the activation walk.
    m_Root->BroadcastMessageAny(kTransformChanged, data);
    const std::vector<ActivityRecorder::Change> expected = { { "root", 7 }, { "A", 7 }, { "A1", 7 }, { "B", 7 } };
    EXPECT_EQ(ActivityRecorder::s_Changes, expected);
}

TEST_F(Activation, ResetOfATransformOnAGameObjectSendsTheFullMask)
{
    Transform* t = Make("t");
    // Make also resets the transform, but before it has a game object, and clears both lists
    // afterwards. The one entry therefore comes from this call.
    t->Reset();
    EXPECT_EQ(ActivityRecorder::s_Changes, (std::vector<ActivityRecorder::Change>{ { "t", 0x2B } }));
}

TEST_F(Activation, SwitchesAreProfiledOnlyWhenTheyActivate)
{
    // The clock is installed before the profiler starts and removed after its cleanup, so the
    // profiler runs on test time throughout.
    ProfilerTestClock::Install(1000000000ull);
    KorvaProfiler::Initialize();
    KorvaProfiler::Get()->SetEnabled(true);
    Transform* t = Make("t");
    // Each pass first records the frame before it and then opens a new one, so the work of one
    // pass can be read only after the next has begun. That is what the empty last pass is for.
    auto pass = [](const std::function<void()>& work) {
        KorvaProfiler::RecordPreviousFrame(kProfilerGame);
        KorvaProfiler::StartNewFrame(kProfilerGame);
        work();
    };
    pass([] {});
    pass([&] {
        GameObjectOf(t).Activate();
        GameObjectOf(t).Activate();
        GameObjectOf(t).Deactivate(kNormalDeactivate);
        GameObjectOf(t).Deactivate(kNormalDeactivate);
    });
    pass([] {});
    // The newest recorded frame, which holds the samples of the middle pass.
    const ProfilerFrameData* frame = KorvaProfiler::Get()->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    Log names;
    for (const ProfilerSample& sample : frame->m_ThreadData[0].m_AllSamples)
    {
        // A sample may have no information, which is tested before the name is read. rfind with
        // position 0 matches only at the start, so it is a prefix test.
        if (sample.information == nullptr || std::string(sample.information->name).rfind("GameObject.", 0) != 0)
            continue;
        names.push_back(sample.information->name);
        EXPECT_EQ(sample.information->group, kProfilerScripts);
    }
    // The frame must not be read after this. The names are string copies, so they can still be
    // compared below.
    KorvaProfiler::Cleanup();
    ProfilerTestClock::Uninstall();
    // The second activation finds the game object active; deactivation is always sampled.
    EXPECT_EQ(names, (Log{ "GameObject.Activate", "GameObject.Deactivate", "GameObject.Deactivate" }));
}
