// The first level's script: logs its life cycle, moves its transform half a unit along x each frame
// and, once the playground has played (the reporter's frame has passed), loads the second level.
using KorvaEngine;

public class SampleMover : MonoBehaviour
{
    const int kFramesBeforeNextLevel = SampleReporter.kReportFrame + 1;
    int m_Frames;

    void Awake()
    {
        Debug.Log("SampleMover Awake");
    }

    void Start()
    {
        Debug.Log("SampleMover Start at x=" + transform.position.x.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture));
    }

    void Update()
    {
        ++m_Frames;
        Vector3 position = transform.position;
        position.x += 0.5f;
        transform.position = position;
        Debug.Log("SampleMover Update " + m_Frames + " moved to x=" + transform.position.x.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture));
        if (m_Frames == kFramesBeforeNextLevel)
        {
            Debug.Log("SampleMover loads level 1");
            Application.LoadLevel(1);
        }
    }
}
