// AnimatorController: its stored form through every reader (pinned paddings, old layouts, bad
// data), the clip links and binding set made at wake-up, and the notices to its users.
#include "Runtime/Animation/AnimatorController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/AnimatorControllerTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/animation/avatarInstanceTestUtility.h"
#include "Runtime/kinetra/animation/avatarevaluation.h"
#include "Runtime/kinetra/math/xform.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"
#include "Tools/DataFolderBuilder/AnimatorControllerFixtures.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TypeTree.h"

using namespace ControllerTest;
using KorvaEngine::Animation::AnimationSetBindings;

namespace
{


// Through the object's transfer slots (other test headers have their own WriteObject).
template<bool kSwap>
std::vector<uint8_t> StoreController(Object& object)
{
    // Storing can change the object: a controller without a constant holds an empty one
    // afterwards, since the writer visits the same Transfer code as a reader.
    return ObjectTransferTest::WriteWith<kSwap>([&object](auto& write) { object.VirtualRedirectTransfer(write); });
}
// The result tells only whether the stream could be read. A constant that was read whole but then
// discarded by its checks still gives true, so callers look at GetAsset() too.
template<bool kSwap>
bool LoadController(Object& object, const std::vector<uint8_t>& stored)
{
    return ObjectTransferTest::ReadWith<kSwap>([&object](auto& read) { object.VirtualRedirectTransfer(read); }, stored);
}

// The tolerant read of a value stored with the given tree, from the user-data allocator.
template<class T>
bool ReadTolerant(T& value, const TypeTree& tree, const std::vector<uint8_t>& stored, kinetra::memory::Allocator& allocator, const char* className)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader source(bytes);
    SafeBinaryRead read;
    CachedReader& cache = read.Init(tree, 0, (int64_t)bytes.size(), 0);
    cache.InitRead(source, 0, bytes.size());
    // Must be set before Transfer runs, because the records behind offset pointers are allocated
    // from the user data while they are visited.
    read.SetUserData(&allocator);
    // className has to be the type name the tree was described with. Without a match the value
    // keeps what it held, which the callers' field checks then show.
    if (read.BeginTransfer("Base", className) != SafeBinaryRead::kNotFound)
    {
        value.Transfer(read);
        read.EndTransfer();
    }
    cache.End();
    return !read.DidReadFail();
}

// The layout of a blend-tree node before the 1D data had a record of its own.
struct Version1Node
{
    // Names, types and order here are the old stored layout itself. Changing one changes what the
    // conversion test feeds to the current node.
    uint32_t m_BlendType = 0;
    uint32_t m_BlendEventID = 0x5BEED001;
    uint32_t m_BlendEventYID = 0xFFFFFFFF;
    dynamic_array<uint32_t> m_ChildIndices { MemLabelId(kMemTempAllocId) };
    dynamic_array<float> m_ChildThresholdArray { MemLabelId(kMemTempAllocId) };
    uint32_t m_ClipID = 0xFFFFFFFF;
    float m_Duration = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;
    // When false, the thresholds are left out of the tree and the bytes alike, as if the field had
    // never been stored.
    bool withThresholds = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the described tree, and it is how the current node's reader can
        // tell this layout from its own.
        transfer.SetVersion(1);
        TRANSFER(m_BlendType);
        TRANSFER(m_BlendEventID);
        TRANSFER(m_BlendEventYID);
        TRANSFER(m_ChildIndices);
        if (withThresholds)
            TRANSFER(m_ChildThresholdArray);
        TRANSFER(m_ClipID);
        TRANSFER(m_Duration);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_Mirror);
        // Pads the single bool to 4 bytes. With two children and two thresholds the node takes 12
        // + 12 + 12 + 12 + 1 + 3 = 52 bytes.
        transfer.Align();
    }
};

// A controller constant whose layers are stored under their old name.
struct HumanLayerController
{
    // Borrowed, not owned: the arrays written below are those of a real constant.
    kinetra::animation::ControllerConstant* constant;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The wrappers refer to the constant's own pointer and count, so the layers are written as
        // they stand and only the field name differs.
        OffsetPtrArrayTransfer<OffsetPtr<kinetra::animation::LayerConstant> > layers(constant->m_LayerArray, constant->m_LayerCount, transfer.GetUserData());
        transfer.Transfer(layers, "m_HumanLayerArray");
        OffsetPtrArrayTransfer<OffsetPtr<kinetra::statemachine::StateMachineConstant> > machines(constant->m_StateMachineArray, constant->m_StateMachineCount,
            transfer.GetUserData());
        transfer.Transfer(machines, "m_StateMachineArray");
        transfer.Transfer(constant->m_Values, "m_Values");
        transfer.Transfer(constant->m_DefaultValues, "m_DefaultValues");
    }
};

