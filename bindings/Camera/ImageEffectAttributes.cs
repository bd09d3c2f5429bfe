// Attributes of an OnRenderImage method that place it in the camera's image-effect chain.
using System;

namespace KorvaEngine
{
    // The effect runs after the opaque geometry, before the transparent.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute
    {
    }

    // The effect turns HDR input into LDR output.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute
    {
    }
}
