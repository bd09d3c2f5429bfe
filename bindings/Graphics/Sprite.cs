// Sprite: a rectangle of a texture drawn as a 2D object, with its pivot, its scale in pixels a
// unit and its mesh (the rectangle's quad or a tight outline of its opaque pixels); and the
// packing facts the atlas packer stored in it.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public enum SpriteMeshType
    {
        FullRect = 0,
        Tight = 1
    }

    public enum SpritePackingMode
    {
        Tight = 0,
        Rectangle = 1
    }

    public enum SpritePackingRotation
    {
        None = 0,
        FlipHorizontal = 1,
        FlipVertical = 2,
        Rotate180 = 3,
        Rotate90 = 4,
        Any = 15
    }

    public sealed class Sprite : Object
    {
        // rect in the texture's pixels; pivot in fractions of it, (0, 0) its bottom left. Null
        // for a missing texture, a rect outside it or a scale that is not positive.
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude, SpriteMeshType meshType)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsToUnits, extrude, meshType);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsToUnits, extrude, SpriteMeshType.Tight);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsToUnits, 0, SpriteMeshType.Tight);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, 100.0f, 0, SpriteMeshType.Tight);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot, float pixelsToUnits, uint extrude, SpriteMeshType meshType);

        // In units, around the pivot.
        public extern Bounds bounds
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Rect rect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The texture drawn from: an atlas page once packed.
        public extern Texture2D texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Raises for a tightly packed sprite, which has no rectangle in its atlas.
        public extern Rect textureRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public Vector2 textureRectOffset
        {
            get
            {
                Vector2 offset;
                Internal_GetTextureRectOffset(out offset);
                return offset;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetTextureRectOffset(out Vector2 output);

        public extern bool packed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Both raise for a sprite that is not packed.
        public extern SpritePackingMode packingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern SpritePackingRotation packingRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
