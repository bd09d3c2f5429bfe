// The benchmark's frame of script draws: one pass set up, then the same mesh drawn many times.
using KorvaEngine;

namespace GraphicsBindingScripts
{
    public static class DrawLoop
    {
        public static bool DrawFrame(Material material, Mesh mesh, int count)
        {
            if (!material.SetPass(0))
                return false;
            Matrix4x4 matrix = Matrix4x4.identity;
            for (int i = 0; i < count; ++i)
                Graphics.DrawMeshNow(mesh, matrix);
            return true;
        }
    }
}
