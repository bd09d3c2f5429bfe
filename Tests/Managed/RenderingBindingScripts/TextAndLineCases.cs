// Script code that exercises KorvaEngine.TextMesh, TrailRenderer and LineRenderer: colours
// stored as bytes, 16-bit alignment and anchor, null text, the built-in font, plain trail
// fields and the line renderer's own checks.
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace RenderingBindingScripts
{
    public static class TextAndLineCases
    {
        public static string TextSettings(TextMesh text)
        {
            Results r = new Results();
            text.color = new Color(1.5f, -0.2f, 0.5f, 1);
            r.Add("color", text.color);
            text.alignment = (TextAlignment)65537;
            r.Add("alignment", (int)text.alignment);
            text.alignment = (TextAlignment)(-1);
            r.Add("negativeAlignment", (int)text.alignment);
            text.anchor = (TextAnchor)0x18004;
            r.Add("anchor", (int)text.anchor);
            text.text = "Hello";
            r.Add("text", text.text);
            text.text = null;
            r.Add("nullText", "'" + text.text + "'" + (text.text == null ? " null" : ""));
            text.fontSize = 24;
            text.fontStyle = FontStyle.BoldAndItalic;
            text.offsetZ = -2;
            text.characterSize = 0.25f;
            text.lineSpacing = 1.5f;
            text.tabSize = 8;
            text.richText = false;
            r.Add("values", text.fontSize + "," + text.fontStyle + "," + text.offsetZ + "," + text.characterSize + "," + text.lineSpacing + "," + text.tabSize + "," + text.richText);
            return r.ToString();
        }

        public static Font CurrentFont(TextMesh text)
        {
            return text.font;
        }

        public static void SetFont(TextMesh text, Font font)
        {
            text.font = font;
        }

        public static void SetFontSize(TextMesh text, int size)
        {
            text.fontSize = size;
        }

        public static string Trail()
        {
            GameObject gameObject = new GameObject("Trail", typeof(TrailRenderer));
            TrailRenderer trail = gameObject.GetComponent<TrailRenderer>();
            trail.time = -3;
            trail.startWidth = -1;
            trail.endWidth = 40;
            trail.autodestruct = true;
            Results r = new Results().Add("time", trail.time).Add("widths", trail.startWidth + "," + trail.endWidth).Add("autodestruct", trail.autodestruct);
            trail.autodestruct = false;
            r.Add("kept", trail.autodestruct);
            Object.DestroyImmediate(gameObject);
            return r.ToString();
        }

        // A line of three points; the renderer is handed back to the caller to inspect.
        public static LineRenderer Line()
        {
            GameObject gameObject = new GameObject("Line", typeof(LineRenderer));
            LineRenderer line = gameObject.GetComponent<LineRenderer>();
            line.SetVertexCount(3);
            line.SetPosition(0, new Vector3(1, 0, 0));
            line.SetPosition(1, new Vector3(0, 2, 0));
            line.SetPosition(2, new Vector3(0, 0, 3));
            line.SetPosition(3, new Vector3(9, 9, 9));
            line.SetPosition(-1, new Vector3(9, 9, 9));
            line.SetWidth(0.5f, -2);
            line.SetColors(new Color(1.5f, -0.2f, 0.5f, 1), new Color(0, 0.25f, 1, 0.5f));
            line.useWorldSpace = false;
            return line;
        }

        public static bool UseWorldSpace(LineRenderer line)
        {
            return line.useWorldSpace;
        }

        public static void SetVertexCount(LineRenderer line, int count)
        {
            line.SetVertexCount(count);
        }
    }
}
