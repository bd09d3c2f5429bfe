// Space: the frame a transform's Translate and Rotate work in.
namespace KorvaEngine
{
    public enum Space
    {
        World = 0,
        Self = 1
    }
}
