// The Animator's generic bindings, with the tests as the Animator: a controller's binding set and
// an avatar built from a hierarchy are bound to it, the Kinetra steps evaluate a frame, the write
// job runs on the engine's scheduler and the main-thread writers follow. Covers the binding rules
// (paths, siblings, constant curves, both modes), the messages and wake-ups of the write-back,
// the destroy callbacks and the humanoid and optimised-hierarchy writers.
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/ClipCurvesTestSupport.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/GenericBindingTestUtility.h"
#include "Runtime/Animation/HumanDescriptionTestUtility.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/KinetraClipBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarInstanceTestUtility.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

using namespace KorvaEngine::Animation;

namespace animatorgenericbindings
{
// Class ID 38 is unused by the engine: a component with two animatable floats that counts how
// often it is woken.
class PropertyProbe : public Korva::Component
{
public:
    enum { kTestClassID = 38 };
    typedef Korva::Component Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }
    static constexpr const char* GetClassStringStatic() { return "PropertyProbe"; }
    // Declares the Transfer template that is defined below the class, and goes with the
    // IMPLEMENT_OBJECT_SERIALIZE line after it. A field that a curve should drive has to be listed
    // in that Transfer.
    DECLARE_OBJECT_SERIALIZE()

    PropertyProbe(MemLabelId label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

    // The base class wakes first, then the wake is counted. The write-back tests read the counter
    // to tell one wake-up per written object from one per written curve, which the field values
    // alone cannot show.
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        ++wakes;
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<PropertyProbe>(label, mode); }
    static void RegisterClass()
    {
        // Component is passed below as the parent class ID, so it has to be registered before the
        // probe. The check keeps a run in which the engine has already registered it from
        // registering it a second time.
        if (Object::ClassIDToRTTI(kComponentClassID) == nullptr)
            Korva::Component::RegisterClass();
        Object::RegisterClass(kTestClassID, kComponentClassID, "PropertyProbe", (int)sizeof(PropertyProbe), &PRODUCE, false);
    }

    float m_Alpha = 0.0f;
    float m_Beta = 0.0f;
    int wakes = 0;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

// MakeScene binds the two floats by the hash of the names "m_Alpha" and "m_Beta", so renaming a
// field here means changing the strings there as well.
template<class TransferFunction>
void PropertyProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Alpha);
    TRANSFER(m_Beta);
}

IMPLEMENT_OBJECT_SERIALIZE(PropertyProbe)

GenericBinding LightIntensity(const char* path)
{
    // A binding names its target by hashes alone: the path from the animated root, the class of
    // the component and the serialized name of the property. Tests compare the path member with
    // ZlibCrc of the same string to find a curve again.
    return MakeGenericBinding(ZlibCrc(path), kLightClassID, ZlibCrc("m_Intensity"));
}

// Compares component by component and adds the label to each failure. A tolerance of 0 is allowed
// and then asks for equal values, which the tests use where a value should be copied without
// arithmetic.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float tolerance, const std::string& what)
{
    // A quaternion and its negation are the same rotation, so the actual one is flipped into the
    // half-space of the expected one first. For example (0, 0, 0, -1) against (0, 0, 0, 1) has a
    // dot product of -1, the sign becomes -1 and w compares as 1. Both sides should have the same
    // length, as nothing is normalised here.
    const float sign = Dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y * sign, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z * sign, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w * sign, expected.w, tolerance) << what;
}

