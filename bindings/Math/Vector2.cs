// Vector2: two floats, stored by script fields as the engine's Vector2f.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2
    {
        public float x;
        public float y;

        public Vector2(float x, float y) { this.x = x; this.y = y; }
    }
}
