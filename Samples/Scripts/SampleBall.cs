// The ball dropped onto the plane: each time it lands on something it plays its bounce sound
// through its audio source, and counts the landings and the sounds for the reporter.
using KorvaEngine;

public class SampleBall : MonoBehaviour
{
    public AudioClip bounce;
    public int landings;
    public int sounds;

    void Start()
    {
        GetComponent<AudioSource>().clip = bounce;
    }

    void OnCollisionEnter(Collision collision)
    {
        ++landings;
        AudioSource source = GetComponent<AudioSource>();
        source.Play();
        if (source.isPlaying)
            ++sounds;
        if (landings == 1)
            Debug.Log("SampleBall lands on " + collision.gameObject.name + " and plays " + (source.clip != null ? source.clip.name : "nothing"));
    }
}