class AnimatorControllerTest : public Fixture
{
protected:
    // Two layers over a single state machine, which several tests count on. It lives in the
    // fixture's allocator, so a controller that is handed it does not own it.
    kinetra::animation::ControllerConstant* RichConstant() { return CreateSampleControllerConstant(m_Allocator); }

    // The controller is not woken, so it has no clip links and no binding set. size is stored as
    // it is given and decides how much memory a later read reserves.
    AnimatorController* MakeStored(kinetra::animation::ControllerConstant* constant, uint32_t size)
    {
        AnimatorController* controller = Make<AnimatorController>(kAnimatorControllerClassID);
        controller->SetName("Hero");
        AnimatorControllerTestAccess::SetController(*controller, constant, size);
        ProccessString(AnimatorControllerTestAccess::GetTOS(*controller), "Base Layer");
        ProccessString(AnimatorControllerTestAccess::GetTOS(*controller), "Idle");
        return controller;
    }
    AnimatorController* MakeEmpty() { return Make<AnimatorController>(kAnimatorControllerClassID); }
};

TEST_F(AnimatorControllerTest, EveryReaderReadsBackWhatWasWritten)
{
    AnimatorController* source = MakeStored(RichConstant(), 16384);
    // Checked before anything is stored, so that a null asset after a read points to the reading
    // and not to the sample.
    ASSERT_TRUE(kinetra::animation::ValidateControllerConstant(*source->GetAsset(), "source"));
    const std::vector<uint8_t> plain = StoreController<false>(*source);
    const std::vector<uint8_t> swapped = StoreController<true>(*source);
    // The tolerant reader finds the fields through this tree. It reads the same plain bytes as the
    // first reader.
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*source);

    struct Case
    {
        const char* reader;
        std::function<bool(AnimatorController&)> read;
    };
    const Case cases[] = {
        { "plain", [&](AnimatorController& c) { return LoadController<false>(c, plain); } },
        { "byte-swapping", [&](AnimatorController& c) { return LoadController<true>(c, swapped); } },
        { "tolerant", [&](AnimatorController& c) { return ObjectTransferTest::ReadWithTree(c, tree, plain); } },
    };
    for (const Case& c : cases)
    {
        AnimatorController* read = MakeEmpty();
        ASSERT_TRUE(c.read(*read)) << c.reader;
        ASSERT_NE(read->GetAsset(), nullptr) << c.reader;
        EXPECT_EQ(read->GetAsset()->m_LayerCount, 2u) << c.reader;
        EXPECT_EQ(read->GetAsset()->m_LayerArray[1]->m_StateMachineMotionSetIndex, 1u) << c.reader;
        // ProccessString returns the ID of a name, here one that is already in the source's table.
        // The table read back has to map that ID to the same text.
        EXPECT_EQ(read->StringFromID(ProccessString(AnimatorControllerTestAccess::GetTOS(*source), "Idle")), "Idle") << c.reader;
        EXPECT_EQ(read->GetControllerSize(), 16384u) << c.reader;
        // The stored size covers the constant, which lands in the one block reserved for it.
        EXPECT_EQ(AnimatorControllerTestAccess::GetConstantBlockCount(*read), 1u) << c.reader;
        // Written again, the read controller gives the same bytes: every field came back.
        EXPECT_EQ(StoreController<false>(*read), plain) << c.reader;
    }
}

