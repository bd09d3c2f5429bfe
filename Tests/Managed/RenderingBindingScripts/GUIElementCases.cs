// Script code that calls every member of KorvaEngine.GUIElement, GUITexture, GUIText, Font and
// GUILayer: hit tests against a camera or the window, unclamped texture colours and clamped text
// colours, 16-bit anchors, borders as new offsets, the text's own material copy, fonts made by
// script, glyph tables and glyph queries.
using KorvaEngine;

namespace RenderingBindingScripts
{
    public static class GUIElementCases
    {
        public static bool HitTest(GUIElement element, Vector3 screenPosition, Camera camera)
        {
            return camera == null ? element.HitTest(screenPosition) : element.HitTest(screenPosition, camera);
        }

        public static Rect ScreenRect(GUIElement element, Camera camera)
        {
            return camera == null ? element.GetScreenRect() : element.GetScreenRect(camera);
        }

        public static GUIElement LayerHitTest(GUILayer layer, Vector3 screenPosition)
        {
            return layer.HitTest(screenPosition);
        }

        public static string TextureMembers(GUITexture element, Texture texture)
        {
            Results r = new Results();
            element.color = new Color(2, -1, 0.5f, 1);
            r.Add("color", element.color);
            element.texture = texture;
            r.Add("texture", element.texture);
            element.texture = null;
            r.Add("none", element.texture);
            element.texture = texture;
            element.pixelInset = new Rect(-32, -32, 64, 64);
            r.Add("inset", element.pixelInset);
            return r.ToString();
        }

        public static RectOffset[] BorderTwice(GUITexture element)
        {
            return new RectOffset[] { element.border, element.border };
        }

        public static string SetBorder(GUITexture element, RectOffset offset)
        {
            return Results.Caught(() => element.border = offset);
        }

        public static string TextMembers(GUIText text, Font font)
        {
            Results r = new Results();
            text.text = "Hello";
            r.Add("text", text.text);
            text.text = null;
            r.Add("nullText", "'" + text.text + "'");
            text.pixelOffset = new Vector2(3, -4.5f);
            r.Add("offset", text.pixelOffset);
            r.Add("defaultFont", text.font);
            text.font = font;
            r.Add("font", text.font);
            text.alignment = TextAlignment.Right;
            text.anchor = (TextAnchor)0x18004;
            r.Add("alignmentAnchor", (int)text.alignment + "," + (int)text.anchor);
            text.lineSpacing = 1.5f;
            text.tabSize = 8;
            text.fontSize = 24;
            text.fontStyle = FontStyle.BoldAndItalic;
            text.richText = false;
            r.Add("values", text.lineSpacing + "," + text.tabSize + "," + text.fontSize + "," + text.fontStyle + "," + text.richText);
            text.color = new Color(1.5f, -0.2f, 0.5f, 1);
            r.Add("color", text.color);
            return r.ToString();
        }

        // The material read twice, and the material set.
        public static Material[] Materials(GUIText text, Material material)
        {
            Material first = text.material;
            Material second = text.material;
            text.material = material;
            return new Material[] { first, second, text.material };
        }

        public static string MadeFont()
        {
            Results r = new Results();
            Font font = new Font("Made");
            r.Add("name", font.name);
            r.Add("material", font.material);
            r.Add("hasA", font.HasCharacter('A'));
            r.Add("glyphs", font.characterInfo.Length);
            r.Add("names", font.fontNames.Length);
            font.fontNames = new string[] { "Serif" };
            r.Add("namesAfterSet", font.fontNames.Length);
            font.RequestCharactersInTexture("A", 12, FontStyle.Bold);
            CharacterInfo info = new CharacterInfo();
            info.index = 77;
            r.Add("found", font.GetCharacterInfo('A', out info) + "," + info.index);
            return r.ToString();
        }

        public static Font NewFont()
        {
            return new Font();
        }

        // Set, then read back: index, advance and the flag of each entry.
        public static string GlyphTable(Font font)
        {
            CharacterInfo first = new CharacterInfo();
            first.index = 65;
            first.width = 7;
            first.uv = new Rect(0, 0, 0.5f, 0.5f);
            first.vert = new Rect(0, 0, 6, -9);
            CharacterInfo second = new CharacterInfo();
            second.index = -1;
            second.width = 3;
            second.flipped = true;
            font.characterInfo = new CharacterInfo[] { first, second };
            Results r = new Results();
            foreach (CharacterInfo read in font.characterInfo)
                r.Add("glyph", read.index + "," + read.width + "," + read.flipped + "," + Results.Show(read.vert));
            font.characterInfo = null;
            r.Add("afterNull", font.characterInfo.Length);
            return r.ToString();
        }

        // Asked before and after the character is requested at size 20.
        public static string DynamicGlyph(Font font)
        {
            Results r = new Results();
            CharacterInfo info = new CharacterInfo();
            info.index = 77;
            info.width = -1;
            bool before = font.GetCharacterInfo('Q', out info, 20, FontStyle.Normal);
            r.Add("before", before + "," + info.index + "," + info.width);
            font.RequestCharactersInTexture("Q", 20);
            bool after = font.GetCharacterInfo('Q', out info, 20, FontStyle.Normal);
            r.Add("after", after + "," + info.index + "," + info.size + "," + (info.width > 0) + "," + (info.vert.width > 0));
            r.Add("hasQ", font.HasCharacter('Q'));
            r.Add("names", string.Join("|", font.fontNames));
            return r.ToString();
        }

        public static void SetFontMaterial(Font font, Material material)
        {
            font.material = material;
        }
    }
}
