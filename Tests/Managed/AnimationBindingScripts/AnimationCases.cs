// Script code for the legacy animation bindings: event records, curves and their index checks,
// clips, the component and its states, calls from a thread of the runtime's own, and event
// functions that keep their event, write to it or remove the clip that fires them.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using KorvaEngine;

namespace AnimationBindingScripts
{
    public static class Show
    {
        public static string Caught(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        public static string CaughtOnOtherThread(Action action)
        {
            return TestScriptsShared.Raised.OnOtherThread(Caught, action);
        }

        public static string F(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        public static string Join(List<string> items)
        {
            return string.Join(";", items.ToArray());
        }
    }

    public static class AnimationCases
    {
        public static string NewEventAndItsStringField()
        {
            List<string> r = new List<string>();
            AnimationEvent e = new AnimationEvent();
            r.Add("new=" + Show.F(e.time) + "|" + e.stringParameter + "|" + e.functionName + "|" + Show.F(e.floatParameter) + "|" + e.intParameter + "|" +
                (e.objectReferenceParameter == null) + "|" + (e.animationState == null) + "|" + e.messageOptions);
            e.data = "one";
            r.Add("stringParameter=" + e.stringParameter);
            e.stringParameter = "two";
            r.Add("data=" + e.data);
            e.functionName = "Go";
            e.time = 0.5f;
            e.intParameter = 3;
            r.Add("set=" + e.functionName + "|" + Show.F(e.time) + "|" + e.intParameter);
            return Show.Join(r);
        }

        public static string Curves()
        {
            List<string> r = new List<string>();
            AnimationCurve curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10), new Keyframe(1, 11));
            List<string> times = new List<string>();
            foreach (Keyframe key in curve.keys)
                times.Add(Show.F(key.time));
            r.Add("sorted=" + string.Join(",", times.ToArray()));
            r.Add("getMinus=" + Show.Caught(() => { Keyframe k = curve[-1]; }));
            r.Add("getCount=" + Show.Caught(() => { Keyframe k = curve[curve.length]; }));
            r.Add("moveMinus=" + Show.Caught(() => curve.MoveKey(-1, new Keyframe(0, 0))));
            r.Add("moveCount=" + Show.Caught(() => curve.MoveKey(curve.length, new Keyframe(0, 0))));
            r.Add("removeMinus=" + Show.Caught(() => curve.RemoveKey(-1)));
            r.Add("removeCount=" + Show.Caught(() => curve.RemoveKey(curve.length)));
            r.Add("smoothMinus=" + Show.Caught(() => curve.SmoothTangents(-1, 0)));
            r.Add("smoothCount=" + Show.Caught(() => curve.SmoothTangents(curve.length, 0)));
            r.Add("addExisting=" + curve.AddKey(0, 5) + "," + curve.length);
            r.Add("addNew=" + curve.AddKey(new Keyframe(3, 30, 1, 1)) + "," + Show.F(curve[4].inTangent));
            curve.keys = new Keyframe[0];
            r.Add("cleared=" + curve.length);
            curve.postWrapMode = WrapMode.Loop;
            r.Add("post=" + curve.postWrapMode);
            return Show.Join(r);
        }

