// The fountain's spray, tuned as a game maker would in the particle system's inspector: quick
// small drops thrown up a metre that fall back under gravity, fifty a second.
using KorvaEngine;

public class SampleFountain : MonoBehaviour
{
    void Awake()
    {
        ParticleSystem spray = GetComponent<ParticleSystem>();
        spray.startSpeed = 4.5f;
        spray.startLifetime = 1.0f;
        spray.startSize = 0.15f;
        spray.gravityModifier = 1.0f;
        spray.emissionRate = 50.0f;
        spray.maxParticles = 200;
        spray.startColor = new Color(0.55f, 0.85f, 1.0f, 1.0f);
    }
}
