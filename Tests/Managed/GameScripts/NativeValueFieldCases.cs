// Script classes whose fields hold the engine's native-backed values (curves, gradients, GUI
// styles and rectangle offsets), singly and in arrays and lists.
using System.Collections.Generic;
using KorvaEngine;

namespace GameScripts
{
    public class NativeValueFields : MonoBehaviour
    {
        public AnimationCurve curve = new AnimationCurve(new Keyframe(2, 3, 0.5f, -0.5f), new Keyframe(0, 1));
        public Gradient gradient = new Gradient();
        public RectOffset offset = new RectOffset();
        public GUIStyle style = new GUIStyle();
        public GUIStyle nullStyle = null;
        public RectOffset[] offsets = { new RectOffset(), null };
        public List<GUIStyle> styles = new List<GUIStyle> { new GUIStyle() };
        public AnimationCurve[] curves = { new AnimationCurve() };
        public int after = 5;
    }
}
