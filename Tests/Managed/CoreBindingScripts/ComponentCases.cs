// Script code that exercises KorvaEngine.Component and KorvaEngine.Behaviour: the owning game
// object, the shortcuts, component queries, activation, tags, messages and the enabled switch.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class ComponentCases
    {
        public static string OwnerAndShortcuts()
        {
            GameObject go = new GameObject("Owner", typeof(Camera), typeof(Light), typeof(Rigidbody));
            go.AddComponent("BoxCollider");
            go.AddComponent("MeshRenderer");
            Component c = go.transform;
            Results r = new Results();
            r.Add("gameObject", c.gameObject);
            r.Add("transform", ReferenceEquals(c.transform, go.transform));
            r.Add("camera", c.camera);
            r.Add("light", c.light);
            r.Add("rigidbody", c.rigidbody);
            r.Add("collider", c.collider == null ? "none" : c.collider.GetType().Name);
            r.Add("renderer", c.renderer == null ? "none" : c.renderer.GetType().Name);
            r.Add("missing", new object[] { c.rigidbody2D, c.animation, c.constantForce, c.audio, c.guiText, c.networkView,
                c.guiElement, c.guiTexture, c.collider2D, c.hingeJoint, c.particleEmitter, c.particleSystem });
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        public static string Queries()
        {
            GameObject go = new GameObject("Queries", typeof(Camera), typeof(Light));
            Component c = go.transform;
            Results r = new Results();
            r.Add("getTransform", c.GetComponent(typeof(Transform)) == go.transform);
            r.Add("getBehaviour", c.GetComponent(typeof(Behaviour)));
            r.Add("getGeneric", c.GetComponent<Light>());
            r.Add("getMissing", c.GetComponent(typeof(Rigidbody)));
            r.Raises("getNull", () => c.GetComponent((Type)null));
            r.Add("all", c.GetComponents(typeof(Component)));
            r.Add("behaviours", c.GetComponents(typeof(Behaviour)));
            r.Add("typed", c.GetComponents<Behaviour>());
            r.Add("notComponent", c.GetComponents(typeof(string)));
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        public static string ActivationAndTags()
        {
            GameObject go = new GameObject("Tags");
            Component c = go.transform;
            Results r = new Results();
            r.Add("active", c.active);
            c.active = false;
            r.Add("deactivated", go.activeSelf);
            c.active = true;
            r.Add("activated", go.activeSelf);
            r.Add("tag", c.tag);
            c.tag = "Player";
            r.Add("setTag", go.tag);
            r.Add("compare", c.CompareTag("Player"));
            r.Add("compareOther", c.CompareTag("Untagged"));
            r.Raises("undefinedSet", () => c.tag = "Nope");
            r.Raises("undefinedCompare", () => c.CompareTag("Nope"));
            Object.DestroyImmediate(go);
            Component gone = c;
            r.Raises("goneCompareUndefined", () => gone.CompareTag("Nope"));
            r.Raises("goneCompare", () => gone.CompareTag("Player"));
            r.Raises("goneTag", () => { string t = gone.tag; });
            return r.ToString();
        }

        // A component that no game object holds.
        public static string Detached(Transform loose)
        {
            Results r = new Results();
            r.Add("gameObject", loose.gameObject);
            r.Add("active", loose.active);
            r.Raises("tag", () => { string t = loose.tag; });
            r.Raises("transform", () => { Transform t = loose.transform; });
            r.Raises("camera", () => { Camera t = loose.camera; });
            r.Raises("getComponent", () => loose.GetComponent(typeof(Transform)));
            r.Raises("setActive", () => loose.active = true);
            r.Raises("sendMessage", () => loose.SendMessage("Ping"));
            return r.ToString();
        }

        public static string Owner(Component component)
        {
            Results r = new Results();
            r.Raises("gameObject", () => { GameObject g = component.gameObject; });
            r.Raises("tag", () => { string t = component.tag; });
            r.Raises("active", () => { bool a = component.active; });
            return r.ToString();
        }

        public static string Messages()
        {
            MessageReceiver.s_Log.Clear();
            GameObject root = new GameObject("Root");
            GameObject middle = new GameObject("Middle");
            GameObject leaf = new GameObject("Leaf");
            middle.transform.parent = root.transform;
            leaf.transform.parent = middle.transform;
            root.AddComponent<MessageReceiver>();
            middle.AddComponent<MessageReceiver>();
            leaf.AddComponent<MessageReceiver>();
            middle.transform.SendMessage("Ping");
            middle.transform.SendMessageUpwards("Take", 7);
            middle.transform.BroadcastMessage("TakeText", "x", SendMessageOptions.DontRequireReceiver);
            middle.transform.SendMessage("NoSuchMethod");
            string log = string.Join(",", MessageReceiver.s_Log.ToArray());
            Object.DestroyImmediate(root);
            return log;
        }

        public static string Enabled()
        {
            GameObject go = new GameObject("Enabled", typeof(Camera));
            Camera camera = go.camera;
            Results r = new Results();
            r.Add("enabled", camera.enabled);
            camera.enabled = false;
            r.Add("disabled", camera.enabled);
            camera.enabled = true;
            r.Add("enabledAgain", camera.enabled);
            Object.DestroyImmediate(go);
            r.Raises("gone", () => { bool e = camera.enabled; });
            r.Raises("goneSet", () => camera.enabled = false);
            return r.ToString();
        }
    }
}
