// Resources from scripts: listed resources by path alone, by type, a game object's component,
// folders and a missing type; built-in resources; every object of a type; unloading.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public static class ResourcesCases
    {
        public static string ByPathAndType()
        {
            Results r = new Results();
            r.Add("byPath", Resources.Load("Texts/Greeting"));
            r.Add("byType", Resources.Load("texts/greeting", typeof(TextAsset)));
            r.Add("generic", Resources.Load<TextAsset>("texts/greeting"));
            r.Add("otherType", Resources.Load("texts/greeting", typeof(Transform)));
            r.Add("componentOfGameObject", Resources.Load("prefabs/player", typeof(Transform)));
            r.Add("componentClass", Resources.Load<Transform>("prefabs/player").GetType().Name);
            r.Add("missing", Resources.Load("texts/greeting.txt"));
            r.Add("folder", Resources.LoadAll("texts"));
            r.Add("folderTyped", Resources.LoadAll("texts", typeof(TextAsset)).GetType().Name);
            r.Add("everything", Resources.LoadAll("", typeof(Transform)));
            r.Add("notAFolderPrefix", Resources.LoadAll("tex"));
            r.Raises("nullType", () => Resources.Load("texts/greeting", null));
            return r.ToString();
        }

        public static string GameObjectsAndFolders()
        {
            Results r = new Results();
            r.Add("missingComponent", Resources.Load("props/lamp", typeof(Camera)));
            r.Add("gameObject", Resources.Load("props/lamp", typeof(GameObject)));
            r.Add("folder", Resources.LoadAll("tex", typeof(TextAsset)));
            r.Add("folderWithSlash", Resources.LoadAll("tex/", typeof(TextAsset)));
            r.Add("everything", Resources.LoadAll("", typeof(TextAsset)));
            return r.ToString();
        }

        public static string Builtin()
        {
            Results r = new Results();
            r.Add("found", Resources.GetBuiltinResource(typeof(Texture2D), "Soft.psd"));
            r.Add("baseType", Resources.GetBuiltinResource(typeof(Texture), "Soft.psd"));
            r.Add("otherType", Resources.GetBuiltinResource(typeof(TextAsset), "Soft.psd"));
            r.Add("unknownName", Resources.GetBuiltinResource(typeof(Texture2D), "NoSuch.psd"));
            r.Raises("emptyPath", () => Resources.GetBuiltinResource(typeof(Texture2D), ""));
            r.Raises("nullType", () => Resources.GetBuiltinResource(null, "Soft.psd"));
            return r.ToString();
        }

        public static string FindAndUnload(TextAsset destroyed)
        {
            Results r = new Results();
            r.Add("all", Probes(Resources.FindObjectsOfTypeAll(typeof(TextAsset))));
            r.Add("scene", Probes(Object.FindObjectsOfType(typeof(TextAsset))));
            r.Add("atPath", Resources.LoadAssetAtPath("Assets/Texts/Shown.txt", typeof(TextAsset)));
            r.Raises("unloadNull", () => Resources.UnloadAsset(null));
            r.Raises("unloadDestroyed", () => Resources.UnloadAsset(destroyed));
            return r.ToString();
        }

        // The names of the objects of this test among whatever else lives in the process.
        static string Probes(Object[] found)
        {
            System.Collections.Generic.List<string> names = new System.Collections.Generic.List<string>();
            foreach (Object item in found)
            {
                if (item.name.StartsWith("Probe"))
                    names.Add(item.name);
            }
            return string.Join(",", names.ToArray());
        }

        public static AsyncOperation UnloadUnused()
        {
            return Resources.UnloadUnusedAssets();
        }

        public static void Unload(Object asset)
        {
            Resources.UnloadAsset(asset);
        }
    }
}
