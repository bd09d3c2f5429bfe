// The script class of audio sources; its members come with the audio bindings.
namespace KorvaEngine
{
    public class AudioSource : Behaviour
    {
    }
}
