// The GUI manager benchmark's script: a row of 20 buttons drawn with a style whose normal look is
// the given background.
using KorvaEngine;

namespace GUIManagerScripts
{
    public class ButtonGrid : MonoBehaviour
    {
        public Texture2D background;
        public int row;
        public int clicks;

        GUIStyle m_Style;

        void OnGUI()
        {
            if (m_Style == null)
            {
                m_Style = new GUIStyle();
                m_Style.normal.background = background;
            }
            for (int i = 0; i < 20; ++i)
            {
                if (GUI.Button(new Rect(3 * i, 3 * row, 2, 2), GUIContent.none, m_Style))
                    ++clicks;
            }
        }
    }
}
