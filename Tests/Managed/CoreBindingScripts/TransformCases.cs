// Script code that exercises KorvaEngine.Transform: pose, hierarchy, matrices, conversions,
// rotation about axes, LookAt, path search, the changed flag and child access.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class TransformCases
    {
        static Vector3 V(float x, float y, float z) { return new Vector3(x, y, z); }

        public static string Pose()
        {
            GameObject parent = new GameObject("PoseParent");
            GameObject child = new GameObject("PoseChild");
            Transform p = parent.transform;
            Transform c = child.transform;
            c.parent = p;
            p.position = V(10, 0, 0);
            p.localScale = V(2, 2, 2);
            Results r = new Results();
            r.Add("childWorld", c.position);
            c.localPosition = V(1, 0, 0);
            r.Add("childLocal", c.localPosition);
            r.Add("childWorldAfter", c.position);
            c.position = V(0, 0, 0);
            r.Add("localFromWorld", c.localPosition);
            r.Add("lossyScale", c.lossyScale);
            p.localEulerAngles = V(0, 90, 0);
            r.Add("euler", p.localEulerAngles);
            r.Add("rotation", p.rotation);
            p.rotation = new Quaternion(0, 0, 0, 1);
            c.localRotation = new Quaternion(0, 0, 0, 2);
            r.Add("normalised", c.localRotation);
            c.localRotation = new Quaternion(0, 0, 0, 0);
            r.Add("tiny", c.localRotation);
            r.Add("localScale", p.localScale);
            r.Add("toWorld", p.localToWorldMatrix.m00 + "," + p.localToWorldMatrix.m03);
            r.Add("toLocal", p.worldToLocalMatrix.m00 + "," + p.worldToLocalMatrix.m03);
            r.Add("point", p.TransformPoint(V(1, 0, 0)));
            r.Add("inversePoint", p.InverseTransformPoint(V(12, 0, 0)));
            r.Add("direction", p.TransformDirection(V(1, 0, 0)));
            r.Add("inverseDirection", p.InverseTransformDirection(V(1, 0, 0)));
            Object.DestroyImmediate(parent);
            return r.ToString();
        }

        public static string Hierarchy()
        {
            GameObject a = new GameObject("HA");
            GameObject b = new GameObject("HB");
            GameObject c = new GameObject("HC");
            a.transform.position = V(5, 0, 0);
            b.transform.position = V(1, 1, 1);
            b.transform.parent = a.transform;
            c.transform.parent = b.transform;
            Results r = new Results();
            r.Add("keepsWorld", b.transform.position);
            r.Add("local", b.transform.localPosition);
            r.Add("parent", b.transform.parent);
            r.Add("rootOfC", c.transform.root);
            r.Add("rootOfA", a.transform.root == a.transform);
            r.Add("aParent", a.transform.parent);
            r.Add("childCount", a.transform.childCount);
            r.Add("getChildCount", b.transform.GetChildCount());
            r.Add("child", a.transform.GetChild(0));
            r.Raises("childPastEnd", () => a.transform.GetChild(1));
            r.Raises("childNegative", () => a.transform.GetChild(-1));
            r.Add("find", a.transform.Find("HB/HC"));
            r.Add("findMissing", a.transform.Find("HC"));
            r.Add("findParent", c.transform.Find(".."));
            r.Add("isChildOf", c.transform.IsChildOf(a.transform));
            r.Add("isChildOfSelf", a.transform.IsChildOf(a.transform));
            r.Add("notChildOf", a.transform.IsChildOf(c.transform));
            r.Raises("isChildOfNull", () => a.transform.IsChildOf(null));
            c.transform.parent = null;
            r.Add("unparented", c.transform.parent);
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(c);
            return r.ToString();
        }

        public static string DetachChildren()
        {
            GameObject parent = new GameObject("DParent");
            GameObject first = new GameObject("DFirst");
            GameObject second = new GameObject("DSecond");
            parent.transform.position = V(0, 3, 0);
            first.transform.parent = parent.transform;
            second.transform.parent = parent.transform;
            first.transform.localPosition = V(1, 0, 0);
            Results r = new Results();
            parent.transform.DetachChildren();
            r.Add("count", parent.transform.childCount);
            r.Add("firstParent", first.transform.parent);
            r.Add("firstWorld", first.transform.position);
            parent.transform.DetachChildren();
            r.Add("again", parent.transform.childCount);
            Object.DestroyImmediate(parent);
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            return r.ToString();
        }

        public static string Rotation()
        {
            GameObject go = new GameObject("Rotating");
            Transform t = go.transform;
            Results r = new Results();
            t.RotateAround(V(0, 1, 0), (float)Math.PI);
            r.Add("around", t.rotation);
            t.rotation = new Quaternion(0, 0, 0, 1);
            Results.CallHidden(typeof(Transform), "INTERNAL_CALL_RotateAroundInternal", null, t, V(0, 0, 2), (float)Math.PI);
            r.Add("aroundInternal", t.rotation);
            // Under a parent turned a quarter about y, the parent's x axis is the world's -z.
            GameObject parent = new GameObject("Turned");
            parent.transform.rotation = new Quaternion(0, 0.7071068F, 0, 0.7071068F);
            Transform child = new GameObject("TurnedChild").transform;
            child.parent = parent.transform;
            child.localRotation = new Quaternion(0, 0, 0, 1);
            child.RotateAroundLocal(V(1, 0, 0), (float)Math.PI);
            r.Add("aroundLocal", child.rotation);
            child.localRotation = new Quaternion(0, 0, 0, 1);
            child.RotateAround(V(1, 0, 0), (float)Math.PI);
            r.Add("aroundWorldInChild", child.rotation);
            Object.DestroyImmediate(parent);
            t.rotation = new Quaternion(0, 0, 0, 1);
            t.RotateAround(V(0, 0, 0), 1.0F);
            r.Add("zeroAxis", t.rotation);
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        public static string LookAt()
        {
            GameObject go = new GameObject("Looking");
            Transform t = go.transform;
            t.position = V(1, 1, 1);
            Results r = new Results();
            t.LookAt(V(1, 1, 5));
            r.Add("alongZ", t.rotation);
            t.LookAt(V(2, 1, 1));
            r.Add("alongX", t.rotation);
            t.LookAt(V(1, 1, 1));
            r.Add("ownPosition", t.rotation);
            t.LookAt(V(1, 5, 1), V(0, 1, 0));
            r.Add("alongUp", t.TransformDirection(V(0, 0, 1)));
            GameObject target = new GameObject("Target");
            target.transform.position = V(1, 1, -3);
            t.LookAt(target.transform);
            r.Add("atTransform", t.TransformDirection(V(0, 0, 1)));
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(target);
            return r.ToString();
        }

        public static int Detach(Transform transform)
        {
            transform.DetachChildren();
            return transform.childCount;
        }

        public static string References(Transform transform)
        {
            Results r = new Results();
            r.Raises("parent", () => { Transform p = transform.parent; });
            r.Raises("child", () => transform.GetChild(0));
            r.Raises("detach", () => transform.DetachChildren());
            return r.ToString();
        }

        public static string HasChanged()
        {
            GameObject go = new GameObject("Changed");
            Transform t = go.transform;
            t.position = V(1, 2, 3);
            Results r = new Results();
            r.Add("changed", t.hasChanged);
            t.hasChanged = false;
            r.Add("cleared", t.hasChanged);
            r.Add("poseKept", t.position);
            t.position = V(0, 0, 0);
            r.Add("changedAgain", t.hasChanged);
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        // The script-side helpers over the internal calls: angles in degrees, axes, moving and
        // turning in either space, swinging round a point, and walking the children.
        public static string ScriptHelpers()
        {
            GameObject parent = new GameObject("HelperParent");
            Transform p = parent.transform;
            Results r = new Results();
            p.eulerAngles = V(0, 90, 0);
            r.Add("euler", p.eulerAngles);
            r.Add("forward", p.forward);
            r.Add("right", p.right);
            r.Add("up", p.up);
            p.Translate(V(0, 0, 2));
            r.Add("translateSelf", p.position);
            p.Translate(0, 0, 2, Space.World);
            r.Add("translateWorld", p.position);
            p.position = Vector3.zero;
            p.rotation = Quaternion.identity;
            p.Rotate(0, 0, 90);
            p.Rotate(90, 0, 0, Space.Self);
            r.Add("rotateSelf", p.forward);
            p.rotation = Quaternion.identity;
            p.Rotate(0, 0, 90);
            p.Rotate(90, 0, 0, Space.World);
            r.Add("rotateWorld", p.forward);
            p.rotation = Quaternion.identity;
            p.Rotate(Vector3.up, 90);
            r.Add("rotateAxis", p.forward);
            p.rotation = Quaternion.identity;
            p.position = V(2, 0, 0);
            p.RotateAround(V(1, 0, 0), Vector3.up, 90);
            r.Add("aroundPosition", p.position);
            r.Add("aroundForward", p.forward);
            p.forward = V(1, 0, 0);
            r.Add("setForward", p.eulerAngles);
            string names = "";
            for (int i = 0; i < 3; ++i)
                new GameObject("Child" + i).transform.parent = p;
            foreach (Transform child in p)
                names += child.name;
            r.Add("children", names + p.childCount);
            Object.DestroyImmediate(parent);
            return r.ToString();
        }
    }
}
