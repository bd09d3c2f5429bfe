// AnimationClip's stored form: round trips through the writer and the plain, byte-swapping and
// tolerant readers, the stored layout of bindings and blob arrays pinned with hand-built bytes,
// old layouts through edited type trees, remapping order and bad data.
#include "Runtime/Animation/AnimationClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/KinetraClipBuilder.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileLoadTest.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"

using namespace KorvaEngine::Animation;

using namespace ObjectTransferTest;
using SerializeTest::LogCapture;
using kinetra::animation::ClipMuscleConstant;

namespace
{
// Builds a curve from pairs of time and value in the order given; the slopes stay as the keyframe
// constructor sets them.
template<class T>
AnimationCurveTpl<T> CurveOf(std::initializer_list<std::pair<float, T> > keys)
{
    AnimationCurveTpl<T> curve;
    for (const auto& key : keys)
        curve.AddKey(KeyframeTpl<T>(key.first, key.second));
    return curve;
}

// Compares whole keyframes bit for bit, slopes included, so it suits plain curves and not ones
// that went through compression. A failing ASSERT leaves only this helper; the calling test goes
// on.
template<class T>
void ExpectSameKeys(const AnimationCurveTpl<T>& a, const AnimationCurveTpl<T>& b)
{
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
    for (int i = 0; i < a.GetKeyCount(); ++i)
        EXPECT_EQ(0, memcmp(&a.GetKey(i), &b.GetKey(i), sizeof(KeyframeTpl<T>))) << "key " << i;
}

// Writes the muscle clip as a blob into a temporary container and returns its length. The tests
// store this number as the clip's muscle clip size, from which a reader reserves its memory block.
size_t BlobSizeOf(ClipMuscleConstant& muscleClip)
{
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite write(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    write.Transfer(muscleClip, "Base");
    return blob.size();
}

// Gathers the streamed words, then the dense samples, then the constants, so that two clips can be
// compared as one run of values.
std::vector<float> Words(const kinetra::animation::Clip& clip)
{
    std::vector<float> values;
    for (uint32_t i = 0; i < clip.m_StreamedClip.dataSize; ++i)
    {
        // Streamed data is held as 32-bit words, not all of which need be floats. Copying the bits
        // keeps each word as it is, where a conversion would change its bits.
        float word;
        memcpy(&word, &clip.m_StreamedClip.data[i], 4);
        values.push_back(word);
    }
    for (uint32_t i = 0; i < clip.m_DenseClip.m_SampleArraySize; ++i)
        values.push_back(clip.m_DenseClip.m_SampleArray[i]);
    for (uint32_t i = 0; i < clip.m_ConstantClip.dataSize; ++i)
        values.push_back(clip.m_ConstantClip.data[i]);
    return values;
}

// Compares the curve data, the index array, the value deltas and a selection of the settings. The
// null checks and count checks are ASSERTs because the lines after them dereference the pointers
// or index both arrays by the first clip's count.
void ExpectSameMuscleClip(const ClipMuscleConstant& a, const ClipMuscleConstant& b)
{
    ASSERT_FALSE(a.m_Clip.IsNull());
    ASSERT_FALSE(b.m_Clip.IsNull());
    const kinetra::animation::Clip& clipA = *a.m_Clip;
    const kinetra::animation::Clip& clipB = *b.m_Clip;
    EXPECT_EQ(clipA.m_StreamedClip.dataSize, clipB.m_StreamedClip.dataSize);
    EXPECT_EQ(clipA.m_StreamedClip.curveCount, clipB.m_StreamedClip.curveCount);
    EXPECT_EQ(clipA.m_DenseClip.m_FrameCount, clipB.m_DenseClip.m_FrameCount);
    EXPECT_EQ(clipA.m_DenseClip.m_CurveCount, clipB.m_DenseClip.m_CurveCount);
    EXPECT_EQ(clipA.m_DenseClip.m_SampleRate, clipB.m_DenseClip.m_SampleRate);
    EXPECT_EQ(clipA.m_DenseClip.m_BeginTime, clipB.m_DenseClip.m_BeginTime);
    const std::vector<float> wordsA = Words(clipA), wordsB = Words(clipB);
    ASSERT_EQ(wordsA.size(), wordsB.size());
    // The words are compared as bits, since a streamed word may look like a NaN when taken as a
    // float, and a NaN is unequal to itself.
    EXPECT_EQ(0, memcmp(wordsA.data(), wordsB.data(), wordsA.size() * 4));
    EXPECT_EQ(0, memcmp(a.m_IndexArray, b.m_IndexArray, sizeof(a.m_IndexArray)));
    ASSERT_EQ(a.m_ValueArrayDeltaCount, b.m_ValueArrayDeltaCount);
    for (uint32_t i = 0; i < a.m_ValueArrayDeltaCount; ++i)
    {
        EXPECT_EQ(a.m_ValueArrayDelta[i].m_Start, b.m_ValueArrayDelta[i].m_Start);
        EXPECT_EQ(a.m_ValueArrayDelta[i].m_Stop, b.m_ValueArrayDelta[i].m_Stop);
    }
    EXPECT_EQ(a.m_StartTime, b.m_StartTime);
    EXPECT_EQ(a.m_StopTime, b.m_StopTime);
    EXPECT_EQ(a.m_CycleOffset, b.m_CycleOffset);
    EXPECT_EQ(a.m_LoopTime, b.m_LoopTime);
    EXPECT_EQ(a.m_LoopBlend, b.m_LoopBlend);
    EXPECT_EQ(a.m_KeepOriginalPositionY, b.m_KeepOriginalPositionY);
    EXPECT_EQ(a.m_Mirror, b.m_Mirror);
    EXPECT_EQ(0, memcmp(&a.m_MotionStopX, &b.m_MotionStopX, sizeof(a.m_MotionStopX)));
}

// Compares field by field, so that a difference in padding or in a field's place in memory cannot
// matter.
bool SameBinding(const GenericBinding& a, const GenericBinding& b)
{
    return a.path == b.path && a.attribute == b.attribute && a.script == b.script && a.classID == b.classID && a.customType == b.customType
        && a.isPPtrCurve == b.isPPtrCurve;
}

// Looks at direct children only and returns the first with that name, or null. The pointer goes
// into m_Children, so it holds only while that list is not resized.
TypeTree* FindChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}

// The node at a dotted path of field names.
TypeTree* FindPath(TypeTree& root, std::initializer_list<const char*> names)
{
    TypeTree* node = &root;
    for (const char* name : names)
    {
        // Once a name is missing the node stays null for the rest of the path, so the caller gets
        // null for a gap at any depth.
        node = node != nullptr ? FindChild(*node, name) : nullptr;
    }
    return node;
}

// Where an int32 sequence first occurs in the bytes, or -1.
long FindInts(const std::vector<uint8_t>& bytes, std::initializer_list<int32_t> ints)
{
    std::vector<uint8_t> pattern;
    for (int32_t value : ints)
        AppendInt(pattern, value);
    // The search moves by single bytes, not by whole ints, and the first match wins. Callers
    // therefore look for sequences unlikely to occur earlier, such as a count followed by a marker
    // value. Adding the pattern size to i, rather than subtracting it from the byte count, avoids
    // unsigned wrap-around when the bytes are shorter than the pattern.
    for (size_t i = 0; i + pattern.size() <= bytes.size(); ++i)
        if (memcmp(bytes.data() + i, pattern.data(), pattern.size()) == 0)
            return (long)i;
    return -1;
}

// Notes each reference it is asked about with its flags and returns the ID unchanged, so a
// remapping pass shows its order of visits and leaves the IDs in the clip as they were.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back({ oldInstanceID, (int)metaFlags });
        return oldInstanceID;
    }
    std::vector<std::pair<int32_t, int> > visits;
};
}

