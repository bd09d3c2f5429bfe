// Quaternion: x, y, z, w, stored by script fields as the engine's Quaternionf.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
    }
}
