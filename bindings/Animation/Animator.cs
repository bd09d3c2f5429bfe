// Animator: the script side of the component that plays an animator controller on an avatar's
// hierarchy: its settings, root motion, the recorder and playback, and the records its state
// queries return.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    // One clip of a state and how much it counts, copied by value from the engine.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimationInfo
    {
        private int m_ClipInstanceID;
        private float m_Weight;

        public AnimationClip clip { get { return m_ClipInstanceID != 0 ? ClipInstanceToScriptingObject(m_ClipInstanceID) : null; } }

        public float weight { get { return m_Weight; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AnimationClip ClipInstanceToScriptingObject(int instanceID);
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
        private int m_Name;
        private int m_Path;
        private float m_NormalizedTime;
        private float m_Length;
        private int m_Tag;
        private int m_Loop;

        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_Name || hash == m_Path;
        }

        public int nameHash { get { return m_Name; } }

        public float normalizedTime { get { return m_NormalizedTime; } }

        public float length { get { return m_Length; } }

        public int tagHash { get { return m_Tag; } }

        public bool IsTag(string tag)
        {
            return Animator.StringToHash(tag) == m_Tag;
        }

        public bool loop { get { return m_Loop != 0; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
        private int m_Name;
        private int m_UserName;
        private float m_NormalizedTime;

        public bool IsName(string name)
        {
            return Animator.StringToHash(name) == m_Name;
        }

        public bool IsUserName(string name)
        {
            return Animator.StringToHash(name) == m_UserName;
        }

        public int nameHash { get { return m_Name; } }

        public int userNameHash { get { return m_UserName; } }

        public float normalizedTime { get { return m_NormalizedTime; } }
    }

    public enum AnimatorCullingMode
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
    }

    public sealed class Animator : Behaviour
    {
        public extern bool isOptimizable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool isHuman { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool hasRootMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Vector3 deltaPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Quaternion deltaRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool applyRootMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool animatePhysics
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool hasTransformHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool IsControlled(Transform transform);

        internal extern Transform avatarRoot { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern AnimatorCullingMode cullingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StartPlayback();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopPlayback();

        public extern float playbackTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StartRecording(int frameCount);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopRecording();

        public extern float recorderStartTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float recorderStopTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);

        public extern Avatar avatar
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Update(float deltaTime);

        internal extern bool isInManagerList { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool logWarnings
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool fireEvents
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
