// The script side of a network view ID: level prefix, ID and type as three 32-bit fields in
// the engine's order, so that the engine reads and writes the struct as its own value. Its
// members come with the networking bindings.
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct NetworkViewID
    {
        private int a; // level prefix
        private int b; // ID
        private int c; // type: 1 scene ID, 0 allocated ID
    }
}