TEST_F(AnimatorControllerTest, StoredPaddingFollowsTheFieldSizes)
{
    // count, values, padding to 4, then five empty arrays.
    kinetra::ValueArrayConstant* fiveBools = kinetra::CreateValueArrayConstant(kinetra::kBoolType, 5, m_Allocator);
    // Five one-byte values do not end on a 4-byte boundary, so a missing alignment shows: 4 + 5 +
    // 3 + 20 = 32 bytes.
    kinetra::ValueArray* values = kinetra::CreateValueArray(fiveBools, m_Allocator);
    EXPECT_EQ(ObjectTransferTest::WriteValue<false>(*values).size(), 4u + 5u + 3u + 5u * 4u);

    TOSVector names;
    ProccessString(names, "Jumps");
    const std::vector<uint8_t> table = ObjectTransferTest::WriteWith<false>([&names](auto& write) { write.Transfer(names, "m_TOS"); });
    // The entry count, then one entry of ID, text length, the five letters of "Jumps" and 3 bytes
    // of padding, 20 bytes together. A name of four letters would need no padding and would hide
    // its absence.
    EXPECT_EQ(table.size(), 4u + (4u + 4u + 5u + 3u));

    struct Case
    {
        const char* record;
        size_t size;
        size_t expected;
    };
    kinetra::animation::LayerConstant layer;
    kinetra::statemachine::StateConstant state;
    kinetra::statemachine::TransitionConstant transition;
    kinetra::animation::BlendTreeNodeConstant node;
    void* previous = nullptr;
    (void)previous;
    // A writer visits offset pointers as a reader does and may have to create their targets, so it
    // needs an allocator in its user data as well.
    auto written = [this](auto& record) {
        return ObjectTransferTest::WriteWith<false>([&record, this](auto& write) {
            write.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_Allocator));
            record.Transfer(write);
        });
    };
    // The sums are written field by field so that a mismatch can be traced to one. They come to
    // 36, 40, 28 and 56 bytes, all multiples of 4 because the trailing bools are padded.
    const Case cases[] = {
        // two state machine fields, body mask, skeleton mask count, binding, mode, weight, 2 bools + 2
        { "LayerConstant", written(layer).size(), 4 + 4 + 8 + 4 + 4 + 4 + 4 + 2 + 2 },
        // four arrays, three IDs, speed, cycle offset, 3 bools + 1
        { "StateConstant", written(state).size(), 4 * 4 + 3 * 4 + 4 + 4 + 3 + 1 },
        // conditions, destination, ID, user ID, duration, offset, 1 bool + 3
        { "TransitionConstant", written(transition).size(), 4 + 5 * 4 + 1 + 3 },
        // three IDs, children, 1D data, 2D data of five arrays, clip, duration, cycle offset, 1 bool + 3
        { "BlendTreeNodeConstant", written(node).size(), 3 * 4 + 4 + 4 + 5 * 4 + 3 * 4 + 1 + 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, c.expected) << c.record;
}

TEST_F(AnimatorControllerTest, EmptyAndUnsizedControllersLoad)
{
    // Written without a constant: an empty constant is written and reads back empty.
    AnimatorController* empty = MakeEmpty();
    const std::vector<uint8_t> bytes = StoreController<false>(*empty);
    // The store above created this constant in the source itself, which had none before.
    ASSERT_NE(empty->GetAsset(), nullptr);
    AnimatorController* read = MakeEmpty();
    ASSERT_TRUE(LoadController<false>(*read, bytes));
    ASSERT_NE(read->GetAsset(), nullptr);
    EXPECT_EQ(read->GetAsset()->m_LayerCount, 0u);
    // An empty array has to come back as a null pointer, not as a pointer to nothing beside a
    // count of 0.
    EXPECT_TRUE(read->GetAsset()->m_LayerArray.IsNull());
    EXPECT_EQ(read->GetAsset()->m_StateMachineCount, 0u);
    EXPECT_EQ(read->GetAsset()->m_Values->m_Count, 0u);
    EXPECT_EQ(read->GetAsset()->m_DefaultValues->m_FloatCount, 0u);

    // A stored size of 0 reserves nothing and still loads.
    AnimatorController* unsized = MakeStored(RichConstant(), 0);
    // With m_ControllerSize at 0, TransferConstant asks for no reservation and the allocator takes
    // its blocks as they are needed.
    const std::vector<uint8_t> stored = StoreController<false>(*unsized);
    AnimatorController* readUnsized = MakeEmpty();
    ASSERT_TRUE(LoadController<false>(*readUnsized, stored));
    ASSERT_NE(readUnsized->GetAsset(), nullptr);
    EXPECT_EQ(readUnsized->GetAsset()->m_LayerCount, 2u);
    // A stored size too small only costs further blocks.
    AnimatorControllerTestAccess::SetControllerSize(*unsized, 64);
    // The reservation is now at most 64 + 15 = 79 bytes, far less than the constant needs, so the
    // rest spills into further blocks.
    AnimatorController* readSmall = MakeEmpty();
    ASSERT_TRUE(LoadController<false>(*readSmall, StoreController<false>(*unsized)));
    EXPECT_GT(AnimatorControllerTestAccess::GetConstantBlockCount(*readSmall), 1u);
    // How the constant is spread over blocks must not show in its stored form.
    EXPECT_EQ(StoreController<false>(*readSmall), StoreController<false>(*unsized));

    // A fresh controller has nothing.
    AnimatorController* fresh = MakeEmpty();
    EXPECT_EQ(fresh->GetAsset(), nullptr);
    EXPECT_EQ(fresh->GetAnimationSetBindings(), nullptr);
    EXPECT_TRUE(fresh->GetAnimationClips().empty());
    // Waking without a constant returns before any clip is linked, and a later request for the set
    // builds nothing either.
    fresh->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(fresh->GetAnimationSetBindings(), nullptr);
}

