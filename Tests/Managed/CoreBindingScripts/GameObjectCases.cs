// Script code that exercises KorvaEngine.GameObject: creation, layer, activation, tags and the
// searches by tag and path, component queries and adding, primitives and retired members.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class GameObjectCases
    {
        public static string Creation()
        {
            GameObject unnamed = new GameObject();
            GameObject named = new GameObject("Named");
            GameObject withComponents = new GameObject("WithComponents", typeof(Camera), typeof(Light));
            Results r = new Results();
            r.Add("unnamed", unnamed.name);
            r.Add("unnamedComponents", unnamed.GetComponents(typeof(Component)));
            r.Add("named", named.name);
            r.Add("withComponents", withComponents.GetComponents(typeof(Component)));
            r.Add("transform", named.transform == named.GetComponent(typeof(Transform)));
            r.Add("shortcuts", new object[] { withComponents.camera, withComponents.light, withComponents.rigidbody, withComponents.rigidbody2D,
                withComponents.animation, withComponents.constantForce, withComponents.renderer, withComponents.audio, withComponents.guiText,
                withComponents.networkView, withComponents.guiElement, withComponents.guiTexture, withComponents.collider,
                withComponents.collider2D, withComponents.hingeJoint, withComponents.particleEmitter, withComponents.particleSystem });
            Object.DestroyImmediate(unnamed);
            Object.DestroyImmediate(named);
            Object.DestroyImmediate(withComponents);
            return r.ToString();
        }

        public static string LayerAndStatic()
        {
            GameObject go = new GameObject("Layer");
            Results r = new Results();
            r.Add("layer", go.layer);
            go.layer = 8;
            r.Add("set", go.layer);
            go.layer = 32;
            r.Add("outOfRange", go.layer);
            go.isStatic = true;
            r.Add("static", go.isStatic);
            r.Add("batchable", Results.CallHidden(typeof(GameObject), "get_isStaticBatchable", go));
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        public static string Activation()
        {
            GameObject parent = new GameObject("Parent");
            GameObject child = new GameObject("Child");
            child.transform.parent = parent.transform;
            Results r = new Results();
            parent.SetActive(false);
            r.Add("childSelf", child.activeSelf);
            r.Add("childInHierarchy", child.activeInHierarchy);
            r.Add("childActive", child.active);
            parent.active = true;
            r.Add("reactivated", child.activeInHierarchy);
            parent.SetActiveRecursively(false);
            r.Add("recursiveParent", parent.activeSelf);
            r.Add("recursiveChild", child.activeSelf);
            parent.SetActiveRecursively(true);
            r.Add("recursiveBack", child.activeInHierarchy);
            Object.DestroyImmediate(parent);
            return r.ToString();
        }

        public static string Tags()
        {
            GameObject a = new GameObject("TaggedA");
            GameObject b = new GameObject("TaggedB");
            GameObject off = new GameObject("TaggedOff");
            a.tag = "Enemy";
            b.tag = "Enemy";
            off.tag = "Enemy";
            off.SetActive(false);
            Results r = new Results();
            r.Add("tag", a.tag);
            r.Add("compare", a.CompareTag("Enemy"));
            r.Add("compareOther", a.CompareTag("Player"));
            r.Add("findOne", GameObject.FindGameObjectWithTag("Enemy") != null);
            r.Add("findAll", GameObject.FindGameObjectsWithTag("Enemy").Length);
            r.Add("findAllType", GameObject.FindGameObjectsWithTag("Enemy").GetType().GetElementType().Name);
            r.Add("findNone", GameObject.FindGameObjectsWithTag("Finish"));
            r.Add("findWithTagNone", GameObject.FindWithTag("Finish"));
            r.Raises("setUndefined", () => a.tag = "Nope");
            r.Raises("compareUndefined", () => a.CompareTag("Nope"));
            r.Raises("findUndefined", () => GameObject.FindGameObjectWithTag("Nope"));
            r.Raises("findAllUndefined", () => GameObject.FindGameObjectsWithTag("Nope"));
            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediate(gone);
            r.Raises("goneCompareUndefined", () => gone.CompareTag("Nope"));
            r.Raises("goneSetUndefined", () => gone.tag = "Nope");
            r.Raises("goneCompare", () => gone.CompareTag("Enemy"));
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(off);
            return r.ToString();
        }

        public static string FindByPath()
        {
            GameObject root = new GameObject("PathRoot");
            GameObject child = new GameObject("PathChild");
            child.transform.parent = root.transform;
            Results r = new Results();
            r.Add("root", GameObject.Find("PathRoot"));
            r.Add("path", GameObject.Find("PathRoot/PathChild"));
            r.Add("anyLevel", GameObject.Find("PathChild"));
            r.Add("rooted", GameObject.Find("/PathRoot"));
            r.Add("rootedChild", GameObject.Find("/PathChild"));
            r.Add("empty", GameObject.Find(""));
            r.Add("missing", GameObject.Find("Nowhere"));
            child.SetActive(false);
            r.Add("inactive", GameObject.Find("PathRoot/PathChild"));
            Object.DestroyImmediate(root);
            return r.ToString();
        }

        public static string ComponentQueries()
        {
            GameObject root = new GameObject("QRoot", typeof(Camera));
            GameObject child = new GameObject("QChild", typeof(Camera));
            GameObject off = new GameObject("QOff", typeof(Camera));
            GameObject offChild = new GameObject("QOffChild", typeof(Camera));
            child.transform.parent = root.transform;
            off.transform.parent = root.transform;
            offChild.transform.parent = off.transform;
            off.SetActive(false);
            root.AddComponent<MessageReceiver>();
            Results r = new Results();
            r.Add("get", root.GetComponent(typeof(Camera)));
            r.Add("getGeneric", root.GetComponent<Camera>());
            r.Raises("getNull", () => root.GetComponent((Type)null));
            r.Add("byName", root.GetComponent("Camera") == root.camera);
            r.Add("byBaseName", root.GetComponent("Behaviour") == root.camera);
            r.Add("byScriptName", root.GetComponent("MessageReceiver") != null);
            r.Add("byUnknownName", root.GetComponent("Nope"));
            r.Add("byScriptType", root.GetComponent(typeof(MonoBehaviour)) != null);
            r.Add("otherScript", root.GetComponent(typeof(OtherScript)));
            r.Add("own", root.GetComponents(typeof(Camera)));
            r.Add("children", root.GetComponentsInChildren(typeof(Camera)));
            r.Add("withInactive", root.GetComponentsInChildren(typeof(Camera), true));
            r.Add("typedChildren", root.GetComponentsInChildren<Camera>(true).GetType().GetElementType().Name);
            r.Add("untyped", root.GetComponentsInChildren(typeof(Camera)).GetType().GetElementType().Name);
            r.Add("firstInChildren", root.GetComponentInChildren(typeof(Camera)));
            Object.DestroyImmediate(root);
            return r.ToString();
        }

        public static string Adding()
        {
            GameObject go = new GameObject("Adding");
            Results r = new Results();
            r.Add("byName", go.AddComponent("Camera"));
            r.Add("byPrefixedName", go.AddComponent("KorvaEngine.Light"));
            r.Add("byUnknownName", go.AddComponent("Nope"));
            r.Add("secondTransform", go.AddComponent("Transform"));
            r.Add("byType", go.AddComponent(typeof(Rigidbody)));
            r.Add("byGeneric", go.AddComponent<MessageReceiver>() != null);
            r.Add("byNonComponentType", go.AddComponent(typeof(string)));
            r.Add("byNullType", go.AddComponent((Type)null));
            r.Add("components", go.GetComponents(typeof(Component)));
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        // A script that requires an engine component and another script: both come with it, and
        // neither can be removed while the script is there.
        public static string RequiredComponents()
        {
            // A required script is added only through its script asset, which exists once a
            // component of its class was added.
            GameObject scratch = new GameObject("Scratch");
            scratch.AddComponent<MessageReceiver>();
            Object.DestroyImmediate(scratch);
            GameObject go = new GameObject("Requiring");
            Results r = new Results();
            r.Add("added", go.AddComponent<NeedsBodyAndReceiver>() != null);
            r.Add("body", go.GetComponent<Rigidbody>() != null);
            r.Add("receiver", go.GetComponent<MessageReceiver>() != null);
            Object.DestroyImmediate(go.GetComponent<Rigidbody>());
            Object.DestroyImmediate(go.GetComponent<MessageReceiver>());
            r.Add("bodyKept", go.GetComponent<Rigidbody>() != null);
            r.Add("receiverKept", go.GetComponent<MessageReceiver>() != null);
            Object.DestroyImmediate(go.GetComponent<NeedsBodyAndReceiver>());
            Object.DestroyImmediate(go.GetComponent<Rigidbody>());
            r.Add("bodyAfterScript", go.GetComponent<Rigidbody>() != null);
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        // Two script components of one script class on two game objects.
        public static Component[] SameScriptTwice()
        {
            GameObject a = new GameObject("ScriptA");
            GameObject b = new GameObject("ScriptB");
            return new Component[] { a.AddComponent<MessageReceiver>(), b.AddComponent<MessageReceiver>() };
        }

        public static string Primitives()
        {
            Results r = new Results();
            foreach (PrimitiveType type in new PrimitiveType[] { PrimitiveType.Sphere, PrimitiveType.Capsule, PrimitiveType.Cylinder,
                PrimitiveType.Cube, PrimitiveType.Plane, PrimitiveType.Quad })
            {
                GameObject go = GameObject.CreatePrimitive(type);
                r.Add(type.ToString(), go.name + ":" + go.collider.GetType().Name + ":" + (go.renderer != null));
                Object.DestroyImmediate(go);
            }
            r.Add("none", GameObject.CreatePrimitive((PrimitiveType)6));
            return r.ToString();
        }

        public static string Retired()
        {
            GameObject go = new GameObject("Retired");
            Results r = new Results();
            r.Raises("play", () => go.PlayAnimation(null));
            r.Raises("stop", () => go.StopAnimation());
            Object.DestroyImmediate(go);
            return r.ToString();
        }

        public static string Messages()
        {
            MessageReceiver.s_Log.Clear();
            GameObject root = new GameObject("GRoot");
            GameObject leaf = new GameObject("GLeaf");
            leaf.transform.parent = root.transform;
            root.AddComponent<MessageReceiver>();
            leaf.AddComponent<MessageReceiver>();
            leaf.SendMessage("Ping");
            leaf.SendMessageUpwards("Ping");
            root.BroadcastMessage("Take", 3);
            leaf.SetActive(false);
            leaf.SendMessage("Ping");
            string log = string.Join(",", MessageReceiver.s_Log.ToArray());
            Object.DestroyImmediate(root);
            return log;
        }
    }
}