// Brings an evaluated rotation curve to unit length, since blending key components does not keep
// the length while the written rotation is normalised. The argument must not have zero length,
// because the length is divided by without a check.
Quaternionf Normalized(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// What the Animator's write job hands its worker.
struct WriteJob
{
    const AvatarBindingConstant* avatarBinding = nullptr;
    // Set for a humanoid frame. Left null, the job skips the humanoid step, and avatarBinding is
    // then not read.
    const kinetra::skeleton::SkeletonPose* humanPose = nullptr;
    const AnimatorGenericBindingConstant* bindings = nullptr;
    const kinetra::ValueArray* values = nullptr;
    // A transform whose curves the generic writer leaves alone, or null to write every bound
    // transform.
    const Transform* skip = nullptr;
};

// The body of the job. The humanoid pose goes first and the generic curves second, so where both
// drive one transform the generic value is the one that stays. The job data is used through raw
// pointers and must outlive the call.
void* RunWriteJob(void* data)
{
    const WriteJob& job = *static_cast<const WriteJob*>(data);
    if (job.humanPose != nullptr)
        SetHumanTransformPropertyValues(*job.avatarBinding, *job.humanPose);
    // Runs with or without a human pose, so bindings and values must be set for each job.
    SetGenericTransformPropertyValues(*job.bindings, *job.values, job.skip);
    return nullptr;
}

// Everything one animated hierarchy binds, built in the Animator's order.
struct Bound
{
    // The set, the controller and the two bindings come out of the fixture's allocator, or from a
    // controller the caller passed in. Release destroys the two bindings only.
    AnimationSetBindings* set = nullptr;
    const kinetra::animation::ControllerConstant* controller = nullptr;
    const kinetra::animation::AvatarConstant* avatar = nullptr;
    AvatarBindingConstant* avatarBinding = nullptr;
    AnimatorGenericBindingConstant* bindings = nullptr;
};

// The helpers share one allocator, the list of bound hierarchies and the evaluation instances. A
// test builds nodes and clips, makes the avatar from the placed nodes, calls Bind, then Evaluate,
// then the writers. Node, the two avatar helpers and Bind empty the activity record, so that what
// a test finds there comes from the write-back.
class GenericBindingsTest : public ActivityFixture
{
protected:
    void SetUp() override
    {
        ActivityFixture::SetUp();
        // The scheduler is global and may already exist from elsewhere. It is created only when
        // absent, and m_OwnsScheduler remembers that, so TearDown does not destroy one that other
        // code still uses.
        if (GetJobScheduler() == nullptr)
        {
            CreateJobScheduler();
            m_OwnsScheduler = true;
        }
    }
    void TearDown() override
    {
        // Destroying the bindings takes their callbacks off the bound objects, so it comes before
        // the base fixture's own teardown. The evaluation instances go next, while the allocator
        // they were created with still exists, and an owned scheduler goes last.
        for (Bound& bound : m_Bound)
            Release(bound);
        m_Bound.clear();
        m_Instances.clear();
        ActivityFixture::TearDown();
        if (m_OwnsScheduler)
            DestroyJobScheduler();
    }
    void QueueExtraClasses() override
    {
        ActivityFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(PropertyProbe::kTestClassID, &PropertyProbe::RegisterClass, nullptr, nullptr, nullptr);
    }

    // Nulls both pointers after destroying. A Bound that a test has released itself comes through
    // here again from TearDown, and the null pointers keep the same memory from being destroyed
    // twice.
    void Release(Bound& bound)
    {
        DestroyAnimatorGenericBindings(bound.bindings, m_Allocator);
        DestroyAvatarBindingConstant(bound.avatarBinding, m_Allocator);
        bound.bindings = nullptr;
        bound.avatarBinding = nullptr;
    }

    // Under parent at the local position; no message is left recorded.
    Transform* Node(const char* name, Transform* parent, const Vector3f& localPosition = Vector3f(0.0f, 0.0f, 0.0f))
    {
        Transform* transform = Make(name, parent);
        transform->SetLocalPosition(localPosition);
        // Empties the whole record and not just this node's entry, so nodes have to be made before
        // the step whose messages a test wants to examine.
        ActivityRecorder::s_Changes.clear();
        return transform;
    }
    Light* AddLight(Transform& transform, float intensity)
    {
        Light* light = AddReset<Light>(transform, kLightClassID);
        // The value set here is what the binding later captures as the default of an intensity
        // curve, so lights have to be added before Bind.
        light->SetIntensity(intensity);
        return light;
    }
    PropertyProbe* AddProbe(Transform& transform)
    {
        PropertyProbe* probe = Make<PropertyProbe>(PropertyProbe::kTestClassID);
        transform.GetGameObjectPtr()->AddComponentInternal(probe);
        // Counting starts after the component is attached, so a wake-up during the attachment does
        // not show in the tests' totals.
        probe->wakes = 0;
        return probe;
    }

    AnimationClip* BuildClip(const char* name, const ClipCurves& curves)
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        BuildClipFromCurves(*clip, name, curves);
        return clip;
    }

    // A float parameter of the controller and its default value.
    struct Parameter
    {
        // The hash of the parameter's name. A float curve of the Animator's own class takes its
        // starting value from the parameter whose id equals the curve's attribute.
        uint32_t id;
        float value;
    };

    // One layer per clip, each playing its clip at full weight; layer l takes masks[l] as its
    // skeleton mask when given.
    const kinetra::animation::ControllerConstant* MakeController(size_t layerCount,
        const std::vector<std::vector<kinetra::skeleton::SkeletonMaskElement> >& masks = {}, const std::vector<Parameter>& parameters = {})
    {
        using namespace kinetra;
        std::vector<statemachine::StateMachineConstant*> machines;
        std::vector<animation::LayerConstant*> layers;
        // The index l ties the parts together: layer l, state machine l and a tree that plays clip
        // l. Bind hands the clips over in the same order, so entry l of LayerTimes is the time of
        // the l-th clip passed to Bind.
        for (uint32_t l = 0; l < (uint32_t)layerCount; ++l)
        {
            animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(l, m_Allocator);
            statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 100, 200, 0, false, m_Allocator);
            animation::LayerConstant* layer = animation::CreateLayerConstant(l, 0, m_Allocator);
            // The tests compare written values directly with the clips' curves, which holds only
            // while no layer scales its clip down.
            layer->m_DefaultWeight = 1.0f;
            layer->m_BodyMask = human::FullBodyMask();
            // The mask list may be shorter than the layer count, and an empty entry counts as
            // none. Such layers keep the skeleton mask they were created with.
            if (l < masks.size() && !masks[l].empty())
                layer->m_SkeletonMask = skeleton::CreateSkeletonMask((uint32_t)masks[l].size(), masks[l].data(), m_Allocator);
            machines.push_back(statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, m_Allocator));
            layers.push_back(layer);
        }
        // All parameters are floats, so parameter i has index i both in the value descriptions and
        // in the float array of the defaults. With a parameter of another type the two indices
        // would drift apart. Without parameters both arrays are empty and the loop does nothing.
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, (uint32_t)parameters.size(), m_Allocator);
        ValueArray* defaults = CreateValueArray(values, m_Allocator);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            values->m_ValueArray[i].m_ID = parameters[i].id;
            defaults->m_FloatValues[i] = parameters[i].value;
        }
        return animation::CreateControllerConstant((uint32_t)layers.size(), layers.data(), (uint32_t)machines.size(), machines.data(), values, defaults,
            m_Allocator);
    }

    // A generic avatar of the hierarchy whose pose holds its current local values.
    const kinetra::animation::AvatarConstant* MakeGenericAvatar(Transform& root, const char* rootMotionBone = "")
    {
        // The avatar's pose is taken from the hierarchy as it stands now, so the nodes must have
        // their places before this call. The optimised-hierarchy test relies on it: its arm
        // position starts at the 0.5 the full hierarchy had here.
        Avatar* avatar = Make<Avatar>(kAvatarClassID);
        avatar->SetName("Avatar");
        HumanDescription description;
        description.m_RootMotionBoneName = rootMotionBone;
        const KorvaStr error = AvatarBuilder::BuildAvatar(*avatar, *root.GetGameObjectPtr(), description, AvatarBuilder::Options { AvatarBuilder::kGeneric, true, false });
        EXPECT_EQ(std::string(error.c_str()), "");
        ActivityRecorder::s_Changes.clear();
        return avatar->GetAsset();
    }

    // The set of one layer per clip bound to root with the avatar, in the mode asked for.
    Bound& Bind(Transform& root, const std::vector<AnimationClip*>& clips, const kinetra::animation::AvatarConstant* avatar, bool optimised = false,
        const kinetra::animation::ControllerConstant* controller = nullptr)
    {
        Bound bound;
        // A controller passed in has to have its layers in the order of the clips. Without one, a
        // plain controller with one layer per clip is made.
        bound.controller = controller != nullptr ? controller : MakeController(clips.size());
        dynamic_array<PPtr<AnimationClip> > references { MemLabelId(kMemTempAllocId) };
        for (AnimationClip* clip : clips)
            references.push_back(PPtr<AnimationClip>(clip));
        // The place of a clip in this list is the number by which the controller's trees refer to
        // it, so the order of the clips argument must not be changed on the way.
        bound.set = CreateAnimationSetBindings(bound.controller, references, m_Allocator);
        EXPECT_NE(bound.set, nullptr);
        bound.avatar = avatar;
        // Both bindings have to be made in the same mode: the optimised pair binds through the
        // avatar's skeleton and the exposed children, the other pair through the paths of the real
        // hierarchy.
        bound.avatarBinding = optimised ? CreateAvatarBindingConstantOpt(root, avatar, m_Allocator) : CreateAvatarBindingConstant(root, avatar, m_Allocator);
        bound.bindings = optimised ? CreateAnimatorGenericBindingsOpt(*bound.set, root, avatar, bound.controller, m_Allocator)
                                   : CreateAnimatorGenericBindings(*bound.set, root, avatar, bound.controller, m_Allocator);
        EXPECT_NE(bound.avatarBinding, nullptr);
        EXPECT_NE(bound.bindings, nullptr);
        ActivityRecorder::s_Changes.clear();
        m_Bound.push_back(bound);
        // The reference points into m_Bound, and another Bind can move the elements. Use it up to
        // the next call of Bind, or copy the Bound.
        return m_Bound.back();
    }

    // Evaluates frames of the bound controller; the evaluated values.
    const kinetra::ValueArray& Evaluate(const Bound& bound, int frames, float deltaTime)
    {
        // One instance serves consecutive calls for the same bindings, so playback goes on where
        // the last call stopped: two calls of one frame each give the state after two frames.
        // Changing to other bindings, or back to earlier ones, makes a new instance that starts
        // from the beginning.
        if (m_Instances.empty() || m_InstanceOf != bound.bindings)
        {
            m_Instances.push_back(std::make_unique<kinetra_test::AvatarInstance>());
            EXPECT_TRUE(m_Instances.back()->Create(*bound.bindings->controllerBindingConstant, m_Allocator));
            m_InstanceOf = bound.bindings;
        }
        for (int frame = 0; frame < frames; ++frame)
            m_Instances.back()->Frame(*bound.bindings->controllerBindingConstant, deltaTime);
        // Refers to the instance's own output, which the next evaluation of the same bindings
        // writes over. The instances are held by pointer, so the reference stays valid when the
        // list of instances grows.
        return *m_Instances.back()->m_Output->m_DynamicValuesOutput;
    }
    // The time of the clip of each layer in the last evaluated frame.
    std::vector<float> LayerTimes(size_t layerCount) const
    {
        // A layer that played no clip keeps -1, which no evaluated time can be confused with, and
        // the tests' checks for a time above 0 catch it. Should a layer report several clips, the
        // last one listed gives the time.
        std::vector<float> times(layerCount, -1.0f);
        const kinetra::animation::ControllerWorkspace& workspace = *m_Instances.back()->m_ControllerWorkspace;
        for (uint32_t i = 0; i < workspace.m_ClipInfoCount; ++i)
            if ((size_t)workspace.m_ClipInfoArray[i].m_LayerIndex < layerCount)
                times[(size_t)workspace.m_ClipInfoArray[i].m_LayerIndex] = workspace.m_ClipInfoArray[i].m_Time;
        return times;
    }

    // The write job on the engine's scheduler, as the Animator runs it; true when it ran on a
    // worker (a small group may also be run by the waiting thread itself).
    bool RunWriteJobOnScheduler(WriteJob& job)
    {
        JobScheduler& scheduler = *GetJobScheduler();
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(1);
        EXPECT_NE(group, -1);
        // Both members are set before the submission, because a worker can start the job at once.
        // Starting from true means that a job that never ran is reported as not run on a worker.
        m_JobThreadIsMain = true;
        m_PendingJob = &job;
        EXPECT_TRUE(scheduler.SubmitJob(group, &RunJobAndNoteThread, this, nullptr));
        // Left to the workers for a while before the wait, in which this thread would take the
        // job itself.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Gives up after two seconds, so a scheduler without free workers does not hang the test.
        // The job is then picked up by the wait below, and the method returns false.
        while (!scheduler.IsGroupFinished(group) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // Needed even when the loop saw the group finish. The job reads the caller's WriteJob
        // through a pointer, so the method must not return or clear m_PendingJob before the group
        // is done.
        scheduler.WaitForGroup(group);
        m_PendingJob = nullptr;
        return !m_JobThreadIsMain;
    }

    // The synthetic T-pose humanoid as a hierarchy under "Hero" and a humanoid avatar built from
    // it, every bone and finger mapped.
    const kinetra::animation::AvatarConstant* MakeHumanoid(const humantest::Humanoid& humanoid, std::vector<Transform*>& nodes)
    {
        HumanDescription description;
        for (int32_t i = 0; i < humanoid.NodeCount(); ++i)
        {
            const math::float4 p = humanoid.m_GlobalRest->m_X[i].t;
            // Looks the parent up among the nodes already made, so the skeleton has to list
            // parents before their children. The root has the parent -1.
            const int32_t parent = humanoid.m_Skeleton->m_Node[i].m_ParentId;
            nodes.push_back(Node(i == 0 ? "Hero" : humanoid.m_Names[(size_t)i].c_str(), parent == -1 ? nullptr : nodes[(size_t)parent]));
            // The rest pose is in world space, hence SetPosition and not the local setter. The
            // parent already stands in its place, so the local offset comes out right: with an
            // unrotated parent at (0, 1, 0), a node at (0, 1.5, 0) gets the local position (0,
            // 0.5, 0).
            nodes.back()->SetPosition(Vector3f(p.x, p.y, p.z));
            // Recorded after the node has been placed, so that the description sees the T-pose
            // position.
            humandescriptiontest::AppendSkeletonBone(description, *nodes.back());
        }
        humandescriptiontest::AppendHumanBones(description, humanoid, true);
        Avatar* avatar = Make<Avatar>(kAvatarClassID);
        avatar->SetName("Hero");
        const KorvaStr error = AvatarBuilder::BuildAvatar(*avatar, *nodes[0]->GetGameObjectPtr(), description, AvatarBuilder::Options { AvatarBuilder::kHumanoid, false, false });
        EXPECT_EQ(std::string(error.c_str()), "");
        ActivityRecorder::s_Changes.clear();
        return avatar->GetAsset();
    }

    // Root → Body → { Arm (a light), Leg }, Root → Probe (two floats). Clip A moves Body, turns
    // Arm and dims the light; clip B scales Leg and drives both floats of the probe.
    struct Scene
    {
        Transform* root;
        Transform* body;
        Transform* arm;
        Transform* leg;
        Transform* probeNode;
        Light* light;
        PropertyProbe* probe;
        // The curves are kept beside the clips built from them. A test evaluates a curve at the
        // time its layer reached and compares the result with what was written, so no expected
        // number has to be worked out by hand.
        Vector3Curve bodyPosition = Line(Vector3f(0, 1, 0), Vector3f(1, 2, 3));
        RotationCurve armRotation;
        RotationCurve legRotation;
        Vector3Curve legScale = Line(Vector3f(1, 1, 1), Vector3f(2, 3, 4));
        AnimationCurve intensity = Line<float>(0.0f, 4.0f);
        AnimationCurve alpha = Line<float>(0.0f, 1.0f);
        // Runs from 5 to 6, well away from the field's initial 0, so a value that was not written
        // cannot pass the comparison at any time of the clip.
        AnimationCurve beta = Line<float>(5.0f, 6.0f);
        AnimationClip* a;
        AnimationClip* b;
    };
    Scene MakeScene()
    {
        Scene scene;
        scene.root = Node("Root", nullptr);
        scene.body = Node("Body", scene.root, Vector3f(0, 1, 0));
        scene.arm = Node("Arm", scene.body, Vector3f(0.5f, 0, 0));
        scene.leg = Node("Leg", scene.body, Vector3f(0, -0.5f, 0));
        scene.probeNode = Node("Probe", scene.root);
        scene.light = AddLight(*scene.arm, 0.5f);
        scene.probe = AddProbe(*scene.probeNode);
        scene.armRotation.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
        // A quarter turn about y, as the sine and cosine of 45 degrees are both 0.7071068.
        scene.armRotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f)));
        // The leg goes from a quarter turn to a half turn about x. Its node starts unrotated, so
        // even the first key differs from the rest pose and a missing write shows.
        scene.legRotation.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.7071068f, 0.0f, 0.0f, 0.7071068f)));
        scene.legRotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1.0f, 0.0f, 0.0f, 0.0f)));
        scene.a = BuildClip("A", ClipCurves().Position("Body", scene.bodyPosition).Rotation("Body/Arm", scene.armRotation).Float(LightIntensity("Body/Arm"), scene.intensity));
        // Two transform curves on one node and two floats on one component. The first pair tests
        // several kinds on one target, the second gives consecutive curves of one object, for
        // which a single wake-up is expected.
        scene.b = BuildClip("B", ClipCurves()
                                     .Rotation("Body/Leg", scene.legRotation)
                                     .Scale("Body/Leg", scene.legScale)
                                     .Float(MakeGenericBinding(ZlibCrc("Probe"), PropertyProbe::kTestClassID, ZlibCrc("m_Alpha")), scene.alpha)
                                     .Float(MakeGenericBinding(ZlibCrc("Probe"), PropertyProbe::kTestClassID, ZlibCrc("m_Beta")), scene.beta));
        return scene;
    }

    // Source of the controllers, sets, bindings, poses and evaluation instances. It is declared
    // ahead of the other members, so it is destroyed after them.
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    std::vector<Bound> m_Bound;

