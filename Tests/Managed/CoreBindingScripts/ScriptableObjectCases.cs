// Script code for script assets: creation by class name, by type and with `new`, on the main
// thread and off it, and marking an asset changed.
using System;
using System.Threading;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace CoreBindingTests
{
    public class NotedAsset : ScriptableObject
    {
        public int value = 7;
    }

    public static class ScriptableObjectCases
    {
        static string Describe(ScriptableObject made)
        {
            if (made == null)
                return "null";
            NotedAsset noted = made as NotedAsset;
            return made.GetType().Name + (noted != null ? "(" + noted.value + ")" : "") + (made.GetInstanceID() != 0 ? "" : " unbound");
        }

        public static string Creation()
        {
            Results r = new Results();
            r.Add("unknown", Describe(ScriptableObject.CreateInstance("NoSuchAsset")));
            r.Add("notAnAsset", Describe(ScriptableObject.CreateInstance("OtherScript")));
            r.Add("byName", Describe(ScriptableObject.CreateInstance("NotedAsset")));
            r.Add("byType", Describe(ScriptableObject.CreateInstance(typeof(NotedAsset))));
            r.Add("generic", Describe(ScriptableObject.CreateInstance<NotedAsset>()));
            r.Add("nullType", Describe(ScriptableObject.CreateInstance((Type)null)));
            r.Add("typeOfNoAsset", Describe(ScriptableObject.CreateInstance(typeof(OtherScript))));
            return r.ToString();
        }

        public static NotedAsset MadeWithNew()
        {
            return new NotedAsset();
        }

        public static string Described(NotedAsset made)
        {
            return Describe(made);
        }

        public static string OffTheMainThread()
        {
            string result = null;
            Thread thread = new Thread(() => { result = Results.Caught(() => new NotedAsset()); });
            thread.Start();
            thread.Join();
            return result;
        }

        public static string SetDirty(ScriptableObject asset)
        {
            return Results.Caught(() => asset.SetDirty());
        }
    }
}
