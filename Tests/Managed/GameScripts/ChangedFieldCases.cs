// Two versions of one script class: data stored for the older one is read into the newer one,
// whose fields changed type, were renamed, added and removed.
using KorvaEngine;

namespace GameScripts
{
    public class ChangedFieldsOld : MonoBehaviour
    {
        public int widened = 3;
        public float narrowed = 2.5f;
        public int removed = 9;
        public string title = "stored";
        public int oldName = 17;
        public int[] numbers = { 1, 2 };
        public Vector3 position = new Vector3(1, 2, 3);
        public TextAsset widenedReference = null;
        public TextAsset changedReference = null;
        public TextAsset[] references = { null };
        public RectOffset offset = new RectOffset();
    }

    public class ChangedFieldsNew : MonoBehaviour
    {
        public float widened = 0;
        public int narrowed = 7;
        public string title = "initial";
        public int newName = 0;
        public int added = 42;
        public int[] numbers = null;
        public Vector2 position = new Vector2(0, 0);
        public Object widenedReference = null;
        public Texture changedReference = null;
        public TextAsset[] references = null;
        public RectOffset offset = new RectOffset();
        public float[] missingFloats = { 1 };
        public string[] missingWords = { "kept" };
        public TextAsset[] missingReferences = { null };
        public GUIStyle[] missingStyles = { new GUIStyle() };
        public string missingTitle = "kept";
    }
}
