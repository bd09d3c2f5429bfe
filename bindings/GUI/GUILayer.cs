// The camera component that draws the GUI elements after its camera's scene.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class GUILayer : Behaviour
    {
        // The element with the greatest depth under the screen point, of the layers the camera
        // culls in except "Ignore Raycast"; null for none. Elements enabled this frame join at the
        // next drawing of a GUI layer.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
