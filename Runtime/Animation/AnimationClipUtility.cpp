// Cutting and copying the curve lists of clips.
#include "Runtime/Animation/AnimationClipUtility.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Animation/AnimationCurveUtility.h"

// Cuts or copies the four curve lists of a clip, rotation, position, scale and float.
// ClipAnimation orders the two times and runs this template once per list; each record is cut,
// given its identifying fields, set to clamp and, if asked, closed with a looping frame before it
// is appended. T is never deduced, so callers name it, and it only selects the extra rotation
// step.
template<class T, class Record, class Records>
void ClipAnimations(const Records& source, float start, float end, float sampleRate, bool addLoopFrame, Records& destination)
{
    // One frame past the cut range, in the cut's own time that begins at 0: 1 to 3 at 30 samples
    // per second gives 2 + 1/30, about 2.033.
    const float loopTime = (end - start) + 1.0f / sampleRate;
    for (const Record& record : source)
    {
        Record cut;
        if (!ClipAnimationCurve(record.curve, cut.curve, start, end))
            continue;
        cut.path = record.path;
        if constexpr (std::is_same_v<Record, AnimationClip::FloatCurve>)
        {
            cut.attribute = record.attribute;
            cut.classID = record.classID;
            cut.script = record.script;
        }
        cut.hash = record.hash;
        // Script wrap mode 1 (once) is kept as clamp.
        cut.curve.SetPostInfinity(1);
        cut.curve.SetPreInfinity(1);
        if (addLoopFrame)
        {
            AddLoopingFrame(cut.curve, loopTime);
            // The looping key copies the first key, whose sign may be opposite to the key now
            // before it, so this must follow AddLoopingFrame.
            if constexpr (std::is_same_v<T, Quaternionf>)
                EnsureQuaternionContinuityLoopFrame(cut.curve);
        }
        destination.push_back(cut);
    }
}

void ClipAnimation(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame)
{
    const float start = std::min(a, b);
    const float end = std::max(a, b);
    const float rate = source.GetSampleRate();
    ClipAnimations<Quaternionf, AnimationClip::QuaternionCurve>(source.GetRotationCurves(), start, end, rate, addLoopFrame, destination.GetRotationCurves());
    ClipAnimations<Vector3f, AnimationClip::Vector3Curve>(source.GetPositionCurves(), start, end, rate, addLoopFrame, destination.GetPositionCurves());
    ClipAnimations<Vector3f, AnimationClip::Vector3Curve>(source.GetScaleCurves(), start, end, rate, addLoopFrame, destination.GetScaleCurves());
    ClipAnimations<float, AnimationClip::FloatCurve>(source.GetFloatCurves(), start, end, rate, addLoopFrame, destination.GetFloatCurves());
}

void CopyAnimation(AnimationClip& source, AnimationClip& destination)
{
    // Assignment replaces what the destination held, whereas ClipAnimation appends. Only the four
    // lists are copied, not the sample rate.
    destination.GetRotationCurves() = source.GetRotationCurves();
    destination.GetPositionCurves() = source.GetPositionCurves();
    destination.GetScaleCurves() = source.GetScaleCurves();
    destination.GetFloatCurves() = source.GetFloatCurves();
}

// The template body lives in this source file, so other files can link only against the
// combinations instantiated here.
template void ClipAnimations<Quaternionf, AnimationClip::QuaternionCurve>(const AnimationClip::QuaternionCurves&, float, float, float, bool,
    AnimationClip::QuaternionCurves&);
template void ClipAnimations<Vector3f, AnimationClip::Vector3Curve>(const AnimationClip::Vector3Curves&, float, float, float, bool,
    AnimationClip::Vector3Curves&);
template void ClipAnimations<float, AnimationClip::FloatCurve>(const AnimationClip::FloatCurves&, float, float, float, bool, AnimationClip::FloatCurves&);