private:
    // The scheduler passes a single pointer, which is the fixture here. The function notes its
    // thread first and then runs the pending job, so the caller can ask afterwards where the work
    // was done.
    static void* RunJobAndNoteThread(void* data)
    {
        GenericBindingsTest& test = *static_cast<GenericBindingsTest*>(data);
        test.m_JobThreadIsMain = Thread::CurrentThreadIsMainThread();
        return RunWriteJob(test.m_PendingJob.load());
    }

    std::vector<std::unique_ptr<kinetra_test::AvatarInstance> > m_Instances;
    // The bindings the newest instance was created for. It is compared as an address to decide
    // whether playback continues, and not used to reach the bindings.
    const AnimatorGenericBindingConstant* m_InstanceOf = nullptr;
    // Atomic, like the flag below, because the test's thread writes it and a worker may read it.
    std::atomic<WriteJob*> m_PendingJob { nullptr };
    std::atomic<bool> m_JobThreadIsMain { true };

protected:
    bool m_OwnsScheduler = false;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const ActivityRecorder::Change& change)
{
    // Masks are easier to read in hexadecimal. The stream keeps that setting, so decimal is
    // restored for whatever is printed next.
    return out << "{" << change.name << ", 0x" << std::hex << change.mask << std::dec << "}";
}

