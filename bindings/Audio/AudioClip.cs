// The script class of audio clips; its members come with the audio bindings.
namespace KorvaEngine
{
    public class AudioClip : Object
    {
    }
}
