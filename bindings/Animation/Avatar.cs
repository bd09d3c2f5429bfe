// Avatar: the asset that tells an Animator how a character's hierarchy is built.
namespace KorvaEngine
{
    public sealed class Avatar : Object
    {
        private Avatar()
        {
        }
    }
}