TEST_F(GenericBindingsTest, WriteBackOfATwoClipControllerGivesTheClipsValuesOneMessagePerChildAndOneWakeUp)
{
    Scene scene = MakeScene();
    const Bound& bound = Bind(*scene.root, { scene.a, scene.b }, MakeGenericAvatar(*scene.root));
    ASSERT_NE(bound.bindings, nullptr);
    // One position for Body, a rotation for Arm, and a rotation and a scale for Leg. The intensity
    // and the probe's two values are float curves and are counted apart.
    EXPECT_EQ(bound.bindings->transformCurveCount, 4u);
    EXPECT_EQ(bound.bindings->transformChangedMask, kChangedPosition | kChangedRotation | kChangedScale);
    // The generic avatar drives no skeleton slot, so all change flags in this test come from the
    // curves.
    EXPECT_EQ(bound.avatarBinding->transformChangedMask, 0);
    const kinetra::ValueArray& values = Evaluate(bound, 3, 0.2f);
    const std::vector<float> times = LayerTimes(2);
    // The comparisons below need a time past the first key. At time 0 Body's curve gives (0, 1,
    // 0), where the node already stands, and the check would pass without any write.
    ASSERT_GT(times[0], 0.0f);
    ASSERT_GT(times[1], 0.0f);

    WriteJob job;
    job.avatarBinding = bound.avatarBinding;
    job.bindings = bound.bindings;
    job.values = &values;
    const bool onWorker = RunWriteJobOnScheduler(job);
    // A scheduler of this test's own has no estimate yet that would keep the job with its owner.
    if (m_OwnsScheduler && GetJobScheduler()->GetThreadCount() > 0)
    {
        EXPECT_TRUE(onWorker);
    }
    // The job stores local values only: no message, no property, no wake-up yet.
    EXPECT_TRUE(ActivityRecorder::s_Changes.empty());
    ExpectNear(scene.body->GetLocalPosition(), scene.bodyPosition.Evaluate(times[0]), 1e-4f, "Body position");
    ExpectSameRotation(scene.arm->GetLocalRotation(), Normalized(scene.armRotation.Evaluate(times[0])), 1e-4f, "Arm rotation");
    ExpectSameRotation(scene.leg->GetLocalRotation(), Normalized(scene.legRotation.Evaluate(times[1])), 1e-4f, "Leg rotation");
    ExpectNear(scene.leg->GetLocalScale(), scene.legScale.Evaluate(times[1]), 1e-4f, "Leg scale");
    EXPECT_EQ(scene.light->GetIntensity(), 0.5f);
    EXPECT_EQ(scene.probe->wakes, 0);
    // The world values follow once the messages invalidate the caches.
    SetTransformPropertyApplyMainThread(*scene.root, *bound.bindings, *bound.avatarBinding, true);
    // Depth-first below the root, one entry per transform whatever number of curves it has. Probe
    // is listed although no transform curve targets it, because the combined flags go to the
    // root's whole subtree. The root itself is left out by the last argument above.
    const std::vector<ActivityRecorder::Change> expected = { { "Body", 0xB }, { "Arm", 0xB }, { "Leg", 0xB }, { "Probe", 0xB } };
    EXPECT_EQ(ActivityRecorder::s_Changes, expected);
    // The root stands at the origin and Body is not rotated, so Arm's world position is simply
    // Body's position plus Arm's own offset. A stale cached value would still show Body's old
    // place.
    ExpectNear(scene.arm->GetPosition(), scene.body->GetLocalPosition() + Vector3f(0.5f, 0, 0), 1e-4f, "Arm world position");

    SetGenericFloatPropertyValues(*bound.bindings, values);
    SetGenericPPtrPropertyValues(*bound.bindings, values);
    EXPECT_NEAR(scene.light->GetIntensity(), scene.intensity.Evaluate(times[0]), 1e-4f);
    EXPECT_NEAR(scene.probe->m_Alpha, scene.alpha.Evaluate(times[1]), 1e-4f);
    EXPECT_NEAR(scene.probe->m_Beta, scene.beta.Evaluate(times[1]), 1e-4f);
    // Two consecutive curves write the probe's fields: it is woken once, after both.
    EXPECT_EQ(scene.probe->wakes, 1);
}

TEST_F(GenericBindingsTest, TheRootGetsTheMessageUnlessSkippedAndARootWithoutChildrenThenGetsNone)
{
    Transform* root = Node("Root", nullptr);
    AnimationClip* clip = BuildClip("Slide", ClipCurves().Position("", Line(Vector3f(0, 0, 0), Vector3f(1, 0, 0))));
    const Bound& bound = Bind(*root, { clip }, MakeGenericAvatar(*root));
    ASSERT_EQ(bound.bindings->transformCurveCount, 1u);
    EXPECT_EQ(bound.bindings->transformCurves[0].targetObject, root);
    // The root is skipped and has no children, so there is nobody left to tell. The same call
    // without the skip then gives exactly one message.
    SetTransformPropertyApplyMainThread(*root, *bound.bindings, *bound.avatarBinding, true);
    EXPECT_TRUE(ActivityRecorder::s_Changes.empty());
    SetTransformPropertyApplyMainThread(*root, *bound.bindings, *bound.avatarBinding, false);
    // The clip has a position curve only, yet the rotation flag is expected together with the
    // position flag.
    EXPECT_EQ(ActivityRecorder::s_Changes, (std::vector<ActivityRecorder::Change>{ { "Root", kChangedPosition | kChangedRotation } }));

    // The root given as the transform to skip keeps its place.
    const kinetra::ValueArray& values = Evaluate(bound, 2, 0.25f);
    SetGenericTransformPropertyValues(*bound.bindings, values, root);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(0, 0, 0));
    // The same values are written once with the root as the skipped transform and once without.
    // Only the second call moves it, which shows that the skip held it back and not the evaluated
    // value.
    SetGenericTransformPropertyValues(*bound.bindings, values, nullptr);
    EXPECT_GT(root->GetLocalPosition().x, 0.0f);
}

TEST_F(GenericBindingsTest, DeletingABoundLightUnbindsOnlyItsCurveAndLaterFramesSkipIt)
{
    Scene scene = MakeScene();
    const Bound& bound = Bind(*scene.root, { scene.a, scene.b }, MakeGenericAvatar(*scene.root));
    ASSERT_EQ(bound.bindings->floatCurveCount, 3u);
    int intensityCurve = -1;
    // Searches for the curve by its target instead of relying on the order in which the set puts
    // the floats.
    for (uint64_t i = 0; i < bound.bindings->floatCurveCount; ++i)
        if (bound.bindings->floatCurves[i].targetObject == scene.light)
            intensityCurve = (int)i;
    ASSERT_NE(intensityCurve, -1);

    DestroyObjectHighLevel(scene.light);
    for (uint64_t i = 0; i < bound.bindings->floatCurveCount; ++i)
        if ((int)i == intensityCurve)
        {
            // The entry is emptied but stays in the array. The count and the index of each other
            // curve remain as they were, so the probe's curves go on reading their own values.
            EXPECT_EQ(bound.bindings->floatCurves[i].bindType, kBindTypeUnbound);
            EXPECT_EQ(bound.bindings->floatCurves[i].targetObject, nullptr);
            EXPECT_EQ(bound.bindings->floatCurves[i].targetPtr, nullptr);
            EXPECT_EQ(bound.bindings->floatCurves[i].customBinding, nullptr);
        }
        else
            EXPECT_EQ(bound.bindings->floatCurves[i].targetObject, scene.probe) << i;

    for (int frame = 0; frame < 2; ++frame)
    {
        const kinetra::ValueArray& values = Evaluate(bound, 1, 0.2f);
        WriteJob job;
        job.avatarBinding = bound.avatarBinding;
        job.bindings = bound.bindings;
        job.values = &values;
        RunWriteJobOnScheduler(job);
        SetTransformPropertyApplyMainThread(*scene.root, *bound.bindings, *bound.avatarBinding, true);
        SetGenericFloatPropertyValues(*bound.bindings, values);
        EXPECT_NEAR(scene.probe->m_Beta, scene.beta.Evaluate(LayerTimes(2)[1]), 1e-4f) << frame;
    }
    // Two frames, each writing both probe fields followed by one wake-up, give 2. The emptied
    // light curve must not add to this or split the pair.
    EXPECT_EQ(scene.probe->wakes, 2);
}

