// The script class of particle systems; its members come with the particle system bindings.
namespace KorvaEngine
{
    public class ParticleSystem : Component
    {
    }
}
