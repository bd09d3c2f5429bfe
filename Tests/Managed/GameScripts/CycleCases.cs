// Script components that reference each other, or themselves, through their fields; the tests
// store them in one level file and load it on a loading thread.
using KorvaEngine;

namespace GameScripts
{
    public class CycleNode : MonoBehaviour
    {
        public string label = "";
        public CycleNode next = null;

        // The label of the component it references, as seen when it woke; never stored.
        [System.NonSerialized] public string seenInAwake;

        void Awake()
        {
            seenInAwake = next != null ? next.label : "none";
        }
    }
}
