// GUISkin: the styles of the GUI's controls in one asset. The built-in skin is stored with these
// fields in this order; a skin without a font draws with the default GUI font.
using System;

namespace KorvaEngine
{
    [Serializable]
    public sealed class GUISkin : ScriptableObject
    {
        [SerializeField]
        Font m_Font;
        [SerializeField]
        GUIStyle m_Box = new GUIStyle();
        [SerializeField]
        GUIStyle m_Button = new GUIStyle();
        [SerializeField]
        GUIStyle m_Toggle = new GUIStyle();
        [SerializeField]
        GUIStyle m_Label = new GUIStyle();
        [SerializeField]
        GUIStyle m_TextField = new GUIStyle();
        [SerializeField]
        GUIStyle m_TextArea = new GUIStyle();
        [SerializeField]
        GUIStyle m_Window = new GUIStyle();
        [SerializeField]
        GUIStyle m_HorizontalSlider = new GUIStyle();
        [SerializeField]
        GUIStyle m_HorizontalSliderThumb = new GUIStyle();
        [SerializeField]
        GUIStyle m_VerticalSlider = new GUIStyle();
        [SerializeField]
        GUIStyle m_VerticalSliderThumb = new GUIStyle();
        [SerializeField]
        GUIStyle m_HorizontalScrollbar = new GUIStyle();
        [SerializeField]
        GUIStyle m_HorizontalScrollbarThumb = new GUIStyle();
        [SerializeField]
        GUIStyle m_HorizontalScrollbarLeftButton = new GUIStyle();
        [SerializeField]
        GUIStyle m_HorizontalScrollbarRightButton = new GUIStyle();
        [SerializeField]
        GUIStyle m_VerticalScrollbar = new GUIStyle();
        [SerializeField]
        GUIStyle m_VerticalScrollbarThumb = new GUIStyle();
        [SerializeField]
        GUIStyle m_VerticalScrollbarUpButton = new GUIStyle();
        [SerializeField]
        GUIStyle m_VerticalScrollbarDownButton = new GUIStyle();
        [SerializeField]
        GUIStyle m_ScrollView = new GUIStyle();
        [SerializeField]
        GUIStyle[] m_CustomStyles = new GUIStyle[0];
        [SerializeField]
        GUISettings m_Settings = new GUISettings();

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public GUIStyle box { get { return m_Box; } set { m_Box = value; } }
        public GUIStyle button { get { return m_Button; } set { m_Button = value; } }
        public GUIStyle toggle { get { return m_Toggle; } set { m_Toggle = value; } }
        public GUIStyle label { get { return m_Label; } set { m_Label = value; } }
        public GUIStyle textField { get { return m_TextField; } set { m_TextField = value; } }
        public GUIStyle textArea { get { return m_TextArea; } set { m_TextArea = value; } }
        public GUIStyle window { get { return m_Window; } set { m_Window = value; } }
        public GUIStyle horizontalSlider { get { return m_HorizontalSlider; } set { m_HorizontalSlider = value; } }
        public GUIStyle horizontalSliderThumb { get { return m_HorizontalSliderThumb; } set { m_HorizontalSliderThumb = value; } }
        public GUIStyle verticalSlider { get { return m_VerticalSlider; } set { m_VerticalSlider = value; } }
        public GUIStyle verticalSliderThumb { get { return m_VerticalSliderThumb; } set { m_VerticalSliderThumb = value; } }
        public GUIStyle horizontalScrollbar { get { return m_HorizontalScrollbar; } set { m_HorizontalScrollbar = value; } }
        public GUIStyle horizontalScrollbarThumb { get { return m_HorizontalScrollbarThumb; } set { m_HorizontalScrollbarThumb = value; } }
        public GUIStyle horizontalScrollbarLeftButton { get { return m_HorizontalScrollbarLeftButton; } set { m_HorizontalScrollbarLeftButton = value; } }
        public GUIStyle horizontalScrollbarRightButton { get { return m_HorizontalScrollbarRightButton; } set { m_HorizontalScrollbarRightButton = value; } }
        public GUIStyle verticalScrollbar { get { return m_VerticalScrollbar; } set { m_VerticalScrollbar = value; } }
        public GUIStyle verticalScrollbarThumb { get { return m_VerticalScrollbarThumb; } set { m_VerticalScrollbarThumb = value; } }
        public GUIStyle verticalScrollbarUpButton { get { return m_VerticalScrollbarUpButton; } set { m_VerticalScrollbarUpButton = value; } }
        public GUIStyle verticalScrollbarDownButton { get { return m_VerticalScrollbarDownButton; } set { m_VerticalScrollbarDownButton = value; } }
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; } }
        public GUISettings settings { get { return m_Settings; } }
    }
}