TEST_F(GenericBindingsTest, ADeletedTransformLeavesTheValuesOfTheCurvesAfterItInPlace)
{
    Scene scene = MakeScene();
    const Bound& bound = Bind(*scene.root, { scene.a, scene.b }, MakeGenericAvatar(*scene.root));
    // Rotations are ordered by path hash: Leg's comes before Arm's.
    int legRotation = -1, armRotation = -1;
    // There are just two rotation curves, so whichever does not target Leg is taken to be Arm's.
    for (uint64_t i = 0; i < bound.bindings->transformCurveCount; ++i)
        if (bound.bindings->transformCurves[i].bindType == kBindTypeTransformRotation)
            (bound.bindings->transformCurves[i].targetObject == scene.leg ? legRotation : armRotation) = (int)i;
    ASSERT_NE(legRotation, -1);
    // Guards the premise of the test: the deleted curve has to come before the surviving one,
    // otherwise a reader that fails to step over its value would go unnoticed.
    ASSERT_LT(legRotation, armRotation);

    DestroyObjectHighLevel(scene.leg->GetGameObjectPtr());
    for (uint64_t i = 0; i < bound.bindings->transformCurveCount; ++i)
        EXPECT_NE(bound.bindings->transformCurves[i].targetObject, static_cast<Object*>(scene.leg)) << i;
    const kinetra::ValueArray& values = Evaluate(bound, 3, 0.2f);
    SetGenericTransformPropertyValues(*bound.bindings, values, nullptr);
    // Arm still reads its own rotation value, not the one before it.
    ExpectSameRotation(scene.arm->GetLocalRotation(), Normalized(scene.armRotation.Evaluate(LayerTimes(2)[0])), 1e-4f, "Arm rotation");
}

TEST_F(GenericBindingsTest, DestroyingTheBindingsRemovesEveryCallbackTheyAdded)
{
    Scene scene = MakeScene();
    Bound& bound = Bind(*scene.root, { scene.a, scene.b }, MakeGenericAvatar(*scene.root));
    // Each object that some curve of the two clips writes to. The light and the probe are
    // components with callbacks of their own, apart from those of the transforms.
    const std::vector<Object*> targets = { scene.body, scene.arm, scene.leg, scene.light, scene.probe };
    for (Object* target : targets)
        EXPECT_TRUE(target->HasEvent(&GenericBindingCallback, bound.bindings)) << target->GetName();
    // One callback per object, however many curves it has.
    const size_t entries = GetEventManager().GetLiveEntryCount();
    // Registers a second time on purpose. The number of live entries has to stay the same, so
    // repeated registration must find the callbacks already present.
    RegisterGenericBindingObjects(bound.bindings);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entries);

    // Release nulls bound.bindings, so the address is copied first. Afterwards it serves as the
    // key under which the callbacks were added.
    AnimatorGenericBindingConstant* bindings = bound.bindings;
    Release(bound);
    for (Object* target : targets)
        EXPECT_FALSE(target->HasEvent(&GenericBindingCallback, bindings)) << target->GetName();
}

