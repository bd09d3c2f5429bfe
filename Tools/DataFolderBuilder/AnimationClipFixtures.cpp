// The sample Animator clip of data-file fixtures.
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/KinetraClipBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"

using namespace KorvaEngine::Animation;

namespace
{
// Gives a curve with one key at 0 s and one at 1 s, so the rotation, position and scale curves all
// span the same second.
template<class T>
AnimationCurveTpl<T> TwoKeys(const T& first, const T& last)
{
    AnimationCurveTpl<T> curve;
    curve.AddKey(KeyframeTpl<T>(0.0f, first));
    curve.AddKey(KeyframeTpl<T>(1.0f, last));
    return curve;
}
}

void FillSampleAnimatorClip(AnimationClip& clip)
{
    clip.SetAnimationType(kAnimationTypeGeneric);
    clip.SetSampleRate(30.0f);
    // The last key is a unit quaternion (0.36 + 0.64 = 1), a turn of about 74 degrees around y.
    clip.AddRotationCurve(TwoKeys(Quaternionf(0, 0, 0, 1), Quaternionf(0, 0.6f, 0, 0.8f)), "Hips");
    clip.AddPositionCurve(TwoKeys(Vector3f(0, 1, 0), Vector3f(2, 1, 0)), "Hips");
    clip.AddScaleCurve(TwoKeys(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), "Hips/Spine");
    // One key per frame at the clip's 30 Hz rate: 31 keys from 0 to 1 s with the frame number as
    // value, so frame 15 is at 0.5 s with value 15.
    AnimationCurve dense;
    for (int frame = 0; frame <= 30; ++frame)
        dense.AddKey(KeyframeTpl<float>(frame / 30.0f, (float)frame));
    clip.AddFloatCurve(dense, "", kAnimatorClassID, "Speed");
    AnimationClip::PPtrCurve pptrCurve;
    pptrCurve.path = "Body";
    pptrCurve.attribute = "m_Sprite";
    pptrCurve.classID = 212;
    // The only key holds a null reference, so the curve points at no other object.
    pptrCurve.curve.push_back(PPtrKeyframe { 0.0f, PPtr<Object>() });
    clip.GetPPtrCurves().push_back(pptrCurve);
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    clip.AddRuntimeEvent(event);

    // The curves are read back from the clip at index 0, which is the curve added above only if
    // the clip came in without any.
    KinetraClipBuilder builder;
    AddPositionCurveToClipBuilder(clip.GetPositionCurves()[0].curve, clip.GetPositionCurves()[0].path, builder, false);
    AddRotationCurveToClipBuilder(clip.GetRotationCurves()[0].curve, clip.GetRotationCurves()[0].path, builder, false);
    AddScaleCurveToClipBuilder(clip.GetScaleCurves()[0].curve, clip.GetScaleCurves()[0].path, builder, false);
    GenericBinding speed;
    speed.attribute = kinetra::processCRC32("Speed");
    speed.classID = kAnimatorClassID;
    AddGenericCurveToClipBuilder(clip.GetFloatCurves()[0].curve, speed, builder, false);
    // Repeats the path, attribute and class of the reference curve above, the two strings as CRC32
    // values; a change to one must be made in both.
    GenericBinding sprite;
    sprite.path = kinetra::processCRC32("Body");
    sprite.attribute = kinetra::processCRC32("m_Sprite");
    sprite.classID = 212;
    sprite.isPPtrCurve = 1;
    AddPPtrCurveToClipBuilder(clip.GetPPtrCurves()[0].curve, sprite, builder);
    // On failure here, or a null muscle clip below, the clip keeps its curves and event but no
    // muscle clip is set.
    if (!PrepareClipBuilder(builder))
        return;
    AnimationClipSettings settings;
    kinetra::animation::ClipMuscleConstant* muscleClip = BuildMuscleClip(builder, settings, false, AnimationClipTestAccess::GetBindings(clip),
        AnimationClipTestAccess::GetAllocator(clip));
    if (muscleClip == nullptr)
        return;
    // The stored size is the blob size once the clip's value-array binding has its (empty) pointee.
    muscleClip->m_Clip->m_Binding = AnimationClipTestAccess::GetAllocator(clip).Construct<kinetra::ValueArrayConstant>(8);
    // The blob only measures the serialized size: its bytes are dropped at the end, and just their
    // count is stored with the muscle clip.
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite write(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    write.Transfer(*muscleClip, "Base");
    AnimationClipTestAccess::SetMuscleClip(clip, muscleClip, (uint32_t)blob.size());
}
