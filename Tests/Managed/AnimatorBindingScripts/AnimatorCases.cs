// Script code for the Animator bindings: name hashes, record sizes, every internal call of the
// class from another thread and on a destroyed Animator, settings and assets, and the recorder.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;
using KorvaEngine;

namespace AnimatorBindingScripts
{
    public static class AnimatorCases
    {
        static string Caught(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        static string F(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        // The internal calls of the class, with default arguments.
        static List<MethodInfo> InternalCalls(Type type)
        {
            List<MethodInfo> calls = new List<MethodInfo>();
            foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly))
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                    calls.Add(method);
            return calls;
        }

        // Default values, and the Animator itself where a static call takes it.
        static object[] DefaultArguments(MethodInfo method, object self)
        {
            ParameterInfo[] parameters = method.GetParameters();
            object[] arguments = new object[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
            {
                Type type = parameters[i].ParameterType;
                if (type.IsByRef)
                    type = type.GetElementType();
                if (type == typeof(Animator))
                    arguments[i] = self;
                else
                    arguments[i] = type.IsValueType ? Activator.CreateInstance(type) : null;
            }
            return arguments;
        }

        static string Invoke(MethodInfo method, object self)
        {
            return Caught(() => method.Invoke(method.IsStatic ? null : self, DefaultArguments(method, self)));
        }

        public static string Hashes(string ascii, string other)
        {
            return Animator.StringToHash("") + ";" + Animator.StringToHash(null) + ";" + Animator.StringToHash(ascii) + ";" + Animator.StringToHash(other);
        }

        public static string RecordSizes()
        {
            return Marshal.SizeOf(typeof(AnimatorStateInfo)) + "," + Marshal.SizeOf(typeof(AnimatorTransitionInfo)) + "," + Marshal.SizeOf(typeof(AnimationInfo));
        }

        // Every call from a thread of the runtime's own: the members whose exception is not the
        // main-thread ArgumentException starting with their name, then the settings afterwards.
        public static string FromAnotherThread(Animator animator)
        {
            List<string> odd = new List<string>();
            int refused = 0;
            Thread thread = new Thread(() =>
            {
                foreach (MethodInfo method in InternalCalls(typeof(Animator)))
                {
                    string result = Invoke(method, animator);
                    if (result.StartsWith("System.ArgumentException(" + method.Name + " can only be called from the main thread."))
                        ++refused;
                    else
                        odd.Add(method.Name + "=" + result);
                }
            });
            thread.Start();
            thread.Join();
            return refused + ";" + string.Join(",", odd.ToArray()) + ";" + F(animator.speed) + "," + animator.applyRootMotion + "," + animator.cullingMode + "," +
                (animator.runtimeAnimatorController != null) + "," + animator.logWarnings;
        }

        // The members that do not raise the empty NullReferenceException on a destroyed Animator.
        public static string OnADestroyedAnimator(Animator animator)
        {
            List<string> others = new List<string>();
            foreach (MethodInfo method in InternalCalls(typeof(Animator)))
            {
                string result = Invoke(method, animator);
                if (result != "System.NullReferenceException()")
                    others.Add(method.Name + "=" + result);
            }
            return string.Join(",", others.ToArray());
        }

        public static string Settings(Animator animator, Avatar avatar, RuntimeAnimatorController controller)
        {
            List<string> r = new List<string>();
            r.Add("start=" + (animator.avatar == null) + "," + (animator.runtimeAnimatorController == null) + "," + animator.isOptimizable + "," + animator.isHuman + "," +
                animator.hasRootMotion + "," + animator.applyRootMotion + "," + animator.animatePhysics + "," + animator.hasTransformHierarchy + "," + animator.cullingMode + "," +
                F(animator.speed) + "," + animator.logWarnings + "," + animator.fireEvents);
            PropertyInfo listed = typeof(Animator).GetProperty("isInManagerList", BindingFlags.NonPublic | BindingFlags.Instance);
            PropertyInfo root = typeof(Animator).GetProperty("avatarRoot", BindingFlags.NonPublic | BindingFlags.Instance);
            r.Add("listed=" + listed.GetValue(animator, null));
            animator.runtimeAnimatorController = controller;
            animator.avatar = avatar;
            r.Add("assets=" + (animator.runtimeAnimatorController == controller) + "," + (animator.avatar == avatar) + "," + animator.isOptimizable + "," +
                listed.GetValue(animator, null) + "," + (((Transform)root.GetValue(animator, null)) == animator.transform));
            animator.applyRootMotion = false;
            animator.animatePhysics = true;
            animator.cullingMode = AnimatorCullingMode.BasedOnRenderers;
            animator.speed = 0.5f;
            animator.logWarnings = false;
            animator.fireEvents = false;
            r.Add("set=" + animator.applyRootMotion + "," + animator.animatePhysics + "," + animator.cullingMode + "," + F(animator.speed) + "," + animator.logWarnings + "," +
                animator.fireEvents);
            MethodInfo controlled = typeof(Animator).GetMethod("IsControlled", BindingFlags.NonPublic | BindingFlags.Instance);
            r.Add("controlled=" + controlled.Invoke(animator, new object[] { animator.transform }) + "," + controlled.Invoke(animator, new object[] { null }));
            animator.Update(0.25f);
            r.Add("delta=" + animator.deltaPosition + "," + animator.deltaRotation);
            animator.runtimeAnimatorController = null;
            animator.avatar = null;
            r.Add("cleared=" + (animator.runtimeAnimatorController == null) + "," + (animator.avatar == null) + "," + listed.GetValue(animator, null));
            return string.Join(";", r.ToArray());
        }

