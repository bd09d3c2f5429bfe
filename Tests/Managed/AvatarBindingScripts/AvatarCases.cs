// Script code for the avatar, human trait, avatar builder and override controller bindings:
// queries answered as floats for the native side to compare, descriptions built from rows it
// hands over, and calls that must raise.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace AvatarBindingScripts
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
    }

    public static class AvatarCases
    {
        static void Add(List<float> values, Quaternion q)
        {
            values.Add(q.x);
            values.Add(q.y);
            values.Add(q.z);
            values.Add(q.w);
        }

        // Per bone: axis length, pre rotation, post rotation, limit sign, ZY roll, ZY post q and
        // the collider flag: 1 + 4 + 4 + 3 + 4 + 4 + 1 = 21 values.
        public static float[] Queries(Avatar avatar, int[] bones)
        {
            List<float> values = new List<float>();
            Quaternion parent = new Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
            Quaternion q = new Quaternion(0.1f, 0.2f, 0.3f, 0.927362f);
            foreach (int bone in bones)
            {
                values.Add(avatar.GetAxisLength(bone));
                Add(values, avatar.GetPreRotation(bone));
                Add(values, avatar.GetPostRotation(bone));
                Vector3 sign = avatar.GetLimitSign(bone);
                values.Add(sign.x);
                values.Add(sign.y);
                values.Add(sign.z);
                Add(values, avatar.GetZYRoll(bone, new Vector3(0.1f, 0.2f, 0.3f)));
                Add(values, avatar.GetZYPostQ(bone, parent, q));
                values.Add(HumanTrait.HasCollider(avatar, bone) ? 1.0f : 0.0f);
            }
            return values.ToArray();
        }

        public static string Flags(Avatar avatar)
        {
            return avatar.isValid + "," + avatar.isHuman;
        }

        public static void SetParameters(Avatar avatar, int[] parameters, float value)
        {
            foreach (int parameter in parameters)
                avatar.SetParameter(parameter, value);
        }

        public static void SetMuscleMinMax(Avatar avatar, int muscle, float min, float max)
        {
            avatar.SetMuscleMinMax(muscle, min, max);
        }

        public static string FromAWorker(Avatar avatar)
        {
            return Show.CaughtOnOtherThread(() => { bool human = avatar.isHuman; });
        }

        // Every avatar member on an avatar whose native object is gone.
        public static string Gone(Avatar avatar)
        {
            List<string> r = new List<string>();
            r.Add(Show.Caught(() => { bool valid = avatar.isValid; }));
            r.Add(Show.Caught(() => avatar.GetAxisLength(0)));
            r.Add(Show.Caught(() => avatar.GetZYRoll(0, new Vector3(0.0f, 0.0f, 0.0f))));
            r.Add(Show.Caught(() => HumanTrait.HasCollider(avatar, 0)));
            return string.Join(";", r.ToArray());
        }

        // Counts and names, then bone, muscle and requirement answers for the numbers given.
        public static string Traits(int[] numbers)
        {
            List<string> r = new List<string>();
            r.Add(HumanTrait.MuscleCount + "," + HumanTrait.MuscleName.Length + "," + HumanTrait.MuscleName[0] + "," + HumanTrait.MuscleName[91]);
            r.Add(HumanTrait.BoneCount + "," + HumanTrait.BoneName.Length + "," + HumanTrait.BoneName[0] + "," + HumanTrait.BoneName[53]);
            r.Add(HumanTrait.RequiredBoneCount.ToString());
            foreach (int n in numbers)
            {
                r.Add(n + ":" + HumanTrait.MuscleFromBone(n, 0) + "," + HumanTrait.MuscleFromBone(n, 2) + "," + HumanTrait.MuscleFromBone(n, 3) + "," +
                    HumanTrait.BoneFromMuscle(n) + "," + HumanTrait.RequiredBone(n) + "," +
                    HumanTrait.GetMuscleDefaultMin(n).ToString("R", System.Globalization.CultureInfo.InvariantCulture) + "," +
                    HumanTrait.GetMuscleDefaultMax(n).ToString("R", System.Globalization.CultureInfo.InvariantCulture));
            }
            return string.Join(";", r.ToArray());
        }

        public static string Sizes()
        {
            return Marshal.SizeOf(typeof(HumanBone)) + "," + Marshal.SizeOf(typeof(HumanLimit)) + "," + Marshal.SizeOf(typeof(SkeletonBone));
        }

        // A description from parallel rows: the human bones (with one limited bone), the skeleton
        // (ten values per bone: position, rotation, scale) and the seven parameters.
        public static Avatar BuildHuman(GameObject go, string[] humanNames, string[] boneNames, string limited, int useDefaultValues, string[] skeletonNames,
            float[] skeletonValues, float[] parameters, bool nullHuman)
        {
            HumanDescription description = new HumanDescription();
            if (!nullHuman)
            {
                description.human = new HumanBone[humanNames.Length];
                for (int i = 0; i < humanNames.Length; i++)
                {
                    description.human[i].humanName = humanNames[i];
                    description.human[i].boneName = boneNames[i];
                    description.human[i].limit.useDefaultValues = 1;
                    if (humanNames[i] == limited)
                    {
                        description.human[i].limit.useDefaultValues = useDefaultValues;
                        description.human[i].limit.min = new Vector3(-10.0f, -20.0f, -30.0f);
                        description.human[i].limit.max = new Vector3(40.0f, 50.0f, 60.0f);
                    }
                }
            }
            description.skeleton = new SkeletonBone[skeletonNames.Length];
            for (int i = 0; i < skeletonNames.Length; i++)
            {
                int v = i * 10;
                description.skeleton[i].name = skeletonNames[i];
                description.skeleton[i].position = new Vector3(skeletonValues[v], skeletonValues[v + 1], skeletonValues[v + 2]);
                description.skeleton[i].rotation = new Quaternion(skeletonValues[v + 3], skeletonValues[v + 4], skeletonValues[v + 5], skeletonValues[v + 6]);
                description.skeleton[i].scale = new Vector3(skeletonValues[v + 7], skeletonValues[v + 8], skeletonValues[v + 9]);
            }
            description.armTwist = parameters[0];
            description.foreArmTwist = parameters[1];
            description.upperLegTwist = parameters[2];
            description.legTwist = parameters[3];
            description.armStretch = parameters[4];
            description.legStretch = parameters[5];
            description.feetSpacing = parameters[6];
            return AvatarBuilder.BuildHumanAvatar(go, description);
        }

        public static Avatar BuildGeneric(GameObject go, string rootMotion)
        {
            return AvatarBuilder.BuildGenericAvatar(go, rootMotion);
        }

        public static string BuildWithoutObject()
        {
            return Show.Caught(() => AvatarBuilder.BuildGenericAvatar(null, "")) + ";" +
                Show.Caught(() => AvatarBuilder.BuildHumanAvatar(null, new HumanDescription()));
        }

        public static string BuildFromAWorker(GameObject go)
        {
            return Show.CaughtOnOtherThread(() => AvatarBuilder.BuildGenericAvatar(go, ""));
        }
    }

    public static class OverrideCases
    {
        static string N(KorvaEngine.Object o)
        {
            return o == null ? "null" : o.name;
        }

        static string Clips(AnimatorOverrideController controller)
        {
            List<string> r = new List<string>();
            foreach (AnimationClipPair pair in controller.clips)
                r.Add(N(pair.originalClip) + ">" + N(pair.overrideClip));
            return string.Join(",", r.ToArray());
        }

        public static AnimatorOverrideController Make()
        {
            return new AnimatorOverrideController();
        }

        public static string Overrides(AnimatorOverrideController controller, RuntimeAnimatorController baseController, AnimationClip a, AnimationClip c)
        {
            MethodInfo getClip = typeof(AnimatorOverrideController).GetMethod("Internal_GetClip", BindingFlags.NonPublic | BindingFlags.Instance);
            List<string> r = new List<string>();
            r.Add("empty=" + N(controller.runtimeAnimatorController) + "|" + Clips(controller));
            controller.runtimeAnimatorController = baseController;
            r.Add("base=" + N(controller.runtimeAnimatorController) + "|" + Clips(controller));
            controller["A"] = c;
            r.Add("byName=" + N(controller["A"]) + "," + N(controller[a]) + "|" + Clips(controller));
            r.Add("missing=" + N(controller["Nope"]));
            controller[a] = null;
            r.Add("cleared=" + N(controller[a]) + "," + N((AnimationClip)getClip.Invoke(controller, new object[] { a, false })) + "|" + Clips(controller));
            controller[a] = c;
            r.Add("byClip=" + N(controller["A"]));
            return string.Join(";", r.ToArray());
        }

        public static string Gone(AnimatorOverrideController controller)
        {
            return Show.Caught(() => { RuntimeAnimatorController b = controller.runtimeAnimatorController; }) + ";" + Show.Caught(() => { AnimationClipPair[] p = controller.clips; });
        }

        public static string FromAWorker(AnimatorOverrideController controller)
        {
            return Show.CaughtOnOtherThread(() => { AnimationClip clip = controller["A"]; });
        }
    }
}