// Makes clips with known content, builds muscle clips for them through the clip builder and
// compares two clips part by part. The tests below rely on the exact content of the sample clip,
// such as its key counts and path lengths, for the offsets they check.
class AnimationClipStoredForm : public GameObjectFixture
{
protected:
    // The default name matters: its four characters need no padding, which fixes the offsets
    // checked in TheListNotInUseIsStoredEmpty, and the error messages expected for bad data
    // contain it.
    AnimationClip* MakeClip(const char* name = "Walk")
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->SetName(name);
        return clip;
    }

    // A clip with curves of every kind, two events and a muscle clip built from its Transform
    // and float curves plus one object-reference curve.
    AnimationClip* MakeSampleClip(bool compressed)
    {
        AnimationClip* clip = MakeClip();
        clip->SetAnimationType(kAnimationTypeGeneric);
        clip->SetCompressed(compressed);
        clip->SetSampleRate(30.0f);
        clip->SetWrapMode(2);
        clip->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        // Three keys on "Hips" and two on "Hips/Spine" give the two rotation records different
        // sizes, 176 and 132 stored bytes, which the layout test adds up. Changing the keys or the
        // paths moves those offsets.
        clip->AddRotationCurve(CurveOf<Quaternionf>({ { 0.0f, Quaternionf(0, 0, 0, 1) }, { 0.5f, Quaternionf(0, 0.7071068f, 0, 0.7071068f) }, { 1.0f, Quaternionf(0, 1, 0, 0) } }), "Hips");
        clip->AddRotationCurve(CurveOf<Quaternionf>({ { 0.0f, Quaternionf(0.6f, 0, 0, 0.8f) }, { 1.0f, Quaternionf(0, 0, 0.6f, 0.8f) } }), "Hips/Spine");
        clip->AddPositionCurve(CurveOf<Vector3f>({ { 0.0f, Vector3f(0, 1, 0) }, { 1.0f, Vector3f(2, 1, 0.5f) } }), "Hips");
        clip->AddScaleCurve(CurveOf<Vector3f>({ { 0.0f, Vector3f(1, 1, 1) } }), "Hips/Spine");
        clip->AddFloatCurve(CurveOf<float>({ { 0.0f, 0.0f }, { 0.25f, 3.0f }, { 1.0f, -1.0f } }), "", kAnimatorClassID, "Speed");
        // AddFloatCurve takes no script, so it is set on the curve just appended. The ID only has
        // to survive storage; no object is loaded for it.
        clip->GetFloatCurves().back().script = PPtr<MonoScript>(4242);
        AnimationClip::PPtrCurve pptrCurve;
        pptrCurve.path = "Body";
        pptrCurve.attribute = "m_Sprite";
        pptrCurve.classID = 212;
        pptrCurve.script = PPtr<MonoScript>(77);
        pptrCurve.curve.push_back(PPtrKeyframe { 0.0f, PPtr<Object>(501) });
        pptrCurve.curve.push_back(PPtrKeyframe { 0.5f, PPtr<Object>(502) });
        clip->GetPPtrCurves().push_back(pptrCurve);
        AnimationEvent first;
        first.time = 0.25f;
        first.functionName = "Step";
        first.intParameter = 3;
        AnimationEvent second;
        second.time = 0.75f;
        second.functionName = "Land";
        second.objectReferenceParameter = PPtr<Object>(900);
        clip->AddRuntimeEvent(first);
        clip->AddRuntimeEvent(second);
        // This comes last because the muscle clip is built from the curve lists as they stand now;
        // a curve added later would be stored but missing from the muscle clip and the bindings.
        BuildMuscleClipOf(*clip);
        return clip;
    }

    // Feeds the clip's curves to a builder by kind, then builds a muscle clip in the clip's own
    // allocator and fills its binding constant. The allocator must be the clip's, since the clip
    // keeps the result. A failing ASSERT returns from here only, leaving the clip without a
    // finished muscle clip.
    void BuildMuscleClipOf(AnimationClip& clip)
    {
        KinetraClipBuilder builder;
        for (AnimationClip::Vector3Curve& curve : clip.GetPositionCurves())
            AddPositionCurveToClipBuilder(curve.curve, curve.path, builder, false);
        for (AnimationClip::QuaternionCurve& curve : clip.GetRotationCurves())
            AddRotationCurveToClipBuilder(curve.curve, curve.path, builder, false);
        for (AnimationClip::Vector3Curve& curve : clip.GetScaleCurves())
            AddScaleCurveToClipBuilder(curve.curve, curve.path, builder, false);
        for (AnimationClip::FloatCurve& curve : clip.GetFloatCurves())
        {
            // The path hash is left at its default, which fits the float curves of the tests here,
            // as they all have an empty path.
            GenericBinding binding;
            binding.attribute = kinetra::processCRC32(curve.attribute.c_str());
            binding.classID = (uint16_t)curve.classID;
            binding.script = curve.script.GetInstanceID();
            AddGenericCurveToClipBuilder(curve.curve, binding, builder, false);
        }
        for (AnimationClip::PPtrCurve& curve : clip.GetPPtrCurves())
        {
            GenericBinding binding;
            binding.path = kinetra::processCRC32(curve.path.c_str());
            binding.attribute = kinetra::processCRC32(curve.attribute.c_str());
            binding.classID = (uint16_t)curve.classID;
            // Marks the binding as one of object references; the flag is stored with the binding
            // and SameBinding compares it.
            binding.isPPtrCurve = 1;
            AddPPtrCurveToClipBuilder(curve.curve, binding, builder);
        }
        ASSERT_TRUE(PrepareClipBuilder(builder));
        AnimationClipSettings settings;
        settings.m_StopTime = 1.0f;
        settings.m_LoopTime = true;
        settings.m_CycleOffset = 0.25f;
        // Start time, mirror and the other settings not set above keep their defaults. The
        // non-default stop time, loop time and cycle offset show in ExpectSameMuscleClip that
        // those fields really travel through the stream.
        ClipMuscleConstant* muscleClip = BuildMuscleClip(builder, settings, false, AnimationClipTestAccess::GetBindings(clip), AnimationClipTestAccess::GetAllocator(clip));
        ASSERT_NE(muscleClip, nullptr);
        // Writing gives the clip's null binding a pointee; the stored size is what a reader then needs.
        AnimationClipTestAccess::SetMuscleClip(clip, muscleClip, 1);
        // The bytes are dropped; the write is made for its effect on the muscle clip. Measuring
        // before it would count a clip without the binding record and give too small a size.
        WriteObject<false>(clip);
        AnimationClipTestAccess::SetMuscleClip(clip, muscleClip, (uint32_t)BlobSizeOf(*muscleClip));
    }

    // Expects b to equal a. With compressed set, the rotation keys may differ by up to 0.01
    // because their compressed form loses precision; the other curves are compared bit for bit in
    // both cases. Position, scale, float and object-reference lists are compared at index 0 only,
    // which covers the sample clip, as it has one curve of each.
    void ExpectSameClip(AnimationClip& a, AnimationClip& b, bool compressed)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetAnimationType(), b.GetAnimationType());
        EXPECT_EQ(a.GetCompressed(), b.GetCompressed());
        EXPECT_EQ(a.GetSampleRate(), b.GetSampleRate());
        EXPECT_EQ(a.GetWrapMode(), b.GetWrapMode());
        EXPECT_EQ(0, memcmp(&a.GetBounds(), &b.GetBounds(), sizeof(AABB)));
        ASSERT_EQ(a.GetRotationCurves().size(), b.GetRotationCurves().size());
        for (size_t i = 0; i < a.GetRotationCurves().size(); ++i)
        {
            const AnimationCurveTpl<Quaternionf>& ca = a.GetRotationCurves()[i].curve;
            const AnimationCurveTpl<Quaternionf>& cb = b.GetRotationCurves()[i].curve;
            EXPECT_EQ(a.GetRotationCurves()[i].path, b.GetRotationCurves()[i].path);
            if (!compressed)
            {
                ExpectSameKeys(ca, cb);
                continue;
            }
            ASSERT_EQ(ca.GetKeyCount(), cb.GetKeyCount());
            for (int k = 0; k < ca.GetKeyCount(); ++k)
            {
                EXPECT_NEAR(ca.GetKey(k).time, cb.GetKey(k).time, 0.01f);
                // Components are compared one by one, so a quaternion that came back negated would
                // fail here although it stands for the same rotation.
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(ca.GetKey(k).value[c], cb.GetKey(k).value[c], 0.01f);
            }
        }
        ASSERT_EQ(a.GetPositionCurves().size(), b.GetPositionCurves().size());
        ExpectSameKeys(a.GetPositionCurves()[0].curve, b.GetPositionCurves()[0].curve);
        EXPECT_EQ(a.GetPositionCurves()[0].path, b.GetPositionCurves()[0].path);
        ASSERT_EQ(a.GetScaleCurves().size(), b.GetScaleCurves().size());
        ExpectSameKeys(a.GetScaleCurves()[0].curve, b.GetScaleCurves()[0].curve);
        ASSERT_EQ(a.GetFloatCurves().size(), b.GetFloatCurves().size());
        ExpectSameKeys(a.GetFloatCurves()[0].curve, b.GetFloatCurves()[0].curve);
        EXPECT_EQ(a.GetFloatCurves()[0].attribute, b.GetFloatCurves()[0].attribute);
        EXPECT_EQ(a.GetFloatCurves()[0].classID, b.GetFloatCurves()[0].classID);
        EXPECT_EQ(a.GetFloatCurves()[0].script, b.GetFloatCurves()[0].script);
        ASSERT_EQ(a.GetPPtrCurves().size(), b.GetPPtrCurves().size());
        const AnimationClip::PPtrCurve& pa = a.GetPPtrCurves()[0];
        const AnimationClip::PPtrCurve& pb = b.GetPPtrCurves()[0];
        EXPECT_EQ(pa.path, pb.path);
        EXPECT_EQ(pa.attribute, pb.attribute);
        EXPECT_EQ(pa.classID, pb.classID);
        EXPECT_EQ(pa.script, pb.script);
        ASSERT_EQ(pa.curve.size(), pb.curve.size());
        for (size_t k = 0; k < pa.curve.size(); ++k)
        {
            EXPECT_EQ(pa.curve[k].time, pb.curve[k].time);
            EXPECT_EQ(pa.curve[k].value, pb.curve[k].value);
        }
        ASSERT_EQ(a.GetEvents().size(), b.GetEvents().size());
        for (size_t e = 0; e < a.GetEvents().size(); ++e)
        {
            EXPECT_EQ(a.GetEvents()[e].time, b.GetEvents()[e].time);
            EXPECT_EQ(a.GetEvents()[e].functionName, b.GetEvents()[e].functionName);
            EXPECT_EQ(a.GetEvents()[e].intParameter, b.GetEvents()[e].intParameter);
            EXPECT_EQ(a.GetEvents()[e].objectReferenceParameter, b.GetEvents()[e].objectReferenceParameter);
        }
        const AnimationClipBindingConstant& ba = a.GetBindingConstant();
        const AnimationClipBindingConstant& bb = b.GetBindingConstant();
        // For the tolerant reader this also shows that no bindings were added from the muscle
        // clip's value array: the write creates that array empty, so AppendBindingsFromValueArray
        // returns early and the stored bindings stand alone.
        ASSERT_EQ(ba.genericBindings.size(), bb.genericBindings.size());
        for (size_t i = 0; i < ba.genericBindings.size(); ++i)
            EXPECT_TRUE(SameBinding(ba.genericBindings[i], bb.genericBindings[i])) << "binding " << i;
        ASSERT_EQ(ba.pptrCurveMapping.size(), bb.pptrCurveMapping.size());
        for (size_t i = 0; i < ba.pptrCurveMapping.size(); ++i)
            EXPECT_EQ(ba.pptrCurveMapping[i], bb.pptrCurveMapping[i]);
        // GetRuntimeAsset gives null for a clip of size 0 or one whose muscle clip was discarded
        // after the read, so both sides must be checked before they are dereferenced.
        ASSERT_NE(a.GetRuntimeAsset(), nullptr);
        ASSERT_NE(b.GetRuntimeAsset(), nullptr);
        ExpectSameMuscleClip(*a.GetRuntimeAsset(), *b.GetRuntimeAsset());
    }

    // The stream of the clip and a tolerant reader's tree for it.
    struct Stored
    {
        std::vector<uint8_t> bytes;
        TypeTree tree;
    };
    Stored Store(AnimationClip& clip)
    {
        return Stored { WriteObject<false>(clip), GenerateObjectTree(clip) };
    }
};