TEST_F(AnimatorControllerTest, BadStoredDataIsDroppedWithAnError)
{
    AnimatorController* source = MakeStored(RichConstant(), 4096);
    std::vector<uint8_t> bytes = StoreController<false>(*source);

    // A huge stored size is not reserved as it stands, and a cut stream fails the read.
    {
        // The size plus 15 would ask for nearly 4 GiB. The reservation is cut to what the
        // remaining bytes of the stream could fill, at 16 bytes of memory per stored byte.
        AnimatorController* huge = MakeStored(RichConstant(), 0xFFFFFFF0u);
        const std::vector<uint8_t> hugeBytes = StoreController<false>(*huge);
        AnimatorController* read = MakeEmpty();
        // Taken after the controller exists, so the difference covers the read alone. It has to
        // stay under 1 MiB.
        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemAnimation);
        EXPECT_TRUE(LoadController<false>(*read, hugeBytes));
        EXPECT_LT(GetMemoryManager().GetAllocatedMemory(kMemAnimation) - before, (size_t)1 << 20);
    }
    {
        SerializeTest::LogCapture log;
        AnimatorController* read = MakeEmpty();
        // The name is stored ahead of the constant and survives the cut, which is why the error
        // line can still quote 'Hero'.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + (long)bytes.size() / 2);
        EXPECT_FALSE(LoadController<false>(*read, cut));
        EXPECT_EQ(read->GetAsset(), nullptr);
        EXPECT_NE(log.Stop().find("'Hero'"), std::string::npos);
    }
    // A layer naming a state machine the controller lacks fails the checks.
    source->GetAsset()->m_LayerArray[1]->m_StateMachineIndex = 7;
    // Writing makes no checks, so the bad index 7 reaches the bytes. The sample has one state
    // machine, which leaves 0 as the only valid index.
    bytes = StoreController<false>(*source);
    {
        SerializeTest::LogCapture log;
        AnimatorController* read = MakeEmpty();
        // The stream is whole this time. It is the validation after the read that drops the
        // constant.
        LoadController<false>(*read, bytes);
        EXPECT_EQ(read->GetAsset(), nullptr);
        // Waking the emptied controller must not build a set from the constant it no longer has.
        read->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(read->GetAnimationSetBindings(), nullptr);
        EXPECT_NE(log.Stop().find("AnimatorController 'Hero'"), std::string::npos);
    }
}

// A speed, a transition duration or a parameter default that is not finite makes NaN of the states'
// times and weights: the controller is discarded with one line naming the field by its stored
// path, and the names and clips stay.
TEST_F(AnimatorControllerTest, AStoredFloatThatIsNotFiniteDiscardsTheControllerWithALine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct Row
    {
        const char* name;
        // Spoils one float of a fresh sample before it is stored.
        std::function<void(kinetra::animation::ControllerConstant&)> store;
        // Matched as a part of the log line, so a row may leave out the front of the path.
        // Following a stored pointer adds a ".data" step: the first machine's first state is
        // m_StateMachineArray[0].data.m_StateConstantArray[0].data.
        const char* line;
    } rows[] = {
        { "a state speed of +inf", [inf](kinetra::animation::ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_Speed = inf; },
            "AnimatorController 'Hero': m_Controller.m_StateMachineArray[0].data.m_StateConstantArray[0].data.m_Speed is not finite; the controller is discarded." },
        { "a transition duration of NaN",
            [nan](kinetra::animation::ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_TransitionDuration = nan; },
            "m_StateConstantArray[0].data.m_TransitionConstantArray[0].data.m_TransitionDuration is not finite; the controller is discarded." },
        { "a layer weight of -inf", [inf](kinetra::animation::ControllerConstant& c) { c.m_LayerArray[1]->m_DefaultWeight = -inf; },
            "AnimatorController 'Hero': m_Controller.m_LayerArray[1].data.m_DefaultWeight is not finite; the controller is discarded." },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new sample for each row, so that the value spoiled by one row cannot trigger the line
        // of the next.
        kinetra::animation::ControllerConstant* constant = RichConstant();
        row.store(*constant);
        AnimatorController* source = MakeStored(constant, 4096);
        const std::vector<uint8_t> bytes = StoreController<false>(*source);
        // Capturing starts after the store, so the lines counted below come from the read.
        SerializeTest::LogCapture log;
        AnimatorController* read = MakeEmpty();
        // The bytes are well formed, so the read reports success. Only the null asset and the log
        // line show that the controller was discarded.
        EXPECT_TRUE(LoadController<false>(*read, bytes));
        EXPECT_EQ(read->GetAsset(), nullptr);
        EXPECT_EQ(log.Count(row.line), 1) << log.Stop();
        // Counts over the whole log: one bad float gives one line and is not reported again under
        // another path.
        EXPECT_EQ(log.Count("not finite"), 1);
        EXPECT_EQ(AnimatorControllerTestAccess::GetTOS(*read).size(), AnimatorControllerTestAccess::GetTOS(*source).size());
    }
}

