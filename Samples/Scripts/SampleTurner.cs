// The first level's cube: turns a fixed step about the vertical each frame (by frames, not time,
// so every run shows the same picture) and, when the command line names a file after
// "-screenshot", asks for a screenshot of the lit scene at a set frame.
using KorvaEngine;

public class SampleTurner : MonoBehaviour
{
    const float kDegreesPerFrame = 15.0f;
    const int kScreenshotFrame = 2;
    int m_Frames;
    string m_ScreenshotPath;

    void Start()
    {
        string[] arguments = System.Environment.GetCommandLineArgs();
        for (int i = 0; i + 1 < arguments.Length; ++i)
        {
            if (arguments[i] == "-screenshot")
                m_ScreenshotPath = arguments[i + 1];
        }
        Debug.Log("SampleTurner Start" + (m_ScreenshotPath != null ? ", a screenshot at frame " + kScreenshotFrame : ""));
    }

    void Update()
    {
        ++m_Frames;
        transform.rotation = Quaternion.AngleAxis(kDegreesPerFrame, Vector3.up) * transform.rotation;
        if (m_Frames == kScreenshotFrame && m_ScreenshotPath != null)
        {
            Debug.Log("SampleTurner asks for a screenshot in " + m_ScreenshotPath);
            Application.CaptureScreenshot(m_ScreenshotPath, 0);
        }
    }
}
