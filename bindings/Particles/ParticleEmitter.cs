// The script class of legacy particle emitters; its members come with the legacy particle bindings.
namespace KorvaEngine
{
    public class ParticleEmitter : Component
    {
    }
}