TEST_F(AnimatorControllerTest, WakingTwiceLinksAndBuildsOnce)
{
    AnimationClip* walk = MakeClip("Walk");
    AnimationClip* run = MakeClip("Run");
    // MakeController already wakes the controller, which makes the explicit AwakeFromLoad further
    // down the second wake.
    AnimatorController* controller = MakeController({ walk, run, walk });
    AnimationSetBindings* set = controller->GetAnimationSetBindings();
    ASSERT_NE(set, nullptr);
    // The clip listed twice is linked twice.
    EXPECT_EQ(controller->GetAnimationClipUsers().size(), 3u);
    EXPECT_EQ(walk->GetUserList().size(), 2u);
    // The existing set makes this return at once. The unchanged pointer shows that nothing was
    // rebuilt.
    controller->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(controller->GetAnimationSetBindings(), set);
    EXPECT_EQ(controller->GetAnimationClipUsers().size(), 3u);
    // Called directly, this skips the early return in AwakeFromLoad, so the registration itself
    // must not add links twice. The count stays 3 instead of growing to 6 or 9.
    controller->RegisterAnimationClips();
    controller->RegisterAnimationClips();
    EXPECT_EQ(controller->GetAnimationClipUsers().size(), 3u);
    EXPECT_EQ(run->GetUserList().size(), 1u);
    // MakeController fills no name table, and an ID without an entry gives the empty string, 0
    // included.
    EXPECT_EQ(controller->StringFromID(0), "");
    EXPECT_EQ(controller->StringFromID(12345), "");
}

TEST_F(AnimatorControllerTest, AChangedClipReachesEveryUserAndTheSetIsBuiltAnew)
{
    AnimationClip* walk = MakeClip("Walk");
    AnimatorController* controller = MakeController({ walk });
    ProbeComponent* first = AddUser(*controller);
    ProbeComponent* second = AddUser(*controller);
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    // The notice takes two steps: the clip tells the controller, whose OnDidModifyMotion tells its
    // own users and then drops the set. The next request finds the rebuild flag raised and builds
    // a new one.
    walk->NotifyObjectUsers(kDidModifyMotion);
    // The user added last hears first. The list holds these two entries alone because the users
    // joined after the controller had woken.
    EXPECT_EQ(Notices(), (std::vector<const void*> { second, first }));
    // Rebuilt on request, from the clip as it is now.
    EXPECT_NE(controller->GetAnimationSetBindings(), nullptr);
}

TEST_F(AnimatorControllerTest, RepeatedClipChangesDoNotGrowTheController)
{
    AnimationClip* walk = MakeClip("Walk");
    AnimatorController* controller = MakeController({ walk });
    AddUser(*controller);
    AnimationCurve curve;
    curve.AddKey(KeyframeTpl<float>(0.0f, 1.0f));
    curve.AddKey(KeyframeTpl<float>(1.0f, 2.0f));
    // One change and one rebuild come before the baseline, so that memory taken once by the first
    // edit does not count as growth.
    walk->SetCurve("", kTransformClassID, nullptr, "m_LocalPosition.x", &curve, false);
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    const size_t afterOneRebuild = GetMemoryManager().GetAllocatedMemory(kMemAnimation);
    for (int i = 0; i < 100; ++i)
    {
        // The same curve is set again, so the clip needs no more room than before. What could pile
        // up is a binding set left over from an earlier round.
        walk->SetCurve("", kTransformClassID, nullptr, "m_LocalPosition.x", &curve, false);
        ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    }
    // An exact comparison works because dropping a set releases the whole binding allocator, and
    // the rebuilt set takes the same amount again.
    EXPECT_EQ(GetMemoryManager().GetAllocatedMemory(kMemAnimation), afterOneRebuild);
}

