// Script code that exercises KorvaEngine.Object: identity and equality, names, hide flags,
// cloning and instantiation, destruction, searches by type and the text form.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class ObjectCases
    {
        public static string NamesHideFlagsAndText()
        {
            GameObject go = new GameObject("First");
            Results r = new Results();
            r.Add("name", go.name);
            go.name = "Renamed";
            r.Add("renamed", go.name);
            r.Add("componentName", go.transform.name);
            r.Add("text", go.ToString());
            r.Add("transformText", go.transform.ToString());
            r.Add("hideFlags", go.hideFlags);
            go.hideFlags = HideFlags.DontSave;
            r.Add("hideFlagsSet", go.hideFlags);
            go.hideFlags = HideFlags.None;
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        public static string IdentityAndEquality()
        {
            GameObject a = new GameObject("A");
            GameObject b = new GameObject("B");
            Transform first = a.transform;
            Transform second = a.transform;
            Results r = new Results();
            r.Add("sameWrapper", ReferenceEquals(first, second));
            r.Add("equal", first == second);
            r.Add("different", a == b);
            r.Add("notEqual", a != b);
            r.Add("nullIsNull", (GameObject)null == null);
            r.Add("liveIsTrue", (bool)a);
            Object.DestroyImmediate(b);
            r.Add("destroyedEqualsNull", b == null);
            r.Add("nullEqualsDestroyed", null == b);
            r.Add("destroyedIsFalse", (bool)b);
            r.Add("destroyedText", b.ToString());
            r.Add("hash", a.GetHashCode() == a.GetInstanceID());
            Object.DestroyImmediate(a);
            return r.ToString();
        }

        public static string CloneAndInstantiate()
        {
            GameObject source = new GameObject("Source");
            GameObject child = new GameObject("Child");
            child.transform.parent = source.transform;
            source.transform.position = new Vector3(1, 2, 3);
            Results r = new Results();
            GameObject clone = (GameObject)Object.Instantiate(source);
            r.Add("cloneName", clone.name);
            r.Add("cloneIsNew", clone != source);
            r.Add("clonePosition", clone.transform.position);
            r.Add("cloneChild", clone.transform.GetChild(0).name);
            r.Add("childIsCopy", clone.transform.GetChild(0) != child.transform);
            GameObject placed = (GameObject)Object.Instantiate(source, new Vector3(4, 5, 6), new Quaternion(0, 0, 1, 0));
            r.Add("placedPosition", placed.transform.position);
            r.Add("placedRotation", placed.transform.rotation);
            Transform clonedComponent = (Transform)Object.Instantiate(child.transform);
            r.Add("componentClone", clonedComponent.gameObject.name);
            r.Raises("nullSource", () => Object.Instantiate(null));
            Object.DestroyImmediate(source);
            r.Raises("destroyedSource", () => Object.Instantiate(source));
            Object.DestroyImmediate(clone);
            Object.DestroyImmediate(placed);
            Object.DestroyImmediate(clonedComponent.gameObject);
            return r.ToString();
        }

        public static string NullArgumentsDoNothing()
        {
            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediate(gone);
            Results r = new Results();
            r.Raises("destroyNull", () => Object.Destroy(null));
            r.Raises("destroyObjectNull", () => Object.DestroyObject(null, 1.0F));
            r.Raises("destroyImmediateNull", () => Object.DestroyImmediate(null));
            r.Raises("destroyImmediateGone", () => Object.DestroyImmediate(gone));
            r.Raises("keepNull", () => Object.DontDestroyOnLoad(null));
            r.Raises("keepGone", () => Object.DontDestroyOnLoad(gone));
            return r.ToString();
        }

        // The game object is destroyed later; its behaviours stop at once.
        public static int DestroyWithoutDelay(string name)
        {
            GameObject go = new GameObject(name, typeof(Camera));
            GameObject child = new GameObject(name + "Child", typeof(Light));
            child.transform.parent = go.transform;
            Object.Destroy(go);
            if (go.camera.enabled || child.light.enabled)
                return 0;
            return go.GetInstanceID();
        }

        public static bool DestroyAfter(Camera camera, float delay)
        {
            Object.DestroyObject(camera, delay);
            return camera.enabled;
        }

        public static int Keep(string name)
        {
            GameObject go = new GameObject(name);
            Object.DontDestroyOnLoad(go);
            return go.GetInstanceID();
        }

        public static string FindByType()
        {
            GameObject a = new GameObject("FindA", typeof(Camera));
            GameObject b = new GameObject("FindB", typeof(Camera));
            GameObject off = new GameObject("FindOff", typeof(Camera));
            off.SetActive(false);
            Results r = new Results();
            Object[] cameras = Object.FindObjectsOfType(typeof(Camera));
            r.Add("scene", cameras);
            bool ascending = true;
            for (int i = 1; i < cameras.Length; ++i)
                ascending &= cameras[i - 1].GetInstanceID() < cameras[i].GetInstanceID();
            r.Add("ascending", ascending);
            r.Add("sceneAlias", Object.FindSceneObjectsOfType(typeof(Camera)));
            r.Add("includingAssets", Object.FindObjectsOfTypeIncludingAssets(typeof(Camera)));
            r.Add("typed", Object.FindObjectsOfType(typeof(Camera)).GetType().GetElementType().Name);
            r.Add("notEngineType", Object.FindObjectsOfType(typeof(string)));
            r.Add("generic", Object.FindObjectOfType<Camera>());
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(off);
            return r.ToString();
        }
    }
}
