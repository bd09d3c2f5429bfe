// The script base class of screen-space GUI elements: textures and texts placed by their
// Transform in viewport units, drawn by the GUI layer of every camera that culls their layer in.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class GUIElement : Behaviour
    {
        // Against the camera's pixel rectangle, or the whole window without a camera. The left and
        // bottom edges are inside, the right and top edges outside.
        public bool HitTest(Vector3 screenPosition, Camera camera)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, camera);
        }

        public bool HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Rect GetScreenRect(Camera camera);

        public Rect GetScreenRect()
        {
            return GetScreenRect(null);
        }
    }
}
