// Script code for the binding frame: members called from another thread, wrappers of destroyed
// objects or of objects of another class, and strings with a NUL character.
using System;
using System.Threading;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class FrameCases
    {
        static string OnOtherThread(Action action)
        {
            string result = null;
            Thread thread = new Thread(() => { result = Results.Caught(action); });
            thread.Start();
            thread.Join();
            return result;
        }

        public static string FromOtherThread(GameObject go)
        {
            Transform transform = go.transform;
            Results r = new Results();
            r.Add("getName", OnOtherThread(() => { string n = go.name; }));
            r.Add("lookAt", OnOtherThread(() => transform.LookAt(new Vector3(0, 0, 1))));
            r.Add("nameAfter", go.name);
            return r.ToString();
        }

        public static string EnabledFromOtherThread(Behaviour behaviour)
        {
            return OnOtherThread(() => { bool e = behaviour.enabled; });
        }

        public static string CreateFromOtherThread()
        {
            return OnOtherThread(() => new GameObject("FromThread"));
        }

        public static string Missing(GameObject go, Transform transform)
        {
            Results r = new Results();
            r.Raises("name", () => { string n = go.name; });
            r.Raises("setName", () => go.name = "x");
            r.Raises("layer", () => go.layer = 3);
            r.Raises("position", () => { Vector3 p = transform.position; });
            r.Raises("setPosition", () => transform.position = new Vector3(1, 1, 1));
            r.Raises("method", () => transform.DetachChildren());
            return r.ToString();
        }

        // Static forms take self as an argument, which may be null.
        public static string NullSelf()
        {
            Results r = new Results();
            r.Add("transformPoint", Results.Caught(() => Results.CallHidden(typeof(Transform), "INTERNAL_CALL_TransformPoint", null, null, new Vector3(1, 2, 3))));
            r.Add("lookAt", Results.Caught(() => Results.CallHidden(typeof(Transform), "INTERNAL_CALL_LookAt", null, null, new Vector3(1, 2, 3), new Vector3(0, 1, 0))));
            return r.ToString();
        }

        public static string PositionOf(Transform transform)
        {
            return Results.Caught(() => { Vector3 p = transform.position; });
        }

        public static string NameWithNul(GameObject go)
        {
            go.name = "left\0right";
            return go.name;
        }

        public static string NullName(GameObject go)
        {
            go.name = null;
            return "[" + go.name + "]";
        }
    }
}

namespace CoreBindingTests
{
    // Arrays of transforms that the binding tests make natively from reference lists.
    public static class ArrayProbe
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern KorvaEngine.Transform[] MakeTransforms();

        public static string Call()
        {
            string result = null;
            string caught = Results.Caught(() => { result = Results.Show(MakeTransforms()); });
            return caught == "no exception" ? result : caught;
        }
    }
}
