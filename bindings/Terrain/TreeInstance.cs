// One tree of a terrain as scripts pass it: the engine's 36-byte record, field for field.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        // 0 to 1 across the terrain on each axis.
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        public Color32 color;
        public Color32 lightmapColor;
        public int prototypeIndex;
        internal float temporaryDistance;
    }
}
