// Script code of the sprite binding tests: sprites made from textures, their geometry and
// packing facts, and a sprite renderer's sprite and tint.
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace TextureBindingScripts
{
    public static class SpriteCases
    {
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, int meshType)
        {
            return Sprite.Create(texture, rect, pivot, pixelsToUnits, 0, (SpriteMeshType)meshType);
        }

        public static string Geometry(Texture2D texture)
        {
            Results r = new Results();
            Sprite corner = Sprite.Create(texture, new Rect(0, 0, 100, 50), Vector2.zero, 100, 0, SpriteMeshType.FullRect);
            r.Add("bounds", corner.bounds);
            r.Add("rect", corner.rect);
            r.Add("texture", ReferenceEquals(corner.texture, texture));
            Sprite centred = Sprite.Create(texture, new Rect(20, 10, 64, 32), new Vector2(0.5f, 0.5f), 32);
            r.Add("centred", centred.bounds);
            Object.DestroyImmediate(corner);
            Object.DestroyImmediate(centred);
            return r.ToString();
        }

        public static string Packing(Sprite sprite)
        {
            Results r = new Results();
            r.Add("packed", sprite.packed);
            r.Value("mode", () => sprite.packingMode);
            r.Value("rotation", () => sprite.packingRotation);
            r.Value("textureRect", () => sprite.textureRect);
            r.Value("offset", () => sprite.textureRectOffset);
            return r.ToString();
        }

        public static string Refusals(Texture2D texture)
        {
            Results r = new Results();
            Rect rect = new Rect(0, 0, 32, 32);
            Vector2 pivot = new Vector2(0.5f, 0.5f);
            r.Add("noTexture", Sprite.Create(null, rect, pivot, 100));
            r.Add("outside", Sprite.Create(texture, new Rect(40, 0, 32, 32), pivot, 100));
            r.Add("zeroScale", Sprite.Create(texture, rect, pivot, 0));
            Texture2D gone = new Texture2D(64, 64);
            Object.DestroyImmediate(gone);
            r.Add("destroyedTexture", Sprite.Create(gone, rect, pivot, 100));
            return r.ToString();
        }

        public static SpriteRenderer NewRenderer()
        {
            GameObject holder = new GameObject("Sprite holder");
            return (SpriteRenderer)holder.AddComponent(typeof(SpriteRenderer));
        }

        public static string Renderer(SpriteRenderer renderer, Sprite sprite)
        {
            Results r = new Results();
            r.Add("initial", renderer.sprite);
            r.Add("initialColor", renderer.color);
            renderer.sprite = sprite;
            r.Add("set", ReferenceEquals(renderer.sprite, sprite));
            renderer.color = new Color(1, 0, 0, 0.5f);
            r.Add("color", renderer.color);
            renderer.sprite = null;
            r.Add("cleared", renderer.sprite);
            return r.ToString();
        }

        public static void SetSprite(SpriteRenderer renderer, Sprite sprite)
        {
            renderer.sprite = sprite;
        }

        public static void Tint(SpriteRenderer renderer, Color color)
        {
            renderer.color = color;
        }

        // A destroyed sprite is stored as it is; reading it back gives null.
        public static string DestroyedSprite(SpriteRenderer renderer, Sprite sprite)
        {
            Object.DestroyImmediate(sprite);
            renderer.sprite = sprite;
            return Results.Show(renderer.sprite);
        }
    }
}