// Each row writes a fresh sample clip and reads it into a second one with one of four readers.
// Plain and swapped readers expect the current layout; the tolerant ones are led by the type tree
// generated from the source.
TEST_F(AnimationClipStoredForm, RoundTripsThroughEveryReaderKeepTheClip)
{
    enum Reader { kPlain, kSwapped, kTolerant, kTolerantSwapped };
    struct Row
    {
        const char* name;
        Reader reader;
        bool compressed;
    };
    const Row rows[] = {
        { "plain", kPlain, false },
        { "plain, compressed", kPlain, true },
        { "byte-swapped", kSwapped, false },
        { "byte-swapped, compressed", kSwapped, true },
        { "tolerant", kTolerant, false },
        { "tolerant, compressed", kTolerant, true },
        { "tolerant of swapped bytes", kTolerantSwapped, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AnimationClip* source = MakeSampleClip(row.compressed);
        // The different name shows that the name comes from the stream, as ExpectSameClip compares
        // it too.
        AnimationClip* copy = MakeClip("other");
        bool read = false;
        switch (row.reader)
        {
            case kPlain: read = ReadObject<false>(*copy, WriteObject<false>(*source)); break;
            case kSwapped: read = ReadObject<true>(*copy, WriteObject<true>(*source)); break;
            case kTolerant: read = ReadWithTree(*copy, GenerateObjectTree(*source), WriteObject<false>(*source)); break;
            // The tree describes fields and not byte order, so the same tree serves swapped bytes
            // and the flag tells the reader to swap them.
            case kTolerantSwapped: read = ReadWithTree(*copy, GenerateObjectTree(*source), WriteObject<true>(*source), kTransferSwapEndian); break;
        }
        EXPECT_TRUE(read);
        ExpectSameClip(*source, *copy, row.compressed);
        // The in-memory rotation curves of the writer stay plain.
        EXPECT_EQ(source->GetRotationCurves().size(), 2u);
    }
}

// Pins the order in which the two rotation lists are stored. Both lists keep their place in the
// stream with a count of 0 when unused, so a reader finds the following fields whichever list is
// filled.
TEST_F(AnimationClipStoredForm, TheListNotInUseIsStoredEmpty)
{
    for (bool compressed : { false, true })
    {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        AnimationClip* clip = MakeSampleClip(compressed);
        const std::vector<uint8_t> bytes = WriteObject<false>(*clip);
        // "Walk": count 4 and four bytes, the type, the two flags padded to four.
        ASSERT_GT(bytes.size(), 332u);
        // Reads at fixed offsets: the name takes bytes 0 to 7, the type 8 to 11, m_Compressed is
        // byte 12, m_UseHighQualityCurve byte 13, and after two bytes of padding the rotation
        // list's count stands at 16.
        auto intAt = [&bytes](size_t offset) {
            int32_t value;
            memcpy(&value, bytes.data() + offset, 4);
            return value;
        };
        EXPECT_EQ(bytes[12], compressed ? 1 : 0);
        if (compressed)
        {
            // An empty plain list is just its count, so the compressed list's count follows
            // directly at 20 and gives the two curves.
            EXPECT_EQ(intAt(16), 0);
            EXPECT_EQ(intAt(20), 2);
        }
        else
        {
            // Two records: 3 keys of 52 bytes with their count and wrap modes and "Hips"
            // (176 bytes), 2 keys and "Hips/Spine" (132 bytes); then the empty compressed list.
            EXPECT_EQ(intAt(16), 2);
            // The first record starts with its key count. It takes 4 bytes of count, 3 * 52 of
            // keys, 8 of wrap modes and 8 of path, together 176. The second takes 4 + 104 + 8 + 16
            // = 132, its ten-character path being padded to 12. The compressed count is thus at 20
            // + 176 + 132 = 328, and its last byte is 331, within the size asserted above.
            EXPECT_EQ(intAt(20), 3);
            EXPECT_EQ(intAt(20 + 176), 2);
            EXPECT_EQ(intAt(20 + 176 + 132), 0);
        }
    }
}

// Checks both byte orders against the same binding: 4 bytes of path, 4 of attribute, 8 of script,
// 2 of classID and one each for customType and isPPtrCurve, 20 in all.
TEST_F(AnimationClipStoredForm, GenericBindingIsTwentyBytesInFileOrder)
{
    GenericBinding binding;
    // Each multi-byte field has bytes that differ from one another, so a field that was not
    // swapped, or swapped at the wrong width, cannot pass by chance.
    binding.path = 0x11223344;
    binding.attribute = 0x55667788;
    binding.script = 0x0A0B0C0D;
    binding.classID = 0x0102;
    binding.customType = 7;
    binding.isPPtrCurve = 1;
    // The script is stored as two 32-bit words, the ID and a zero. In the big-endian bytes below
    // each word is swapped by itself, so the zero word stays second; the two single-byte fields
    // look the same in both orders.
    const uint8_t little[20] = { 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0, 0x02, 0x01, 7, 1 };
    const uint8_t big[20] = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 0, 0x01, 0x02, 7, 1 };
    EXPECT_EQ(WriteValue<false>(binding), std::vector<uint8_t>(little, little + 20));
    EXPECT_EQ(WriteValue<true>(binding), std::vector<uint8_t>(big, big + 20));
    for (bool swapped : { false, true })
    {
        GenericBinding read;
        const std::vector<uint8_t> stored = swapped ? std::vector<uint8_t>(big, big + 20) : std::vector<uint8_t>(little, little + 20);
        EXPECT_TRUE(swapped ? ReadValue<true>(read, stored) : ReadValue<false>(read, stored));
        EXPECT_TRUE(SameBinding(read, binding));
    }
}

