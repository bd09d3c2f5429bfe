// Color: four float channels r, g, b, a, stored by script fields as ColorRGBA.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
    }
}