        public static string FromAWorker(Animation animation)
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 4), new Keyframe(1, 4));
            List<string> r = new List<string>();
            r.Add("play=" + Show.CaughtOnOtherThread(() => animation.Play("Long")));
            float value = 0;
            r.Add("evaluate=" + Show.CaughtOnOtherThread(() => value = curve.Evaluate(0.5f)) + "," + Show.F(value));
            r.Add("playing=" + animation.isPlaying);
            return Show.Join(r);
        }

        public static string StatesAndComponent(Animation animation)
        {
            List<string> r = new List<string>();
            List<string> names = new List<string>();
            foreach (AnimationState each in animation)
                names.Add(each.name);
            r.Add("states=" + string.Join(",", names.ToArray()));
            MethodInfo atIndex = typeof(Animation).GetMethod("GetStateAtIndex", BindingFlags.NonPublic | BindingFlags.Instance);
            r.Add("minus=" + Show.Caught(() => atIndex.Invoke(animation, new object[] { -1 })));
            r.Add("count=" + Show.Caught(() => atIndex.Invoke(animation, new object[] { names.Count })));
            AnimationState state = animation["Long"];
            r.Add("same=" + ReferenceEquals(state, animation["Long"]));
            state.normalizedSpeed = 1.0f;
            state.normalizedTime = 0.5f;
            r.Add("long=" + Show.F(state.length) + "|" + Show.F(state.speed) + "|" + Show.F(state.time) + "|" + Show.F(state.normalizedTime));
            state.layer = 3;
            r.Add("layer=" + state.layer);
            r.Add("missing=" + (animation["Nope"] == null));
            animation.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(4, 4, 4));
            Bounds bounds = animation.localBounds;
            r.Add("bounds=" + bounds.center.x + "," + bounds.center.y + "," + bounds.center.z + "," + bounds.extents.x);
            animation.animateOnlyIfVisible = true;
            r.Add("visible=" + animation.animateOnlyIfVisible + "," + animation.cullingType);
            animation.cullingType = AnimationCullingType.BasedOnUserBounds;
            r.Add("userBounds=" + animation.animateOnlyIfVisible + "," + animation.cullingType);
            animation.cullingType = AnimationCullingType.AlwaysAnimate;
            r.Add("always=" + animation.animateOnlyIfVisible);
            r.Add("clipLength=" + Show.F(state.clip.length) + "," + Show.F(state.clip.length) + "," + animation.GetClipCount());
            AnimationClip empty = new AnimationClip();
            empty.SetCurve("", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 1)));
            animation.AddClip(empty, "Empty");
            AnimationState still = animation["Empty"];
            still.time = 0.5f;
            r.Add("empty=" + Show.F(still.length) + "|" + Show.F(still.normalizedTime) + "|" + Show.F(still.normalizedSpeed));
            animation.RemoveClip("Empty");
            KorvaEngine.Object.DestroyImmediate(empty);
            AnimationState queued = animation.PlayQueued("Long", QueueMode.PlayNow);
            r.Add("queued=" + queued.name + "," + animation.IsPlaying("Long"));
            animation.Stop();
            r.Add("stopped=" + animation.isPlaying);
            r.Add("nullClip=" + Show.Caught(() => animation.AddClip(null, "X")));
            r.Add("gone=" + Show.Caught(() => { AnimationState s = animation["Long"]; animation.RemoveClip("Long"); float t = s.time; }));
            return Show.Join(r);
        }

        public static string ClipFromScript()
        {
            List<string> r = new List<string>();
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0.5f, 1), new Keyframe(2, 3)));
            r.Add("range=" + Show.F(clip.length) + "|" + Show.F(clip.frameRate));
            clip.wrapMode = WrapMode.PingPong;
            r.Add("wrap=" + clip.wrapMode);
            r.Add("nullType=" + Show.Caught(() => clip.SetCurve("", null, "x", null)));
            r.Add("nullEvent=" + Show.Caught(() => clip.AddEvent(null)));
            clip.localBounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
            r.Add("bounds=" + clip.localBounds.center.y + "," + clip.localBounds.extents.z);
            KorvaEngine.Object.DestroyImmediate(clip);
            return Show.Join(r);
        }

        public static string KeptEvent()
        {
            AnimationEvent kept = EventReceiver.Kept;
            EventReceiver.Kept = null;
            return "kept=" + Show.Caught(() => { float t = kept.time; }) + ";log=" + EventReceiver.TakeLog();
        }
    }

    // Receives the clip's events on the animated object.
    public class EventReceiver : MonoBehaviour
    {
        public static AnimationEvent Kept;
        private static readonly List<string> s_Log = new List<string>();

        public static string TakeLog()
        {
            return TestScriptsShared.LineLog.TakeJoined(s_Log, ",");
        }

        public void Step(AnimationEvent e)
        {
            Kept = e;
            s_Log.Add(e.animationState.name + "@" + Show.F(e.time));
            s_Log.Add("write=" + Show.Caught(() => e.floatParameter = 2));
        }

        // Removes the clip that is firing it.
        public void RemoveMe(AnimationEvent e)
        {
            Animation animation = GetComponent<Animation>();
            animation.RemoveClip(e.animationState.clip);
            s_Log.Add("removed=" + e.functionName + "," + animation.GetClipCount());
        }
    }
}