TEST_F(GenericBindingsTest, BindingFollowsPathsToTheFirstTransformAndLeavesMissingOnesUnbound)
{
    Transform* root = Node("Root", nullptr);
    // Both siblings have the same path and therefore the same hash. The different positions and
    // the separate lights keep them apart as objects, and the curves are expected to choose the
    // first.
    Transform* first = Node("Twin", root, Vector3f(1, 0, 0));
    Transform* second = Node("Twin", root, Vector3f(2, 0, 0));
    Light* firstLight = AddLight(*first, 1.0f);
    AddLight(*second, 1.0f);
    AnimationClip* clip = BuildClip("Clip", ClipCurves()
                                                .Position("Twin", Line(Vector3f(0, 0, 0), Vector3f(1, 1, 1)))
                                                .Position("Ghost", Line(Vector3f(0, 0, 0), Vector3f(1, 1, 1)))
                                                .Float(LightIntensity("Twin"), Line<float>(0, 1))
                                                .Float(LightIntensity("Ghost"), Line<float>(0, 1)));
    const Bound& bound = Bind(*root, { clip }, MakeGenericAvatar(*root));
    ASSERT_EQ(bound.bindings->transformCurveCount, 2u);
    for (uint64_t i = 0; i < bound.set->transformBindingCount; ++i)
    {
        const BoundCurve& curve = bound.bindings->transformCurves[i];
        // A transform curve without a target keeps its kind and has a null target, whereas a float
        // curve without a target becomes unbound, as checked further down. Code that walks
        // transform curves has to test the target and not the kind.
        EXPECT_EQ(curve.bindType, kBindTypeTransformPosition);
        EXPECT_EQ(curve.targetObject, bound.set->transformBindings[i].path == ZlibCrc("Twin") ? static_cast<Object*>(first) : nullptr) << i;
    }
    ASSERT_EQ(bound.bindings->floatCurveCount, 2u);
    for (uint64_t i = 0; i < bound.set->floatBindingCount; ++i)
    {
        const bool twin = bound.set->floatBindings[i].path == ZlibCrc("Twin");
        EXPECT_EQ(bound.bindings->floatCurves[i].targetObject, twin ? static_cast<Object*>(firstLight) : nullptr) << i;
        EXPECT_EQ(bound.bindings->floatCurves[i].bindType, twin ? kBindTypeFloat : kBindTypeUnbound) << i;
    }

    // A curve whose path matches nothing sets no change flag.
    AnimationClip* ghostOnly = BuildClip("Ghost", ClipCurves().Position("Ghost", Line(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
    const Bound& ghost = Bind(*root, { ghostOnly }, MakeGenericAvatar(*root));
    ASSERT_EQ(ghost.bindings->transformCurveCount, 1u);
    EXPECT_EQ(ghost.bindings->transformCurves[0].targetObject, nullptr);
    EXPECT_EQ(ghost.bindings->transformChangedMask, 0);
    // Both writers must cope with a curve that has no target. The root is not skipped in the
    // second call, so the missing message comes from the empty change mask alone.
    SetGenericTransformPropertyValues(*ghost.bindings, Evaluate(ghost, 1, 0.5f), nullptr);
    SetTransformPropertyApplyMainThread(*root, *ghost.bindings, *ghost.avatarBinding, false);
    EXPECT_TRUE(ActivityRecorder::s_Changes.empty());
}

TEST_F(GenericBindingsTest, ConstantTransformCurvesAreKeptUpToTheLastThatDiffersFromItsDefault)
{
    // Constant bindings in set order: Leg's position, then Arm's rotation; Root's position varies.
    const struct
    {
        const char* name;
        Vector3f legPosition;
        float armRotationX;
        // Counts the varying curve and the constant ones up to the last that differs. In row one
        // both differ by 0.000009 and are dropped, leaving 1. In row two the rotation is off by
        // 0.00001 and comes last, so Leg's equal position before it is kept too, giving 3. In row
        // three the position is 0.01 off and the equal rotation after it is dropped, giving 2.
        uint64_t kept;
        // True when no constant curve was kept, as in the first row.
        bool skipConstantCurves;
    } rows[] = {
        { "both within the tolerance", Vector3f(0.0f, -0.5f, 0.000009f), 0.000009f, 1, true },
        { "the rotation off by the tolerance in one component", Vector3f(0.0f, -0.5f, 0.0f), 0.00001f, 3, false },
        { "the position off, the rotation equal", Vector3f(0.0f, -0.49f, 0.0f), 0.0f, 2, false },
    };
    for (const auto& row : rows)
    {
        Transform* root = Node("Root", nullptr);
        Node("Arm", root);
        Node("Leg", root, Vector3f(0.0f, -0.5f, 0.0f));
        AnimationClip* clip = BuildClip(row.name, ClipCurves()
                                                      .Position("", Line(Vector3f(0, 0, 0), Vector3f(1, 1, 1)))
                                                      .Position("Leg", ConstantVector(row.legPosition))
                                                      .Rotation("Arm", ConstantRotation(Quaternionf(row.armRotationX, 0.0f, 0.0f, 1.0f))));
        const Bound& bound = Bind(*root, { clip }, MakeGenericAvatar(*root));
        ASSERT_EQ(bound.set->nonConstantTransformCount, 1u) << row.name;
        // The set still lists all three bindings. Dropping the constant ones happens when the set
        // is bound to a hierarchy, since only then are the defaults known.
        ASSERT_EQ(bound.set->transformBindingCount, 3u) << row.name;
        EXPECT_EQ(bound.bindings->transformCurveCount, row.kept) << row.name;
        EXPECT_EQ(bound.bindings->skipConstantCurves, row.skipConstantCurves) << row.name;
        // The value constant holds the floats, object references and the kept transforms.
        EXPECT_EQ(bound.bindings->controllerBindingConstant->m_DynamicValuesConstant->m_Count, row.kept) << row.name;
    }
}

TEST_F(GenericBindingsTest, DefaultValuesAreTheBoundPropertiesAndLocalTransformsAtBuilding)
{
    Scene scene = MakeScene();
    const Bound& bound = Bind(*scene.root, { scene.a, scene.b }, MakeGenericAvatar(*scene.root));
    // Changed after binding. The expected default of this field further down is still 0, which
    // shows that the defaults are captured once and do not follow the property.
    scene.probe->m_Beta = 7.0f;
    const kinetra::ValueArray& defaults = *bound.bindings->controllerBindingConstant->m_DynamicValuesDefault;
    // The defaults are stored in one array per kind, so each kind needs its own running number.
    // Leg's rotation takes quaternion 0 and Arm's takes 1, while Body's position and Leg's scale
    // are both number 0 of their arrays.
    uint32_t position = 0, rotation = 0, scale = 0;
    for (uint64_t i = 0; i < bound.bindings->transformCurveCount; ++i)
    {
        const BoundCurve& curve = bound.bindings->transformCurves[i];
        const Transform& transform = *static_cast<const Transform*>(curve.targetObject);
        if (curve.bindType == kBindTypeTransformPosition)
        {
            const math::float4& value = defaults.m_PositionValues[position++];
            ExpectNear(Vector3f(value.x, value.y, value.z), transform.GetLocalPosition(), 0.0f, "position");
        }
        else if (curve.bindType == kBindTypeTransformRotation)
        {
            const math::float4& value = defaults.m_QuaternionValues[rotation++];
            EXPECT_EQ(value.w, transform.GetLocalRotation().w);
        }
        else
        {
            const math::float4& value = defaults.m_ScaleValues[scale++];
            ExpectNear(Vector3f(value.x, value.y, value.z), transform.GetLocalScale(), 0.0f, "scale");
        }
    }
    // Makes sure the loop went through all four curves, because with an empty list its comparisons
    // would pass unseen.
    EXPECT_EQ(position + rotation + scale, 4u);
    for (uint64_t i = 0; i < bound.bindings->floatCurveCount; ++i)
    {
        const BoundCurve& curve = bound.bindings->floatCurves[i];
        const float expected = curve.targetObject == scene.light ? 0.5f : 0.0f;
        EXPECT_EQ(defaults.m_FloatValues[i], expected) << i;
    }
}

TEST_F(GenericBindingsTest, ARotationOfZeroLengthIsWrittenAsTheIdentity)
{
    Transform* root = Node("Root", nullptr);
    Transform* arm = Node("Arm", root);
    // The constant rotation has to differ from the arm's unrotated default. Otherwise the curve
    // would be dropped as a constant equal to its default, and there would be nothing to write
    // through.
    AnimationClip* clip = BuildClip("Turn", ClipCurves().Rotation("Arm", ConstantRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f))));
    const Bound& bound = Bind(*root, { clip }, MakeGenericAvatar(*root));
    ASSERT_EQ(bound.bindings->transformCurveCount, 1u);
    kinetra::ValueArray* values = kinetra::CreateValueArray(bound.bindings->controllerBindingConstant->m_DynamicValuesConstant, m_Allocator);
    ASSERT_EQ(values->m_QuaternionCount, 1u);
    // The array is filled by hand to get lengths other than one. This value has length 5, so (0,
    // 3, 0, 4) has to arrive as (0, 0.6, 0, 0.8).
    values->m_QuaternionValues[0] = math::float4(0.0f, 3.0f, 0.0f, 4.0f);
    SetGenericTransformPropertyValues(*bound.bindings, *values, nullptr);
    ExpectSameRotation(arm->GetLocalRotation(), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), 1e-5f, "normalised");
    // There is no length to divide by here, so the writer has to take the identity instead of
    // passing on values that are not numbers.
    values->m_QuaternionValues[0] = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
    SetGenericTransformPropertyValues(*bound.bindings, *values, nullptr);
    EXPECT_EQ(arm->GetLocalRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(GenericBindingsTest, AHumanoidDrivesItsBonesAndTheHipsAncestorsButNeverNodeZero)
{
    // A generic avatar drives no skeleton slot.
    Scene scene = MakeScene();
    const kinetra::animation::AvatarConstant* generic = MakeGenericAvatar(*scene.root);
    AvatarBindingConstant* genericBinding = CreateAvatarBindingConstant(*scene.root, generic, m_Allocator);
    ASSERT_NE(genericBinding, nullptr);
    // One slot per skeleton node, driven or not: Root, Body, Arm, Leg and Probe. A slot's index is
    // its node's index, so undriven nodes hold null and are not left out.
    EXPECT_EQ(genericBinding->skeletonBindingCount, 5u);
    for (uint64_t n = 0; n < genericBinding->skeletonBindingCount; ++n)
        EXPECT_EQ(genericBinding->skeletonBindings[n], nullptr) << n;
    EXPECT_EQ(genericBinding->transformChangedMask, 0);
    // Made without Bind and therefore not in m_Bound, so the test has to destroy it itself.
    DestroyAvatarBindingConstant(genericBinding, m_Allocator);

    const humantest::Humanoid reference;
    std::vector<Transform*> nodes;
    const kinetra::animation::AvatarConstant* avatar = MakeHumanoid(reference, nodes);
    ASSERT_NE(avatar, nullptr);
    ASSERT_TRUE(avatar->IsHumanoid());
    Transform* root = nodes[0];
    AvatarBindingConstant* binding = CreateAvatarBindingConstant(*root, avatar, m_Allocator);
    ASSERT_NE(binding, nullptr);
    const kinetra::skeleton::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    ASSERT_EQ(binding->skeletonBindingCount, skeleton.m_Count);
    EXPECT_EQ(binding->transformChangedMask, kChangedPosition | kChangedRotation);

    // Driven: every mapped human bone and the hips with their ancestors; nothing else.
    std::vector<bool> driven(skeleton.m_Count, false);
    // An entry of -1 is a human bone without a node in the avatar's skeleton and must not be used
    // as an index.
    for (uint32_t b = 0; b < avatar->m_HumanSkeletonIndexCount; ++b)
        if (avatar->m_HumanSkeletonIndexArray[b] != -1)
            driven[(size_t)avatar->m_HumanSkeletonIndexArray[b]] = true;
    // Climbs from the hips to the node whose parent is -1. This marks node 0 as driven, so it has
    // a slot, although the writer is expected to leave it alone.
    for (int32_t n = avatar->m_HumanSkeletonIndexArray[0]; n != -1; n = skeleton.m_Node[n].m_ParentId)
        driven[(size_t)n] = true;
    ASSERT_TRUE(driven[0]);
    int undriven = 0;
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
    {
        Transform* slot = binding->skeletonBindings[n];
        if (!driven[n])
        {
            EXPECT_EQ(slot, nullptr) << n;
            ++undriven;
            continue;
        }
        ASSERT_NE(slot, nullptr) << n;
        // Hashing the path of the bound transform from the root has to give the node's own ID,
        // which proves that each slot holds the transform of its node and not a neighbour.
        EXPECT_EQ(kinetra::processCRC32(CalculateTransformPath(*slot, root).c_str()), skeleton.m_ID[n]) << n;
        EXPECT_TRUE(slot->HasEvent(&AvatarBindingCallback, binding)) << n;
    }
    // The toe ends, the head top and the hand prop are no human bones.
    EXPECT_GE(undriven, 3);

    // A pose of its own per node: node i at (i, i + 0.5, −i), turned by an unnormalised quarter turn.
    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(&skeleton, m_Allocator);
    // The rotation (0, 0, 2, 2) has length 2.828 and should arrive as 0.7071068 in z and w. The
    // scale of 3 is a decoy: the humanoid writer is expected to leave scales at 1.
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
        pose->m_X[n] = math::xform(math::float4((float)n, n + 0.5f, -(float)n, 0.0f), math::float4(0.0f, 0.0f, 2.0f, 2.0f), math::float4(3.0f, 3.0f, 3.0f, 1.0f));
    std::vector<Vector3f> positionsBefore;
    for (Transform* node : nodes)
        positionsBefore.push_back(node->GetLocalPosition());
    const Quaternionf rootRotation = root->GetLocalRotation();
    SetHumanTransformPropertyValues(*binding, *pose);
    EXPECT_TRUE(ActivityRecorder::s_Changes.empty());
    EXPECT_EQ(root->GetLocalPosition(), positionsBefore[0]);
    EXPECT_EQ(root->GetLocalRotation(), rootRotation);
    // Begins at 1 because node 0 has a slot but keeps its position and rotation, as checked just
    // above.
    for (uint32_t n = 1; n < skeleton.m_Count; ++n)
    {
        Transform* slot = binding->skeletonBindings[n];
        if (slot == nullptr)
            continue;
        ExpectNear(slot->GetLocalPosition(), Vector3f((float)n, n + 0.5f, -(float)n), 0.0f, "driven position");
        ExpectSameRotation(slot->GetLocalRotation(), Quaternionf(0.0f, 0.0f, 0.7071068f, 0.7071068f), 1e-5f, "driven rotation");
        EXPECT_EQ(slot->GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f)) << n;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        if (std::string(nodes[i]->GetName()) == "HeadTop")
        {
            EXPECT_EQ(nodes[i]->GetLocalPosition(), positionsBefore[i]);
        }

    // The humanoid's flags go to the root's children, the root skipped.
    SetTransformPropertyApplyMainThread(*root, *binding, true, 0xFF);
    ASSERT_FALSE(ActivityRecorder::s_Changes.empty());
    for (const ActivityRecorder::Change& change : ActivityRecorder::s_Changes)
    {
        EXPECT_NE(change.name, "Hero");
        EXPECT_EQ(change.mask, kChangedPosition | kChangedRotation) << change.name;
    }
    ActivityRecorder::s_Changes.clear();
    // The last argument filters the flags. The humanoid changes position and rotation, which share
    // no bit with the scale flag, so nothing is left to send.
    SetTransformPropertyApplyMainThread(*root, *binding, true, kChangedScale);
    EXPECT_TRUE(ActivityRecorder::s_Changes.empty());

    // A destroyed bone, with the fingers under it, leaves their slots; the others stay bound.
    const kinetra::human::Human& human = *avatar->m_Human;
    // Two steps: from the human bone to its node in the human skeleton, and from there to the
    // avatar's node. It has no check for -1, so it may be used only for mapped bones, which
    // MakeHumanoid provides.
    const auto avatarNodeOf = [&](int32_t bone) { return avatar->m_HumanSkeletonIndexArray[human.m_HumanBoneIndex[bone]]; };
    Transform* leftHand = binding->skeletonBindings[avatarNodeOf(kinetra::human::kLeftHand)];
    Transform* head = binding->skeletonBindings[avatarNodeOf(kinetra::human::kHead)];
    ASSERT_NE(leftHand, nullptr);
    ASSERT_NE(head, nullptr);
    ASSERT_GT(leftHand->GetChildrenCount(), 0);
    DestroyObjectHighLevel(leftHand->GetGameObjectPtr());
    int emptied = 0;
    // Counts only slots that were filled before, as the check further up found each driven slot
    // occupied. Nodes that were empty from the start do not add to the number.
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
        emptied += driven[n] && binding->skeletonBindings[n] == nullptr ? 1 : 0;
    // The hand and its 15 finger bones.
    EXPECT_EQ(emptied, 16);
    EXPECT_EQ(binding->skeletonBindings[avatarNodeOf(kinetra::human::kLeftHand)], nullptr);
    EXPECT_EQ(binding->skeletonBindings[avatarNodeOf(kinetra::human::kHead)], head);
    // Writes the whole pose again with 16 slots empty, so the writer has to step over driven nodes
    // that have lost their transform.
    SetHumanTransformPropertyValues(*binding, *pose);
    AvatarBindingConstant* destroyed = binding;
    DestroyAvatarBindingConstant(binding, m_Allocator);
    EXPECT_FALSE(head->HasEvent(&AvatarBindingCallback, destroyed));
}

TEST_F(GenericBindingsTest, TheOptimisedHierarchyBindsExposedTransformsByNameAndPlacesThemFromThePose)
{
    // The avatar is made from the full hierarchy; the optimised one keeps only exposed transforms.
    Transform* full = Node("Hero", nullptr);
    Transform* fullBody = Node("Body", full, Vector3f(0, 1, 0));
    Transform* fullArm = Node("Arm", fullBody, Vector3f(0.5f, 0, 0));
    Node("Hand", fullArm, Vector3f(0, 0, 0.25f));
    const kinetra::animation::AvatarConstant* avatar = MakeGenericAvatar(*full);
    const int32_t armNode = kinetra::skeleton::SkeletonFindNode(avatar->m_AvatarSkeleton.Get(), ZlibCrc("Body/Arm"));
    const int32_t handNode = kinetra::skeleton::SkeletonFindNode(avatar->m_AvatarSkeleton.Get(), ZlibCrc("Body/Arm/Hand"));
    ASSERT_NE(armNode, -1);
    ASSERT_NE(handNode, -1);

    Transform* root = Node("HeroOpt", nullptr);
    // The hand hangs directly under the root here, while its skeleton path is Body/Arm/Hand. It
    // has to be found by its bare name, as its path in this hierarchy no longer fits.
    Transform* hand = Node("Hand", root);
    Transform* skin = Node("Skin", root);
    // Extra has no node of its name, and Nested is not a direct child of the root. Neither may
    // appear among the exposed transforms.
    Transform* extra = Node("Extra", root);
    Node("Nested", hand);
    Light* light = AddLight(*hand, 0.5f);
    SkinnedMeshRenderer* renderer = AddReset<SkinnedMeshRenderer>(*skin, kSkinnedMeshRendererClassID);
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    // Ties the skin to the arm's node. The name "Skin" occurs nowhere in the skeleton, so this
    // hash is the one way to place it.
    mesh->SetRootBoneNameHash(ZlibCrc("Body/Arm"));
    renderer->SetMesh(mesh);
    ActivityRecorder::s_Changes.clear();

    AnimationClip* clip = BuildClip("Clip", ClipCurves()
                                                .Position("Body/Arm", Line(Vector3f(0, 0, 0), Vector3f(1, 1, 1)))
                                                .Float(LightIntensity("Body/Arm/Hand"), Line<float>(0, 1))
                                                .Float(LightIntensity("Body/Ghost"), Line<float>(0, 1)));
    const Bound& bound = Bind(*root, { clip }, avatar, true);
    ASSERT_NE(bound.bindings, nullptr);

    // Only the root's children whose name is a skeleton name, or whose mesh names a root bone.
    const AvatarBindingConstant& avatarBinding = *bound.avatarBinding;
    EXPECT_EQ(avatarBinding.skeletonBindingCount, 0u);
    EXPECT_EQ(avatarBinding.transformChangedMask, 0);
    ASSERT_EQ(avatarBinding.flattenedTransformCount, 2u);
    EXPECT_EQ(avatarBinding.flattenedTransforms[0].transform, hand);
    EXPECT_EQ(avatarBinding.flattenedTransforms[0].skeletonIndex, handNode);
    EXPECT_EQ(avatarBinding.flattenedTransforms[0].poseIndex, handNode);
    EXPECT_EQ(avatarBinding.flattenedTransforms[1].transform, skin);
    // The skin is no skeleton node itself and so has the index -1, but its pose index is the
    // arm's. For the hand both indices are the same node.
    EXPECT_EQ(avatarBinding.flattenedTransforms[1].skeletonIndex, -1);
    EXPECT_EQ(avatarBinding.flattenedTransforms[1].poseIndex, armNode);
    EXPECT_FALSE(extra->HasEvent(&AvatarBindingCallback, bound.avatarBinding));

    // No transform curve; the float reaches the exposed Hand by its skeleton node, the one whose
    // path names no node stays unbound.
    const AnimatorGenericBindingConstant& bindings = *bound.bindings;
    // The arm has no transform in this hierarchy, so its position curve cannot be bound to one. It
    // goes into the skeleton map checked below and reaches the exposed transforms through the
    // pose.
    EXPECT_EQ(bindings.transformCurveCount, 0u);
    EXPECT_EQ(bindings.transformChangedMask, 0);
    ASSERT_EQ(bindings.floatCurveCount, 2u);
    for (uint64_t i = 0; i < bindings.floatCurveCount; ++i)
    {
        const bool exposed = bound.set->floatBindings[i].path == ZlibCrc("Body/Arm/Hand");
        EXPECT_EQ(bindings.floatCurves[i].targetObject, exposed ? static_cast<Object*>(light) : nullptr) << i;
        EXPECT_EQ(bindings.floatCurves[i].bindType, exposed ? kBindTypeFloat : kBindTypeUnbound) << i;
    }
    // The arm's position value drives its node, and starts at the avatar's pose.
    const kinetra::animation::ControllerBindingConstant& controllerBinding = *bindings.controllerBindingConstant;
    ASSERT_NE(controllerBinding.m_SkeletonTQSMap, nullptr);
    for (uint32_t n = 0; n < avatar->m_AvatarSkeleton->m_Count; ++n)
    {
        // The entry is the number of the value within its kind. The arm's is the first position,
        // so its node has 0, and -1 marks nodes without a curve.
        EXPECT_EQ(controllerBinding.m_SkeletonTQSMap[n].m_TIndex, (int32_t)n == armNode ? 0 : -1) << n;
        EXPECT_EQ(controllerBinding.m_SkeletonTQSMap[n].m_QIndex, -1) << n;
    }
    ASSERT_EQ(controllerBinding.m_DynamicValuesDefault->m_PositionCount, 1u);
    // The 0.5 is the x offset Arm had in the full hierarchy. The optimised one has no Arm to read,
    // so the default has to come from the avatar.
    EXPECT_EQ(controllerBinding.m_DynamicValuesDefault->m_PositionValues[0].x, 0.5f);

    // The exposed transforms are placed in world space from their pose elements.
    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(avatar->m_AvatarSkeleton.Get(), m_Allocator);
    // Moves the root away so that world and local placement differ. If the pose were written as
    // local values, the hand would end up at (11, 2, 3) and not at (1, 2, 3).
    root->SetPosition(Vector3f(10, 0, 0));
    ActivityRecorder::s_Changes.clear();
    pose->m_X[handNode] = math::xform(math::float4(1, 2, 3, 0), math::float4(0, 0, 0, 2), math::unitScale());
    // Length 2 again, to be normalised to (0, 1, 0, 0), a half turn about y.
    pose->m_X[armNode] = math::xform(math::float4(4, 5, 6, 0), math::float4(0, 2, 0, 0), math::unitScale());
    SetFlattenedSkeletonTransformsMainThread(avatarBinding, *pose, avatar);
    ExpectNear(hand->GetPosition(), Vector3f(1, 2, 3), 1e-5f, "hand");
    ExpectSameRotation(hand->GetRotation(), Quaternionf(0, 0, 0, 1), 1e-5f, "hand");
    ExpectNear(skin->GetPosition(), Vector3f(4, 5, 6), 1e-5f, "skin");
    ExpectSameRotation(skin->GetRotation(), Quaternionf(0, 1, 0, 0), 1e-5f, "skin");
    // The two placed transforms and Nested, which moves with the hand. Extra is not placed and
    // gets no message.
    EXPECT_EQ(ActivityRecorder::s_Changes.size(), 3u);

    // A destroyed exposed transform leaves both bindings.
    DestroyObjectHighLevel(hand->GetGameObjectPtr());
    EXPECT_EQ(avatarBinding.flattenedTransforms[0].transform, nullptr);
    // The light went with the hand's game object, and the other curve had no target from the
    // start, so both are empty now.
    for (uint64_t i = 0; i < bindings.floatCurveCount; ++i)
        EXPECT_EQ(bindings.floatCurves[i].targetObject, nullptr) << i;
    SetFlattenedSkeletonTransformsMainThread(avatarBinding, *pose, avatar);
    EXPECT_TRUE(skin->HasEvent(&AvatarBindingCallback, bound.avatarBinding));
    Release(m_Bound.back());
    EXPECT_FALSE(skin->HasEvent(&AvatarBindingCallback, bound.avatarBinding));
}

TEST_F(GenericBindingsTest, TheControllerBindingMapsNodesToValuesFlagsRootMotionLayersAndStartsParametersAtTheirDefaults)
{
    Scene scene = MakeScene();
    const uint32_t speed = ZlibCrc("Speed");
    // Addressed to the Animator's own class by the parameter's name, so there is no component
    // property in the hierarchy for it to write.
    AnimationClip* c = BuildClip("C", ClipCurves().Float(MakeGenericBinding(0, kAnimatorClassID, speed), Line<float>(0, 1)));
    const kinetra::animation::AvatarConstant* avatar = MakeGenericAvatar(*scene.root, "Arm");
    ASSERT_NE(avatar->m_RootMotionBoneIndex, -1);
    // Layer 0 weighs the root motion bone, layer 1 weighs it 0, layer 2 has no element for it.
    const uint32_t arm = ZlibCrc("Body/Arm");
    const kinetra::animation::ControllerConstant* controller =
        MakeController(3, { { { arm, 1.0f } }, { { arm, 0.0f }, { ZlibCrc("Body"), 1.0f } }, { { ZlibCrc("Body"), 1.0f } } }, { { speed, 2.5f } });
    const Bound& bound = Bind(*scene.root, { scene.a, scene.b, c }, avatar, false, controller);
    const kinetra::animation::ControllerBindingConstant& binding = *bound.bindings->controllerBindingConstant;
    EXPECT_EQ(binding.m_Avatar, avatar);
    EXPECT_EQ(binding.m_Controller, controller);
    EXPECT_EQ(binding.m_AnimationSet, bound.set->animationSet);
    ASSERT_NE(binding.m_RootMotionLayerMask, nullptr);
    EXPECT_TRUE(binding.m_RootMotionLayerMask[0]);
    EXPECT_FALSE(binding.m_RootMotionLayerMask[1]);
    // A mask without the bone counts like one that gives it the weight 0, so of the three layers
    // the first alone contributes root motion.
    EXPECT_FALSE(binding.m_RootMotionLayerMask[2]);

    // Each bound transform's node names the value numbers of its kinds.
    const kinetra::skeleton::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    ASSERT_NE(binding.m_SkeletonTQSMap, nullptr);
    // Indexed by attribute: 1 for positions, 2 for rotations and 3 for scales. Entry 0 is unused
    // and saves a subtraction.
    int32_t numbers[4] = { 0, 0, 0, 0 };
    for (uint64_t i = 0; i < bound.bindings->transformCurveCount; ++i)
    {
        const TransformBinding& transformBinding = bound.set->transformBindings[i];
        const int32_t node = kinetra::skeleton::SkeletonFindNode(skeleton, transformBinding.path);
        ASSERT_NE(node, -1) << i;
        const kinetra::animation::SkeletonTQSMap& entry = binding.m_SkeletonTQSMap[node];
        // The number of earlier curves of the same kind. For the two rotations Leg's node has to
        // name 0 and Arm's 1, while Body's position and Leg's scale are 0 in their own arrays.
        const int32_t number = numbers[transformBinding.attribute]++;
        EXPECT_EQ(transformBinding.attribute == 1 ? entry.m_TIndex : transformBinding.attribute == 2 ? entry.m_QIndex : entry.m_SIndex, number) << i;
    }
    // The root has no position curve. It has to hold -1 and not 0, as 0 would name Body's position
    // value.
    EXPECT_EQ(binding.m_SkeletonTQSMap[0].m_TIndex, -1);

    // The Animator's own value binds to nothing and starts at the parameter's default.
    int speedSlot = -1;
    for (uint64_t i = 0; i < bound.set->floatBindingCount; ++i)
        if (bound.set->floatBindings[i].classID == kAnimatorClassID)
            speedSlot = (int)i;
    ASSERT_NE(speedSlot, -1);
    EXPECT_EQ(bound.bindings->floatCurves[speedSlot].bindType, kBindTypeUnbound);
    // The curve has no property to read a default from, so the 2.5 must come from the controller's
    // parameter with the same id.
    EXPECT_EQ(binding.m_DynamicValuesDefault->m_FloatValues[speedSlot], 2.5f);
}
}
