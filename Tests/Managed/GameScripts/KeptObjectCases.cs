// A script that keeps engine objects in every kind of field the asset collector has to see
// through: public and private fields, static fields (of a generic class too), collections, an object of a plain class,
// a value type and a running coroutine; and scriptable objects that hear when they are unloaded.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace GameScripts
{
    public class AssetKeeper : MonoBehaviour
    {
        public TextAsset inPublicField = null;
        public GUIStyle style = new GUIStyle();
        private TextAsset inPrivateField = null;
        private static TextAsset inStaticField = null;
        private List<TextAsset> inList = new List<TextAsset>();
        private Dictionary<string, Object> inDictionary = new Dictionary<string, Object>();
        private Holder inPlainObject = new Holder();
        private Pair inValue;
        private ScriptableObject scriptable = null;

        class Holder
        {
            public object[] items = new object[2];
        }

        struct Pair
        {
            public int count;
            public Object item;
        }

        public void Keep(TextAsset publicOne, TextAsset privateOne, TextAsset staticOne, TextAsset listed, TextAsset keyed, TextAsset inObject, TextAsset inStruct, ScriptableObject kept, TextAsset genericStatic)
        {
            HeldBy<TextAsset>.held = genericStatic;
            inPublicField = publicOne;
            inPrivateField = privateOne;
            inStaticField = staticOne;
            inList.Add(listed);
            inDictionary["key"] = keyed;
            inPlainObject.items[1] = inObject;
            inValue.count = 1;
            inValue.item = inStruct;
            scriptable = kept;
        }

        // A running coroutine holds the asset in its own state.
        public void HoldInCoroutine(TextAsset held)
        {
            StartCoroutine(Hold(held));
        }

        IEnumerator Hold(TextAsset held)
        {
            while (held != null)
                yield return null;
        }

        // How many of the private and static holders hold something.
        public int HeldPrivately()
        {
            return (inPrivateField != null ? 1 : 0) + (inStaticField != null ? 1 : 0) + (scriptable != null ? 1 : 0);
        }

        public static void Forget()
        {
            inStaticField = null;
            HeldBy<TextAsset>.held = null;
        }
    }

    // Statics of a generic class live in each of its instantiations; the list names the class's
    // own parameter, an instantiation that has no storage of its own.
    public class HeldBy<T> where T : class
    {
        public static T held;
        public static List<T> all = new List<T>();
    }

    public class KeptScriptable : ScriptableObject
    {
        public static int disabledCount;

        void OnDisable()
        {
            ++disabledCount;
        }
    }
}