        public static string Recorder(Animator animator)
        {
            List<string> r = new List<string>();
            r.Add("idle=" + F(animator.playbackTime) + "," + F(animator.recorderStartTime) + "," + F(animator.recorderStopTime));
            animator.StartRecording(20000);
            animator.recorderStartTime = 5.0f;
            animator.recorderStopTime = 6.0f;
            r.Add("recording=" + F(animator.recorderStartTime) + "," + F(animator.recorderStopTime));
            animator.Update(0.1f);
            animator.Update(0.1f);
            r.Add("recorded=" + F(animator.recorderStartTime) + "," + F(animator.recorderStopTime));
            animator.StartPlayback();
            animator.StopRecording();
            animator.StartPlayback();
            animator.playbackTime = 0.05f;
            r.Add("playing=" + F(animator.playbackTime));
            animator.StopPlayback();
            return string.Join(";", r.ToArray());
        }

        public static string LookAt(Animator animator)
        {
            animator.SetLookAtWeight(0.5f, 1.0f, 0.4f, 0.2f, 0.3f);
            return "done";
        }

        // Parameters that the controller does not have: warnings by name and by ID, no exception,
        // and the getters' zero values.
        public static string MissingParameters(Animator animator)
        {
            List<string> r = new List<string>();
            r.Add(Caught(() => animator.SetFloat("Speed", 2.0f)));
            r.Add(Caught(() => animator.SetFloat(1234, 2.0f)));
            r.Add(F(animator.GetFloat("Speed")) + "," + animator.GetBool("Grounded") + "," + animator.GetInteger(77));
            r.Add(animator.IsParameterControlledByCurve("Speed") + "," + animator.IsParameterControlledByCurve(5));
            animator.SetTrigger("Jump");
            animator.ResetTrigger(9);
            animator.SetFloat("Speed", 1.0f, 0.1f, 0.02f);
            return string.Join(";", r.ToArray());
        }

        // State and clip queries of a layer, and a request to jump.
        public static string States(Animator animator, int stateHash)
        {
            List<string> r = new List<string>();
            AnimatorStateInfo current = animator.GetCurrentAnimatorStateInfo(0);
            AnimatorStateInfo next = animator.GetNextAnimatorStateInfo(0);
            AnimatorTransitionInfo transition = animator.GetAnimatorTransitionInfo(0);
            r.Add("current=" + current.nameHash + "," + F(current.length) + "," + current.loop);
            r.Add("next=" + next.nameHash + "," + F(next.normalizedTime) + "," + F(next.length) + "," + next.tagHash + "," + next.loop);
            r.Add("transition=" + transition.nameHash + "," + transition.userNameHash + "," + F(transition.normalizedTime) + "," + animator.IsInTransition(0));
            AnimationInfo[] clips = animator.GetCurrentAnimationClipState(0);
            r.Add("clips=" + clips.Length + (clips.Length > 0 ? "," + (clips[0].clip != null ? clips[0].clip.name : "null") + "," + F(clips[0].weight) : ""));
            r.Add("nextClips=" + animator.GetNextAnimationClipState(0).Length);
            r.Add("layers=" + animator.layerCount + "," + F(animator.GetLayerWeight(0)));
            animator.CrossFade(stateHash, 0.25f, 0, 0.5f);
            return string.Join(";", r.ToArray());
        }

        // The animation events the receivers got since the last call, in order.
        public static string TakeEventLog()
        {
            return AnimatorEventReceiver.TakeLog();
        }

        // The clip an AnimationInfo names through its instance ID.
        public static string ClipOf(int instanceID)
        {
            object info = new AnimationInfo();
            typeof(AnimationInfo).GetField("m_ClipInstanceID", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(info, instanceID);
            typeof(AnimationInfo).GetField("m_Weight", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(info, 0.75f);
            AnimationInfo filled = (AnimationInfo)info;
            MethodInfo direct = typeof(AnimationInfo).GetMethod("ClipInstanceToScriptingObject", BindingFlags.NonPublic | BindingFlags.Static);
            AnimationClip clip = filled.clip;
            return (clip != null ? clip.name : "null") + "," + F(filled.weight) + "," + (direct.Invoke(null, new object[] { instanceID }) == null);
        }
    }

    // Receives the sample clip's event "Step" on an animated object and notes who got it, when.
    public class AnimatorEventReceiver : MonoBehaviour
    {
        private static readonly List<string> s_Log = new List<string>();

        public static string TakeLog()
        {
            return TestScriptsShared.LineLog.TakeJoined(s_Log, ",");
        }

        public void Step(AnimationEvent e)
        {
            s_Log.Add(gameObject.name + "@" + e.time.ToString("0.##", CultureInfo.InvariantCulture));
        }
    }
}