// Blob arrays and fixed arrays as stored, against hand-built bytes: count then elements for a
// "vector", N then N elements for a "staticvector", and a null pointer's pointee written whole.
TEST_F(AnimationClipStoredForm, MuscleClipPartsAreStoredAsVectorsAndFixedArrays)
{
    kinetra::memory::ChainedAllocator allocator(4096);
    kinetra::animation::Clip clip;
    // Besides the plain number 1, the words are the bit patterns of 1.0f and of positive infinity.
    // Storage must carry them unchanged, as streamed data is stored as unsigned ints.
    uint32_t words[3] = { 0x3F800000, 1, 0x7F800000 };
    clip.m_StreamedClip.data = words;
    clip.m_StreamedClip.dataSize = 3;
    clip.m_StreamedClip.curveCount = 1;
    std::vector<uint8_t> expected;
    AppendInt(expected, 3);
    AppendInt(expected, 0x3F800000);
    AppendInt(expected, 1);
    AppendInt(expected, 0x7F800000);
    AppendInt(expected, 1);
    // Dense: frames, curves, rate, begin, empty samples; constant: empty; binding: empty values.
    for (int i = 0; i < 4; ++i)
        AppendInt(expected, 0);
    // These three zeros are the counts of the samples, the constants and the value array. With the
    // four above and the two of an empty streamed clip they make 9 ints, the 36 bytes of an empty
    // clip used further down.
    AppendInt(expected, 0);
    AppendInt(expected, 0);
    AppendInt(expected, 0);
    const std::vector<uint8_t> written = WriteWith<false>([&](auto& write) {
        // The user data is the allocator from which a pointee is made. The write needs it here
        // because the clip's m_Binding is still null and its pointee is stored all the same.
        write.SetUserData(static_cast<kinetra::memory::Allocator*>(&allocator));
        write.Transfer(clip, "m_Clip");
    });
    EXPECT_EQ(written, expected);
    // Writing materialised the binding.
    EXPECT_FALSE(clip.m_Binding.IsNull());

    kinetra::animation::Clip read;
    // Reads back through swapped bytes. The reader needs the allocator for the arrays and the
    // binding it creates, while this writer gets none, since the first write has already given the
    // clip its binding.
    EXPECT_TRUE(ReadWith<true>([&](auto& reader) {
        reader.SetUserData(static_cast<kinetra::memory::Allocator*>(&allocator));
        reader.Transfer(read, "m_Clip");
    }, WriteWith<true>([&](auto& write) { write.Transfer(clip, "m_Clip"); })));
    ASSERT_EQ(read.m_StreamedClip.dataSize, 3u);
    EXPECT_EQ(read.m_StreamedClip.data[2], 0x7F800000u);
    // A stored count of 0 leaves the pointer null instead of pointing at an empty array, so code
    // that uses these arrays has to go by the count.
    EXPECT_TRUE(read.m_DenseClip.m_SampleArray.IsNull());
    EXPECT_TRUE(read.m_ConstantClip.data.IsNull());
    ASSERT_FALSE(read.m_Binding.IsNull());
    EXPECT_TRUE(read.m_Binding->m_ValueArray.IsNull());

    ClipMuscleConstant muscleClip;
    // One entry differs from the default -1, which lets the index array be found in the bytes by
    // its count, the 5 and two untouched entries.
    muscleClip.m_IndexArray[0] = 5;
    const std::vector<uint8_t> stored = WriteWith<false>([&](auto& write) {
        write.SetUserData(static_cast<kinetra::memory::Allocator*>(&allocator));
        write.Transfer(muscleClip, "m_MuscleClip");
    });
    // The fixed part before "m_Clip" is 1,072 bytes; its goal array and muscle values carry N.
    int32_t goals, handValues, bodyValues;
    // The goal array's count is at offset 80 and its four goals take 56 bytes each, so the first
    // hand's count is at 84 + 224 + 48 = 356. The body's count is found from the end of the fixed
    // part instead: 1,072 - 16 - 240 - 208 - 4 = 604, where 208 is its 52 values of 4 bytes.
    memcpy(&goals, stored.data() + 48 + 32, 4);
    memcpy(&handValues, stored.data() + 48 + 32 + 4 + 4 * 56 + 48, 4);
    memcpy(&bodyValues, stored.data() + 1072 - 16 - 5 * 48 - 4 * 52 - 4, 4);
    EXPECT_EQ(goals, 4);
    EXPECT_EQ(handValues, 20);
    EXPECT_EQ(bodyValues, 52);
    // After the empty clip (36 bytes) and the six floats: the index array with its count.
    const long indexArray = 1072 + 36 + 24;
    EXPECT_EQ(FindInts(stored, { 134, 5, -1, -1 }), indexArray);
    // Value deltas (empty), ten flags, padding.
    EXPECT_EQ(stored.size(), (size_t)(indexArray + 540 + 4 + 12));
    // The eighth flag is 1 in a default muscle clip. StoredEdgeCases relies on the same default
    // when the field is missing.
    EXPECT_EQ(stored[indexArray + 544 + 7], 1) << "m_KeepOriginalPositionY";
}

