// Scripts whose life-cycle calls the script component tests observe: each call is reported to
// the test program through CallLog.Record, which the test registers as an internal call.
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using KorvaEngine;

namespace LifeCycleScripts
{
    public static class CallLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Record(KorvaEngine.Object self, string call);
    }

    public class Recorder : MonoBehaviour
    {
        void Awake() { CallLog.Record(this, "Awake"); }
        void OnEnable() { CallLog.Record(this, "OnEnable"); }
        void Start() { CallLog.Record(this, "Start"); }
        void Update() { CallLog.Record(this, "Update"); }
        void FixedUpdate() { CallLog.Record(this, "FixedUpdate"); }
        void LateUpdate() { CallLog.Record(this, "LateUpdate"); }
        void OnDisable() { CallLog.Record(this, "OnDisable"); }
        void OnDestroy() { CallLog.Record(this, "OnDestroy"); }
    }

    // Runs before the default order.
    public class EarlyRecorder : Recorder
    {
    }

    public class ConstructorProbe : MonoBehaviour
    {
        public ConstructorProbe() { CallLog.Record(this, "ctor"); }
    }

    public class ThrowingAwake : MonoBehaviour
    {
        void Awake() { CallLog.Record(this, "Awake"); throw new InvalidOperationException("Awake failed"); }
        void OnEnable() { CallLog.Record(this, "OnEnable"); }
        void Start() { CallLog.Record(this, "Start"); }
        void Update() { CallLog.Record(this, "Update"); }
        void OnDisable() { CallLog.Record(this, "OnDisable"); }
    }

    public class ThrowingUpdate : MonoBehaviour
    {
        void Update() { CallLog.Record(this, "Update"); throw new InvalidOperationException("Update failed"); }
        void LateUpdate() { CallLog.Record(this, "LateUpdate"); }
    }

    public class ThrowingEnableDisableDestroy : MonoBehaviour
    {
        void OnEnable() { CallLog.Record(this, "OnEnable"); throw new InvalidOperationException("OnEnable failed"); }
        void Update() { CallLog.Record(this, "Update"); }
        void OnDisable() { CallLog.Record(this, "OnDisable"); throw new InvalidOperationException("OnDisable failed"); }
        void OnDestroy() { CallLog.Record(this, "OnDestroy"); throw new InvalidOperationException("OnDestroy failed"); }
    }

    // A message handler that destroys its own behaviour and hands back an enumerator.
    public class DestroyingHandler : MonoBehaviour
    {
        IEnumerator OnBecameVisible()
        {
            CallLog.Record(this, "OnBecameVisible");
            DestroyImmediate(this);
            return Steps();
        }

        IEnumerator Steps()
        {
            CallLog.Record(this, "Steps");
            yield return null;
        }
    }

    public class MainAndStart : MonoBehaviour
    {
        void Main() { CallLog.Record(this, "Main"); }
        void Start() { CallLog.Record(this, "Start"); }
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start() { CallLog.Record(this, "Start"); yield return null; }
    }

    public class OnlyStart : MonoBehaviour
    {
        void Start() { CallLog.Record(this, "Start"); }
    }

    public class Messages : MonoBehaviour
    {
        void OnJointBreak(float force) { CallLog.Record(this, "OnJointBreak " + force.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        void OnLevelWasLoaded(int level) { CallLog.Record(this, "OnLevelWasLoaded " + level); }
        void OnApplicationPause(bool paused) { CallLog.Record(this, "OnApplicationPause " + paused); }
        void OnBecameVisible() { CallLog.Record(this, "OnBecameVisible"); }
        void OnPreRender() { CallLog.Record(this, "OnPreRender"); }
        void OnControllerColliderHit(Recorder hit) { CallLog.Record(this, "OnControllerColliderHit " + (hit == null ? "null" : "recorder")); }
        void OnCollisionEnter() { CallLog.Record(this, "OnCollisionEnter"); }
        IEnumerator OnAnimatorIK(int layer) { CallLog.Record(this, "OnAnimatorIK " + layer); yield return null; }
    }

    public class Called : MonoBehaviour
    {
        public static string last = "";
        void Reset() { CallLog.Record(this, "Reset"); }
        void Hidden() { CallLog.Record(this, "Hidden"); }
        void WithParameter(int value) { CallLog.Record(this, "WithParameter"); }
        void TakesFloat(float value) { CallLog.Record(this, "TakesFloat " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        void TakesDouble(double value) { CallLog.Record(this, "TakesDouble " + value.ToString(System.Globalization.CultureInfo.InvariantCulture)); }
        void TakesInt(int value) { CallLog.Record(this, "TakesInt " + value); }
        void TakesString(string value) { CallLog.Record(this, "TakesString " + value); }
        void TakesObject(object value) { CallLog.Record(this, "TakesObject " + value); }
        void TakesRecorder(Recorder value) { CallLog.Record(this, "TakesRecorder"); }
        void TakesLong(long value) { CallLog.Record(this, "TakesLong " + value); }
        void TakesTwo(int a, int b) { CallLog.Record(this, "TakesTwo"); }
        void NoParameters() { CallLog.Record(this, "NoParameters"); }
    }

    public class GUIScript : MonoBehaviour
    {
        // 0: returns, 1: leaves through ExitGUI, 2: throws another exception.
        public static int mode;
        void Start() { CallLog.Record(this, "Start"); }
        // What the engine handed to GUIUtility.BeginGUI, read from the engine assembly's state.
        static object Internal(string field)
        {
            return typeof(GUIUtility).GetField(field, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).GetValue(null);
        }
        void OnGUI()
        {
            CallLog.Record(this, "OnGUI " + Internal("s_OriginalID") + " " + Internal("s_LayoutType") + " " + Internal("s_SkinMode"));
            if (mode == 1)
                GUIUtility.ExitGUI();
            if (mode == 2)
                throw new InvalidOperationException("GUI failed");
        }
    }

    public class RenderScript : MonoBehaviour
    {
        void Start() { CallLog.Record(this, "Start"); }
        void OnRenderObject() { CallLog.Record(this, "OnRenderObject"); }
        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            CallLog.Record(this, "OnRenderImage " + (source == null ? "null" : "source") + " " + (destination == null ? "null" : "destination"));
        }
    }

    public class AudioScript : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) { }
    }

    public class ScriptableRecorder : ScriptableObject
    {
        void Awake() { CallLog.Record(this, "Awake"); }
        void OnEnable() { CallLog.Record(this, "OnEnable"); }
        void OnDisable() { CallLog.Record(this, "OnDisable"); }
        void OnDestroy() { CallLog.Record(this, "OnDestroy"); }
    }
}
