// A script component that the tests store in a data file and load back.
using KorvaEngine;

namespace GameScripts
{
    public class LoadedFields : MonoBehaviour
    {
        public int count = 1;
        public string title = "initial";
        public float[] weights = { 1 };
        public Vector3 position = new Vector3(0, 0, 0);
        public FieldInner inner = new FieldInner();
        public TextAsset notes = null;
        public GUIStyle style = new GUIStyle();
        public AnimationCurve curve = new AnimationCurve();

        // What the script saw of its stored fields when it woke; never stored itself.
        [System.NonSerialized] public string seenInAwake;

        void Awake()
        {
            seenInAwake = count + "|" + title + "|" + weights.Length + "|" + (notes != null ? notes.name : "none");
        }
    }
}