// The tolerant reader finds fields by the names and types of such a tree, so these strings are
// part of the stored form. An OffsetPtr has its pointee under "data", and a vector or staticvector
// has its elements under "Array" and then "data".
TEST_F(AnimationClipStoredForm, TypeTreeNamesOffsetPointersVectorsAndFixedArrays)
{
    AnimationClip* clip = MakeClip();
    TypeTree tree = GenerateObjectTree(*clip);
    struct Row
    {
        std::initializer_list<const char*> path;
        const char* type;
    };
    const Row rows[] = {
        { { "m_MuscleClip" }, "ClipMuscleConstant" },
        { { "m_MuscleClip", "m_Clip" }, "OffsetPtr" },
        { { "m_MuscleClip", "m_Clip", "data" }, "Clip" },
        { { "m_MuscleClip", "m_Clip", "data", "m_StreamedClip", "data" }, "vector" },
        { { "m_MuscleClip", "m_Clip", "data", "m_StreamedClip", "data", "Array", "data" }, "unsigned int" },
        { { "m_MuscleClip", "m_Clip", "data", "m_DenseClip", "m_SampleArray" }, "vector" },
        { { "m_MuscleClip", "m_Clip", "data", "m_ConstantClip", "data" }, "vector" },
        { { "m_MuscleClip", "m_Clip", "data", "m_Binding" }, "OffsetPtr" },
        { { "m_MuscleClip", "m_Clip", "data", "m_Binding", "data", "m_ValueArray", "Array", "data" }, "ValueConstant" },
        { { "m_MuscleClip", "m_IndexArray" }, "staticvector" },
        { { "m_MuscleClip", "m_IndexArray", "Array", "data" }, "int" },
        { { "m_MuscleClip", "m_ValueArrayDelta", "Array", "data" }, "ValueDelta" },
        { { "m_MuscleClip", "m_DeltaPose", "m_GoalArray" }, "staticvector" },
        { { "m_MuscleClip", "m_DeltaPose", "m_GoalArray", "Array", "data" }, "HumanGoal" },
        { { "m_MuscleClip", "m_DeltaPose", "m_LeftHandPose", "m_DoFArray" }, "staticvector" },
        { { "m_MuscleClip", "m_DeltaPose", "m_DoFArray" }, "staticvector" },
        { { "m_ClipBindingConstant", "genericBindings", "Array", "data" }, "GenericBinding" },
        { { "m_ClipBindingConstant", "genericBindings", "Array", "data", "script" }, "PPtr<Object>" },
        { { "m_ClipBindingConstant", "genericBindings", "Array", "data", "classID" }, "UInt16" },
        { { "m_ClipBindingConstant", "genericBindings", "Array", "data", "isPPtrCurve" }, "UInt8" },
        { { "m_ClipBindingConstant", "pptrCurveMapping", "Array", "data" }, "PPtr<Object>" },
        { { "m_CompressedRotationCurves", "Array", "data" }, "CompressedAnimationCurve" },
        { { "m_PPtrCurves", "Array", "data", "curve", "Array", "data" }, "PPtrKeyframe" },
        { { "m_Events" }, "vector" },
    };
    for (const Row& row : rows)
    {
        // The path is joined only to name the row in a failure message; the lookup itself uses the
        // list of names.
        std::string name;
        for (const char* part : row.path)
            name += std::string(part) + ".";
        SCOPED_TRACE(name);
        TypeTree* node = FindPath(tree, row.path);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->m_Type.c_str(), row.type);
    }
    EXPECT_EQ(FindPath(tree, { "m_MuscleClip" })->m_Version, 2);
    // This is the number AnimationClip::Transfer passes to SetVersion, so raising it there needs a
    // change here.
    EXPECT_EQ(tree.m_Version, 4);
    EXPECT_EQ(FindPath(tree, { "m_MuscleClip", "m_Clip" })->m_Children.size(), 1u);
    // The type tree is declared from a default muscle clip that is not kept.
    EXPECT_EQ(AnimationClipTestAccess::GetMuscleClip(*clip), nullptr);
}

// Reads the same clip twice, with its true muscle clip size and with the size overwritten by 0,
// and counts the allocations made for each. The size is only a hint for the reservation, so the
// read succeeds in both cases.
TEST_F(AnimationClipStoredForm, AnExactSizeReadsTheMuscleClipIntoOneBlock)
{
    // Dense curves over 10 s make a muscle clip larger than an allocator block; only it then
    // allocates under the animation label while the clip is read.
    AnimationClip* source = MakeClip();
    AnimationCurve dense;
    // Both ends are included, so there are 301 frames from 0 to 10 s; three curves make the 903
    // samples asserted below, or 3,612 bytes.
    for (int frame = 0; frame <= 300; ++frame)
        dense.AddKey(KeyframeTpl<float>(frame / 30.0f, (float)frame));
    for (const char* attribute : { "A", "B", "C" })
        source->AddFloatCurve(dense, "", kAnimatorClassID, attribute);
    BuildMuscleClipOf(*source);
    ASSERT_EQ(source->GetRuntimeAsset()->m_Clip->m_DenseClip.m_SampleArraySize, 903u);
    // Bindings and float curves are needed to build the muscle clip but would add allocations of
    // their own on reading, so they go only after the build and before the write. The muscle clip
    // built from them stays.
    AnimationClipTestAccess::GetBindings(*source).genericBindings.clear_dealloc();
    source->GetFloatCurves().clear();
    const std::vector<uint8_t> bytes = WriteObject<false>(*source);
    for (bool exact : { true, false })
    {
        SCOPED_TRACE(exact ? "exact size" : "size 0");
        std::vector<uint8_t> stored = bytes;
        if (!exact)
        {
            // The size field has no fixed offset worth computing here, so it is found by its
            // value, which is large enough to stand out in the bytes.
            const long size = FindInts(stored, { (int32_t)BlobSizeOf(*source->GetRuntimeAsset()) });
            ASSERT_GT(size, 0);
            memset(stored.data() + size, 0, 4);
        }
        AnimationClip* copy = MakeClip("copy");
        const MemLabelId label(kMemAnimationId, nullptr);
        // Counted after the new clip is made, so that only the allocations of the read itself
        // enter the difference.
        const int before = GetMemoryManager().GetAllocCount(label);
        EXPECT_TRUE(ReadObject<false>(*copy, stored));
        const int blocks = GetMemoryManager().GetAllocCount(label) - before;
        if (exact)
        {
            // The reservation covers the stored size plus 15 bytes of alignment slack, so each
            // array and record fits into the first block and none forces a second.
            EXPECT_EQ(blocks, 1);
            ExpectSameMuscleClip(*source->GetRuntimeAsset(), *copy->GetRuntimeAsset());
        }
        else
        {
            // With a size of 0 nothing is reserved and the allocator grows as the arrays ask for
            // memory. The muscle clip is read, but the clip reports none because its size says so.
            EXPECT_GT(blocks, 1);
            EXPECT_EQ(copy->GetRuntimeAsset(), nullptr);
        }
    }
}

