// AvatarBuilder and the records that carry a humanoid description into it: the human bones
// with their limits, the skeleton's rest pose and the seven human parameters.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct SkeletonBone
    {
        public string name;
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;
        public int transformModified;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct HumanLimit
    {
        // Degrees.
        public Vector3 min;
        public Vector3 max;
        public Vector3 center;
        public float axisLength;
        // 1 selects the humanoid's default limits; any other value uses min and max.
        public int useDefaultValues;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct HumanBone
    {
        public string boneName;
        public string humanName;
        public HumanLimit limit;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct HumanDescription
    {
        public HumanBone[] human;
        public SkeletonBone[] skeleton;
        public float armTwist;
        public float foreArmTwist;
        public float upperLegTwist;
        public float legTwist;
        public float armStretch;
        public float legStretch;
        public float feetSpacing;
    }

    public sealed class AvatarBuilder
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildHumanAvatar(GameObject go, HumanDescription monoHumanDescription);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
