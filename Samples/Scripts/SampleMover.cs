// The first level's script: logs its life cycle, moves its transform one unit along x each frame
// and, after a few frames, loads the second level.
using KorvaEngine;

public class SampleMover : MonoBehaviour
{
    const int kFramesBeforeNextLevel = 3;
    int m_Frames;

    void Awake()
    {
        Debug.Log("SampleMover Awake");
    }

    void Start()
    {
        // Whole units: the log shows the steps without float formatting.
        Debug.Log("SampleMover Start at x=" + (int)transform.position.x);
    }

    void Update()
    {
        ++m_Frames;
        Vector3 position = transform.position;
        position.x += 1;
        transform.position = position;
        Debug.Log("SampleMover Update " + m_Frames + " moved to x=" + (int)transform.position.x);
        if (m_Frames == kFramesBeforeNextLevel)
        {
            Debug.Log("SampleMover loads level 1");
            Application.LoadLevel(1);
        }
    }
}