namespace
{
// Gives a node for editing, and needs a path that exists in the tree, as the result is
// dereferenced. Renaming a node makes its field missing for the tolerant reader, while its type
// still describes the bytes in the stream, so the fields after it are found where they were.
TypeTree& Node(TypeTree& tree, std::initializer_list<const char*> path)
{
    TypeTree* node = FindPath(tree, path);
    EXPECT_NE(node, nullptr);
    return *node;
}

// Removes count ints at the offset of the bytes.
void EraseInts(std::vector<uint8_t>& bytes, long offset, size_t count)
{
    bytes.erase(bytes.begin() + offset, bytes.begin() + offset + 4 * (long)count);
}

// Overwrites four bytes in the machine's own byte order, which fits the streams of
// WriteObject<false>; the stream keeps its length.
void SetInt(std::vector<uint8_t>& bytes, long offset, int32_t value)
{
    memcpy(bytes.data() + offset, &value, 4);
}
}

// Stored cases of the muscle clip and its bindings, each read into a fresh clip.
TEST_F(AnimationClipStoredForm, StoredEdgeCases)
{
    const uint32_t pathHash = kinetra::processCRC32("Hips");
    const uint32_t valueID = 0xABCD;
    struct Row
    {
        const char* name;
        // Prepares the source clip (already written once, so its muscle clip exists).
        std::function<void(AnimationClip&)> prepare;
        // Edits the stored bytes and the tolerant reader's tree; a null tree reads plainly.
        std::function<void(std::vector<uint8_t>&, TypeTree*)> edit;
        bool tolerant;
        std::function<void(AnimationClip&)> check;
    };
    // Goes past GetRuntimeAsset, which gives null for these clips because their size is 0.
    auto muscleClipOf = [](AnimationClip& clip) -> ClipMuscleConstant& { return *AnimationClipTestAccess::GetMuscleClip(clip); };
    // Puts the given values into the muscle clip's value array, taken from the clip's own
    // allocator, and adds one stored binding. Its path 77 marks it, so a row can tell stored
    // bindings from those made out of values and see which come first.
    auto giveValues = [&](AnimationClip& clip, std::vector<std::pair<uint32_t, const char*> > values) {
        kinetra::ValueArrayConstant& constant = *muscleClipOf(clip).m_Clip->m_Binding;
        constant.m_Count = (uint32_t)values.size();
        constant.m_ValueArray = AnimationClipTestAccess::GetAllocator(clip).ConstructArray<kinetra::ValueConstant>(values.size(), 4);
        for (size_t i = 0; i < values.size(); ++i)
        {
            constant.m_ValueArray[i].m_ID = values[i].first;
            constant.m_ValueArray[i].m_TypeID = kinetra::processCRC32(values[i].second);
        }
        GenericBinding stored;
        stored.path = 77;
        stored.classID = kTransformClassID;
        stored.attribute = 1;
        AnimationClipTestAccess::GetBindings(clip).genericBindings.push_back(stored);
    };
    // Eight values that should give three bindings. The conversion starts at index 0 with
    // PositionX and steps 3 to QuaternionX, steps 4 to the Animator value at 7 and steps 1 to the
    // end at 8. The Y, Z and W entries are stepped over and never looked at as groups.
    const std::vector<std::pair<uint32_t, const char*> > transformAndAnimatorValues = { { pathHash, "PositionX" }, { pathHash, "PositionY" },
        { pathHash, "PositionZ" }, { pathHash, "QuaternionX" }, { pathHash, "QuaternionY" }, { pathHash, "QuaternionZ" }, { pathHash, "QuaternionW" },
        { valueID, "Speed" } };
    const Row rows[] = {
        { "a size of 0 still constructs a muscle clip, and the clip reports none", nullptr, nullptr, false, [&](AnimationClip& clip) {
             // The object is there although the size is 0; the next line shows that the public
             // getter goes by the size instead.
             EXPECT_NE(AnimationClipTestAccess::GetMuscleClip(clip), nullptr);
             EXPECT_EQ(clip.GetRuntimeAsset(), nullptr);
         } },
        { "a null clip is written as an empty clip and read back so, its empty arrays null", nullptr, nullptr, false, [&](AnimationClip& clip) {
             const kinetra::animation::Clip* read = muscleClipOf(clip).m_Clip.Get();
             ASSERT_NE(read, nullptr);
             EXPECT_EQ(read->m_StreamedClip.dataSize, 0u);
             EXPECT_TRUE(read->m_StreamedClip.data.IsNull());
             EXPECT_EQ(read->m_StreamedClip.curveCount, 0u);
             EXPECT_EQ(read->m_DenseClip.m_FrameCount, 0);
             EXPECT_TRUE(read->m_DenseClip.m_SampleArray.IsNull());
             EXPECT_TRUE(read->m_ConstantClip.data.IsNull());
             ASSERT_FALSE(read->m_Binding.IsNull());
             EXPECT_EQ(read->m_Binding->m_Count, 0u);
             EXPECT_TRUE(read->m_Binding->m_ValueArray.IsNull());
             // The value deltas follow the same rule as the clip's arrays: a count of 0 is read as
             // a null pointer.
             EXPECT_TRUE(muscleClipOf(clip).m_ValueArrayDelta.IsNull());
         } },
        { "version 1: loop blend sets loop time",
            [&](AnimationClip& clip) { muscleClipOf(clip).m_LoopBlend = true; },
            [](std::vector<uint8_t>&, TypeTree* tree) { Node(*tree, { "m_MuscleClip" }).m_Version = 1; }, true,
            [&](AnimationClip& clip) { EXPECT_TRUE(muscleClipOf(clip).m_LoopTime); } },
        { "version 2 keeps loop time",
            [&](AnimationClip& clip) { muscleClipOf(clip).m_LoopBlend = true; }, [](std::vector<uint8_t>&, TypeTree*) {}, true,
            [&](AnimationClip& clip) {
                // Version 2 stores loop time as a field of its own, so loop blend no longer
                // implies it; compare the row for version 1, where it does.
                EXPECT_FALSE(muscleClipOf(clip).m_LoopTime);
                EXPECT_TRUE(muscleClipOf(clip).m_LoopBlend);
            } },
        { "a missing m_KeepOriginalPositionY stays true",
            [&](AnimationClip& clip) { muscleClipOf(clip).m_KeepOriginalPositionY = false; },
            [](std::vector<uint8_t>&, TypeTree* tree) { Node(*tree, { "m_MuscleClip", "m_KeepOriginalPositionY" }).m_Name = "m_RetiredFlag"; }, true,
            [&](AnimationClip& clip) { EXPECT_TRUE(muscleClipOf(clip).m_KeepOriginalPositionY); } },
        { "fewer than 134 index entries leave the rest -1",
            [&](AnimationClip& clip) {
                // Filling the whole array makes the count and its entries easy to find, and makes
                // an entry that was not read stand out as -1.
                for (int32_t& index : muscleClipOf(clip).m_IndexArray)
                    index = 3;
            },
            [](std::vector<uint8_t>& bytes, TypeTree*) {
                const long at = FindInts(bytes, { 134, 3, 3, 3 });
                ASSERT_GT(at, 0);
                // Turns the array into a valid shorter one: the count becomes 2 and the ints after
                // the first two entries go. These start 4 + 2 * 4 = 12 bytes after the count, and
                // 134 - 2 = 132 of them are removed, so the value deltas follow directly.
                SetInt(bytes, at, 2);
                EraseInts(bytes, at + 12, 132);
            },
            true,
            [&](AnimationClip& clip) {
                EXPECT_EQ(muscleClipOf(clip).m_IndexArray[1], 3);
                // Entries beyond the stored count must keep the -1 set by the constructor, right
                // from the first one not stored up to the last.
                EXPECT_EQ(muscleClipOf(clip).m_IndexArray[2], -1);
                EXPECT_EQ(muscleClipOf(clip).m_IndexArray[133], -1);
            } },
        { "values of Transform groups and an Animator value add bindings after the stored ones",
            [&](AnimationClip& clip) { giveValues(clip, transformAndAnimatorValues); }, [](std::vector<uint8_t>&, TypeTree*) {}, true,
            [&](AnimationClip& clip) {
                const dynamic_array<GenericBinding>& bindings = clip.GetBindingConstant().genericBindings;
                // The stored binding and three made from the values: position, rotation and the
                // Animator value. Appending happens after m_ClipBindingConstant is read; done
                // earlier, the read would replace the new bindings.
                ASSERT_EQ(bindings.size(), 4u);
                EXPECT_EQ(bindings[0].path, 77u);
                EXPECT_TRUE(SameBinding(bindings[1], GenericBinding { pathHash, 1, 0, kTransformClassID, 0, 0 }));
                EXPECT_TRUE(SameBinding(bindings[2], GenericBinding { pathHash, 2, 0, kTransformClassID, 0, 0 }));
                // For an Animator value the ID goes into the attribute and the path stays 0,
                // unlike the Transform groups above, whose ID is the path.
                EXPECT_TRUE(SameBinding(bindings[3], GenericBinding { 0, valueID, 0, kAnimatorClassID, 0, 0 }));
            } },
        { "the plain reader converts no values",
            [&](AnimationClip& clip) { giveValues(clip, transformAndAnimatorValues); }, nullptr, false,
            [&](AnimationClip& clip) { EXPECT_EQ(clip.GetBindingConstant().genericBindings.size(), 1u); } },
        { "an empty value array adds none",
            [&](AnimationClip& clip) { giveValues(clip, {}); }, [](std::vector<uint8_t>&, TypeTree*) {}, true,
            [&](AnimationClip& clip) { EXPECT_EQ(clip.GetBindingConstant().genericBindings.size(), 1u); } },
        { "a missing m_Binding adds none",
            [&](AnimationClip& clip) { giveValues(clip, transformAndAnimatorValues); },
            [](std::vector<uint8_t>&, TypeTree* tree) { Node(*tree, { "m_MuscleClip", "m_Clip", "data", "m_Binding" }).m_Name = "m_RetiredBinding"; }, true,
            [&](AnimationClip& clip) { EXPECT_EQ(clip.GetBindingConstant().genericBindings.size(), 1u); } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AnimationClip* source = MakeClip();
        // A new clip has no muscle clip; writing makes one, which prepare then changes. Without
        // this write, muscleClipOf would have nothing to dereference.
        WriteObject<false>(*source);
        if (row.prepare)
            row.prepare(*source);
        // Bytes and tree are taken after prepare so that they show the changed clip, and edit
        // works on both before the read.
        std::vector<uint8_t> bytes = WriteObject<false>(*source);
        TypeTree tree = GenerateObjectTree(*source);
        if (row.edit)
            row.edit(bytes, &tree);
        AnimationClip* copy = MakeClip("copy");
        LogCapture log;
        EXPECT_TRUE(row.tolerant ? ReadWithTree(*copy, tree, bytes) : ReadObject<false>(*copy, bytes));
        // None of these cases counts as corrupt, so nothing may be logged, not even for missing or
        // shorter fields.
        EXPECT_EQ(log.Stop(), "");
        row.check(*copy);
    }
}

// The order of visits follows the order of the Transfer calls, and IDs handed out in that order
// change when the calls are reordered. Each reference has its own ID here so that the list of
// visits shows its place.
TEST_F(AnimationClipStoredForm, RemappingVisitsCurveReferencesBeforeBindings)
{
    AnimationClip* clip = MakeClip();
    clip->AddFloatCurve(CurveOf<float>({ { 0.0f, 1.0f } }), "", 114, "m_Value");
    clip->GetFloatCurves().back().script = PPtr<MonoScript>(10);
    for (int curve = 0; curve < 2; ++curve)
    {
        AnimationClip::PPtrCurve pptrCurve;
        // The first curve gets keys 101 and 102 and script 109, the second 201, 202 and 209. The
        // script is set first here but is expected after the keys, as the curve's fields are
        // transferred in that order.
        pptrCurve.script = PPtr<MonoScript>(100 * (curve + 1) + 9);
        pptrCurve.curve.push_back(PPtrKeyframe { 0.0f, PPtr<Object>(100 * (curve + 1) + 1) });
        pptrCurve.curve.push_back(PPtrKeyframe { 1.0f, PPtr<Object>(100 * (curve + 1) + 2) });
        clip->GetPPtrCurves().push_back(pptrCurve);
    }
    GenericBinding binding;
    binding.script = 300;
    AnimationClipTestAccess::GetBindings(*clip).genericBindings.push_back(binding);
    AnimationClipTestAccess::GetBindings(*clip).pptrCurveMapping.push_back(PPtr<Object>(301));
    AnimationEvent event;
    event.objectReferenceParameter = PPtr<Object>(400);
    clip->AddRuntimeEvent(event);

    RecordingRemap remap;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    clip->VirtualRedirectTransfer(transfer);
    // Each pair is an ID and the lowest flag bit. The bit is set for the references in the curve
    // lists and the events, which Transfer passes kMetaHiddenField, and clear for 300 and 301 in
    // the binding constant, which it does not.
    const std::vector<std::pair<int32_t, int> > expected = { { 10, 1 }, { 101, 1 }, { 102, 1 }, { 109, 1 }, { 201, 1 }, { 202, 1 }, { 209, 1 },
        { 300, 0 }, { 301, 0 }, { 400, 1 } };
    std::vector<std::pair<int32_t, int> > visits;
    for (const auto& visit : remap.visits)
        if (visit.first != 0)
            visits.push_back({ visit.first, visit.second & 1 });
    EXPECT_EQ(visits, expected);
    // Remapping neither visits nor makes a muscle clip.
    EXPECT_EQ(AnimationClipTestAccess::GetMuscleClip(*clip), nullptr);
}

// Bad stored data: a line naming the clip, a failed read, no crash, and no muscle clip.
TEST_F(AnimationClipStoredForm, BadDataFailsTheReadAndNamesTheClip)
{
    struct Row
    {
        const char* name;
        std::function<void(AnimationClip&)> prepare;
        std::function<void(std::vector<uint8_t>&)> edit;
        bool tolerant;
        bool readFails;
        const char* message;
    };
    auto muscleClipOf = [](AnimationClip& clip) -> ClipMuscleConstant& { return *AnimationClipTestAccess::GetMuscleClip(clip); };
    // The marker makes the index array easy to find. From there the other fields are reached by
    // fixed distances: the value delta count lies 4 + 134 * 4 = 540 bytes further on.
    auto markIndexArray = [&](AnimationClip& clip) { muscleClipOf(clip).m_IndexArray[0] = 4321; };
    auto indexArrayAt = [](std::vector<uint8_t>& bytes) {
        const long at = FindInts(bytes, { 134, 4321 });
        EXPECT_GT(at, 0);
        return at;
    };
    const char* const kCorrupt = "The AnimationClip 'Walk' could not be read";
    const Row rows[] = {
        { "a huge blob-array count", markIndexArray, [&](std::vector<uint8_t>& bytes) { SetInt(bytes, indexArrayAt(bytes) + 540, 0x7FFFFFF0); }, false, true, kCorrupt },
        { "a negative blob-array count", markIndexArray, [&](std::vector<uint8_t>& bytes) { SetInt(bytes, indexArrayAt(bytes) + 540, -3); }, false, true, kCorrupt },
        { "a huge blob-array count, tolerant reader", markIndexArray, [&](std::vector<uint8_t>& bytes) { SetInt(bytes, indexArrayAt(bytes) + 540, 0x7FFFFFF0); }, true, true, kCorrupt },
        { "a muscle clip size beyond the stream", markIndexArray,
            [&](std::vector<uint8_t>& bytes) {
                // The size field lies just before the muscle clip's 1,072 fixed bytes.
                const long indexArray = indexArrayAt(bytes);
                // Goes back from the index array over the six floats (24 bytes), the empty clip
                // (36), the fixed part (1,072) and the size field itself (4), 1,136 bytes in all.
                const long sizeField = indexArray - 1072 - 36 - 24 - 4;
                SetInt(bytes, sizeField, (int32_t)0xFFFFFF00);
                // The stream now ends inside the muscle clip while its size claims almost 4 GB.
                // The reservation is bounded by what the stream still holds, so the claim must not
                // lead to a block of that size.
                bytes.resize((size_t)indexArray);
            },
            false, true, kCorrupt },
        { "a staticvector of N + 3", markIndexArray,
            [&](std::vector<uint8_t>& bytes) {
                const long at = indexArrayAt(bytes);
                // The count says 137 and three more ints are inserted behind the 134 entries, so
                // the stream is consistent in itself. The read must still fail, because the array
                // in memory has room for exactly 134; fewer entries are accepted, as
                // StoredEdgeCases shows.
                SetInt(bytes, at, 137);
                const std::vector<uint8_t> surplus(12, 0xFF);
                bytes.insert(bytes.begin() + at + 540, surplus.begin(), surplus.end());
            },
            false, true, kCorrupt },
        { "a muscle clip failing its checks",
            [&](AnimationClip& clip) {
                muscleClipOf(clip).m_IndexArray[0] = 500;
                // Any size other than 0 would do: the validity check is skipped for a size of 0,
                // and the bad index 500 would then go unnoticed.
                AnimationClipTestAccess::SetMuscleClipSize(clip, 4096);
            },
            nullptr, false, false, "The AnimationClip 'Walk' holds an invalid muscle clip" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AnimationClip* source = MakeClip();
        WriteObject<false>(*source);
        row.prepare(*source);
        std::vector<uint8_t> bytes = WriteObject<false>(*source);
        const TypeTree tree = GenerateObjectTree(*source);
        if (row.edit)
            row.edit(bytes);
        AnimationClip* copy = MakeClip("copy");
        LogCapture log;
        const bool read = row.tolerant ? ReadWithTree(*copy, tree, bytes) : ReadObject<false>(*copy, bytes);
        EXPECT_EQ(read, !row.readFails);
        // The message names 'Walk' although the target was made as "copy", because the name is
        // read from the stream before the muscle clip fails. It must appear once, not again for a
        // later check.
        EXPECT_EQ(log.Count(row.message), 1) << log.Stop();
        EXPECT_EQ(copy->GetRuntimeAsset(), nullptr);
        EXPECT_TRUE(copy->GetBindingConstant().genericBindings.empty());
    }
}

// A clip made in code and written into data files of either byte order loads through the
// persistent manager with its curves and muscle clip.
TEST_F(AnimationClipStoredForm, ClipsInDataFilesLoadInEitherByteOrder)
{
    AnimationClip* written = MakeClip();
    FillSampleAnimatorClip(*written);
    CheckLoadedFromDataFiles<AnimationClip>(*written, "AnimationClip", [&](auto load, const std::string& what) {
        // The capture spans the load only, so a warning or an error from reading either file makes
        // the row fail with the description in what.
        LogCapture log;
        AnimationClip* read = load();
        EXPECT_EQ(log.Stop(), "") << what;
        ASSERT_NE(read, nullptr) << what;
        EXPECT_STREQ(read->GetName(), "Walk");
        ASSERT_EQ(read->GetRotationCurves().size(), 1u) << what;
        ExpectSameKeys(written->GetRotationCurves()[0].curve, read->GetRotationCurves()[0].curve);
        ASSERT_EQ(read->GetFloatCurves().size(), 1u) << what;
        ExpectSameKeys(written->GetFloatCurves()[0].curve, read->GetFloatCurves()[0].curve);
        ASSERT_NE(read->GetRuntimeAsset(), nullptr) << what;
        ExpectSameMuscleClip(*written->GetRuntimeAsset(), *read->GetRuntimeAsset());
        EXPECT_EQ(read->GetBindingConstant().genericBindings.size(), 5u);
    });
}

// A compressed record whose counts do not fit together costs its own curve only, also when the
// clip held keys from an earlier read.
TEST_F(AnimationClipStoredForm, ARefusedCompressedRecordLeavesItsCurveEmpty)
{
    AnimationClip* clip = MakeSampleClip(false);
    // The compressed list is made and damaged in memory, without a stream, so the test reaches
    // DecompressCurves alone. The clip keeps its plain curves of 3 and 2 keys, which play the part
    // of keys from an earlier read.
    AnimationClip::CompressedCurves compressed;
    clip->CompressCurves(compressed);
    ASSERT_EQ(compressed.size(), 2u);
    // One more time than the record has values for: its counts now disagree, while the second
    // record stays untouched.
    compressed[0].m_Times.m_NumItems += 1;
    LogCapture log;
    clip->DecompressCurves(compressed);
    EXPECT_EQ(log.Count("The compressed rotation curve 'Hips' is refused"), 1);
    // The refused record still takes its place in the list, so the second curve stays at index 1.
    // Its own curve has no keys, which shows that the three it held before were dropped and not
    // left behind.
    ASSERT_EQ(clip->GetRotationCurves().size(), 2u);
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip->GetRotationCurves()[1].curve.GetKeyCount(), 2);
    EXPECT_EQ(clip->GetRotationCurves()[1].path, "Hips/Spine");
}
