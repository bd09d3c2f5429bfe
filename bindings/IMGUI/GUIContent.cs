// GUIContent: what a GUI control shows, a text, an image and a tooltip. The engine reads the three
// fields in this order straight after the object header, so their order is fixed.
using System;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        [SerializeField]
        string m_Text = "";
        [SerializeField]
        Texture m_Image;
        [SerializeField]
        string m_Tooltip = "";

        // The empty content, for controls that show nothing.
        public static GUIContent none = new GUIContent("");

        public GUIContent()
        {
        }

        public GUIContent(string text) : this(text, null, "")
        {
        }

        public GUIContent(Texture image) : this("", image, "")
        {
        }

        public GUIContent(string text, Texture image) : this(text, image, "")
        {
        }

        public GUIContent(string text, string tooltip) : this(text, null, tooltip)
        {
        }

        public GUIContent(Texture image, string tooltip) : this("", image, tooltip)
        {
        }

        public GUIContent(string text, Texture image, string tooltip)
        {
            this.text = text;
            this.image = image;
            this.tooltip = tooltip;
        }

        public GUIContent(GUIContent source)
        {
            m_Text = source.m_Text;
            m_Image = source.m_Image;
            m_Tooltip = source.m_Tooltip;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
            set { m_Image = value; }
        }

        public string tooltip
        {
            get { return m_Tooltip; }
            set { m_Tooltip = value; }
        }
    }
}