TEST_F(AnimatorControllerTest, DestroyingTellsUsersFirstAndAnUnlinkingUserStopsNoOne)
{
    AnimationClip* walk = MakeClip("Walk");
    AnimatorController* controller = MakeController({ walk });
    ProbeComponent* first = AddUser(*controller);
    AddUser(*controller);
    ProbeComponent* third = AddUser(*controller);
    // The middle user leaves while the notice goes round.
    Notices().clear();
    NodeOf(1).Clear();
    DestroySingleObject(controller);
    // A lower bound, since destroying a controller may send its users more than one notice. The
    // order is fixed for the first two.
    ASSERT_GE(Notices().size(), 2u);
    EXPECT_EQ(Notices()[0], third);
    EXPECT_EQ(Notices()[1], first);
    // Destruction also unlinks the users' own nodes, so a surviving user keeps no link to a
    // controller that is gone.
    EXPECT_FALSE(NodeOf(0).IsConnected());
    // The link in the other direction goes as well: the clip no longer lists the controller among
    // its users.
    EXPECT_EQ(walk->GetUserList().size(), 0u);
}
TEST_F(AnimatorControllerTest, OldLayoutsAreConverted)
{
    // A version-1 node: its thresholds go into a new 1D record, and no 2D data appears.
    Version1Node old;
    old.m_ChildIndices.push_back(1);
    old.m_ChildIndices.push_back(2);
    old.m_ChildThresholdArray.push_back(-1.0f);
    old.m_ChildThresholdArray.push_back(2.5f);
    // Described under the current record's type name, which ReadTolerant asks for when it opens
    // the base field.
    const TypeTree oldTree = ObjectTransferTest::DescribeStored(old, "BlendTreeNodeConstant");
    const std::vector<uint8_t> oldBytes = ObjectTransferTest::WriteValue<false>(old);
    kinetra::animation::BlendTreeNodeConstant node;
    ASSERT_TRUE(ReadTolerant(node, oldTree, oldBytes, m_Allocator, "BlendTreeNodeConstant"));
    ASSERT_FALSE(node.m_Blend1dData.IsNull());
    ASSERT_EQ(node.m_Blend1dData->m_ChildCount, 2u);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[0], -1.0f);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[1], 2.5f);
    EXPECT_TRUE(node.m_Blend2dData.IsNull());
    // The child indices kept their field name, so they arrive without conversion.
    EXPECT_EQ(node.m_ChildCount, 2u);

    // Without thresholds the new 1D record stays empty.
    Version1Node bare;
    bare.withThresholds = false;
    kinetra::animation::BlendTreeNodeConstant bareNode;
    ASSERT_TRUE(ReadTolerant(bareNode, ObjectTransferTest::DescribeStored(bare, "BlendTreeNodeConstant"), ObjectTransferTest::WriteValue<false>(bare),
        m_Allocator, "BlendTreeNodeConstant"));
    // The 1D record is created even when there is nothing to move into it, so code using the node
    // finds an empty record and not a null pointer.
    ASSERT_FALSE(bareNode.m_Blend1dData.IsNull());
    EXPECT_EQ(bareNode.m_Blend1dData->m_ChildCount, 0u);

    // The current node's 1D data is stored and matched under the 2D data's type string.
    kinetra::animation::BlendTreeNodeConstant current;
    const TypeTree currentTree = ObjectTransferTest::DescribeStored(current, "BlendTreeNodeConstant");
    // Will point into a string owned by currentTree, so the tree has to live as long as this
    // pointer is used.
    const char* storedType = nullptr;
    // A stored pointer is a field with its target as first child. The type string that matters is
    // the child's, not the field's own.
    for (const TypeTree& field : currentTree.m_Children)
        if (field.m_Name == "m_Blend1dData" && !field.m_Children.empty())
            storedType = field.m_Children.front().m_Type.c_str();
    ASSERT_NE(storedType, nullptr);
    EXPECT_STREQ(storedType, "Blend2dDataConstant");

    // A state stored with its path ID under the old name "m_ID" loads it into m_PathID.
    kinetra::statemachine::StateConstant state;
    // Two different values, so that an ID loaded into the wrong member would be noticed.
    state.m_PathID = 0xA1D1E;
    state.m_NameID = 0x1D1E;
    TypeTree stateTree = ObjectTransferTest::DescribeStored(state, "StateConstant");
    bool renamed = false;
    for (TypeTree& field : stateTree.m_Children)
        if (field.m_Name == "m_PathID")
        {
            // Only the tree is renamed. The bytes carry no field names, so those written below by
            // the current code fit the old layout unchanged.
            field.m_Name = "m_ID";
            renamed = true;
        }
    // Without this check a changed field name in StateConstant would leave the tree as it was, and
    // the test would pass without trying the conversion.
    ASSERT_TRUE(renamed);
    const std::vector<uint8_t> stateBytes = ObjectTransferTest::WriteWith<false>([&](auto& write) {
        write.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_Allocator));
        state.Transfer(write);
    });
    kinetra::statemachine::StateConstant oldState;
    ASSERT_TRUE(ReadTolerant(oldState, stateTree, stateBytes, m_Allocator, "StateConstant"));
    EXPECT_EQ(oldState.m_PathID, 0xA1D1Eu);
    EXPECT_EQ(oldState.m_NameID, 0x1D1Eu);

    // Layers stored as "m_HumanLayerArray" are read as the layer array.
    HumanLayerController human { RichConstant() };
    // The tree carries the name ControllerConstant although the wrapper described it, so the real
    // record accepts it and meets the layers under their old name.
    const TypeTree humanTree = ObjectTransferTest::DescribeStored(human, "ControllerConstant");
    const std::vector<uint8_t> humanBytes = ObjectTransferTest::WriteWith<false>([&](auto& write) {
        write.SetUserData(static_cast<kinetra::memory::Allocator*>(&m_Allocator));
        human.Transfer(write);
    });
    kinetra::animation::ControllerConstant read;
    ASSERT_TRUE(ReadTolerant(read, humanTree, humanBytes, m_Allocator, "ControllerConstant"));
    EXPECT_EQ(read.m_LayerCount, 2u);
    EXPECT_EQ(read.m_StateMachineCount, 1u);
    // Goes beyond the counts: the layers read under the old name must also fit the machine and
    // values read beside them.
    EXPECT_TRUE(kinetra::animation::ValidateControllerConstant(read, "read"));
}
// A controller and its clip written into data files of either byte order load through the
// persistent manager, wake with their links and binding set, and log nothing.
TEST_F(AnimatorControllerTest, ControllersInDataFilesLoadInEitherByteOrder)
{
    AnimationClip* clip = MakeClip("Walk");
    AnimatorController* written = MakeEmpty();
    written->SetName("Hero");
    // Supplies the constant and the names, among them the "Synced Layer" looked up below. The
    // constant stays in the fixture's allocator.
    FillSampleAnimatorController(*written, m_Allocator);
    for (bool bigEndian : { false, true })
    {
        const std::string what = bigEndian ? "big-endian" : "little-endian";
        DataFileOptions options;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        builder.AddObject(2, *clip);
        // Emptied on both passes. Otherwise the second file would list the clip twice and fail the
        // check for one clip.
        AnimatorControllerTestAccess::GetClips(*written).clear();
        AnimatorControllerTestAccess::GetClips(*written).push_back(PPtr<AnimationClip>(clip));
        builder.AddObject(1, *written);
        // The process ID keeps test runs side by side from sharing a file, and the trailing 0 or 1
        // separates the two byte orders.
        const std::string pathText = testing::TempDir() + "AnimatorController_" + std::to_string(getpid()) + "_" + std::to_string(bigEndian) + ".assets";
        ASSERT_TRUE(builder.WriteToFile(pathText)) << what;
        const KorvaStr path(pathText.c_str());
        SerializeTest::LogCapture log;
        // The controller was added under ID 1 and the clip under ID 2. Casting the instance ID
        // brings the object in from the file.
        AnimatorController* read = dynamic_instanceID_cast<AnimatorController*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
        ASSERT_NE(read, nullptr) << what;
        ASSERT_NE(read->GetAsset(), nullptr) << what;
        EXPECT_EQ(read->GetAsset()->m_LayerCount, 2u) << what;
        // Joins two parts of the file: the layer's binding ID comes from the constant, the text
        // from the name table.
        EXPECT_EQ(read->StringFromID(read->GetAsset()->m_LayerArray[1]->m_Binding), "Synced Layer") << what;
        ASSERT_EQ(read->GetAnimationClips().size(), 1u) << what;
        // Follows the stored reference, which must lead to the clip in the same file.
        AnimationClip* readClip = ResolveReference(read->GetAnimationClips()[0]);
        ASSERT_NE(readClip, nullptr) << what;
        EXPECT_STREQ(readClip->GetName(), "Walk");
        // Does nothing if loading has already woken the controller, since AwakeFromLoad returns
        // once a set exists.
        read->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_NE(read->GetAnimationSetBindings(), nullptr) << what;
        EXPECT_EQ(read->GetAnimationClipUsers().size(), 1u) << what;
        EXPECT_EQ(log.Stop(), "") << what;
        // The controller goes before the clip it is linked to, then the stream they came from, and
        // the file is removed last. The next pass starts without leftovers.
        UnloadObject(read);
        UnloadObject(readClip);
        GetPersistentManager().UnloadStream(path);
        std::remove(pathText.c_str());
    }
}
// The constant read back runs as the one written: the same states, clip weights and times
// frame after frame while the parameters change.
TEST_F(AnimatorControllerTest, TheConstantReadBackEvaluatesAsTheOneWritten)
{
    AnimatorController* source = MakeStored(RichConstant(), 16384);
    for (int c = 0; c < 5; ++c)
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        FillSampleAnimatorClip(*clip);
        // The clip list is stored along with the constant, so the controller read back refers to
        // these same five clips.
        AnimatorControllerTestAccess::GetClips(*source).push_back(PPtr<AnimationClip>(clip));
    }
    AnimatorController* read = MakeEmpty();
    // Goes through the byte-swapping writer and reader, so a field swapped with the wrong width
    // would change the evaluation.
    ASSERT_TRUE(LoadController<true>(*read, StoreController<true>(*source)));
    struct Frame
    {
        int32_t clip, layer;
        float weight, time;
        // Floats are compared exactly: both runs take the same steps through the same code, so a
        // difference in the last bit already means different data.
        bool operator==(const Frame& other) const { return clip == other.clip && layer == other.layer && weight == other.weight && time == other.time; }
    };
    auto evaluate = [this](AnimatorController& controller) {
        std::vector<Frame> frames;
        // Neither controller has been woken so far, and this call builds the binding set that the
        // evaluation needs.
        controller.AwakeFromLoad(kAwakeLoadedFromDisk);
        AnimationSetBindings* set = controller.GetAnimationSetBindings();
        EXPECT_NE(set, nullptr);
        // An ASSERT macro returns without a value and cannot be used in a lambda that returns
        // frames, so the null case is left by hand.
        if (set == nullptr)
            return frames;
        // The smallest avatar that can be evaluated: one node without a parent, no human and no
        // root motion node.
        kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(1, 0, m_Allocator);
        skeleton->m_Node[0].m_ParentId = -1;
        kinetra::animation::AvatarConstant* avatar = kinetra::animation::CreateAvatarConstant(skeleton, kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator),
            nullptr, nullptr, nullptr, -1, math::xform(), m_Allocator);
        kinetra::animation::SkeletonTQSMap map[1];
        // One flag per layer, matching the sample's two. The binding only points to this array and
        // to map, so both have to outlive the frames run below.
        bool rootMotionLayers[2] = { true, true };
        kinetra::animation::ControllerBindingConstant binding;
        binding.m_DynamicValuesConstant = set->animationSet->m_DynamicFullValuesConstant;
        binding.m_DynamicValuesDefault = kinetra::CreateValueArray(binding.m_DynamicValuesConstant, m_Allocator);
        binding.m_SkeletonTQSMap = map;
        binding.m_RootMotionLayerMask = rootMotionLayers;
        binding.m_Avatar = avatar;
        binding.m_Controller = controller.GetAsset();
        binding.m_AnimationSet = set->animationSet;
        kinetra_test::AvatarInstance instance;
        EXPECT_TRUE(instance.Create(binding, m_Allocator));
        for (int frame = 0; frame < 12; ++frame)
        {
            // The parameters are written before the step that reads them. The float climbs from 0
            // to 1.1 over the twelve frames, and the bool is true in frames 4 to 7.
            kinetra::ValueArray& values = *instance.m_ControllerMemory->m_Values;
            values.m_FloatValues[0] = 0.1f * (float)frame;
            values.m_BoolValues[0] = frame >= 4 && frame < 8;
            instance.Frame(binding, 0.1f);
            for (uint32_t i = 0; i < instance.m_ControllerWorkspace->m_ClipInfoCount; ++i)
            {
                const kinetra::animation::ClipInfo& info = instance.m_ControllerWorkspace->m_ClipInfoArray[i];
                frames.push_back(Frame { info.m_ClipIndex, info.m_LayerIndex, info.m_Weight, info.m_Time });
            }
            // Closes the frame with a marker, using the clip index -2 and the frame number.
            // Without it, a clip entry that slipped from one frame into the next could still give
            // an equal list.
            frames.push_back(Frame { -2, frame, 0.0f, 0.0f });
        }
        return frames;
    };
    const std::vector<Frame> written = evaluate(*source);
    // Twelve entries are markers, so more than 24 means over twelve clip entries, more than one
    // per frame on average. Two runs that played nothing would otherwise compare equal and pass.
    EXPECT_GT(written.size(), 12u * 2u);
    EXPECT_TRUE(written == evaluate(*read));
}
}
