// The second level's script: logs its life cycle and the level it runs in, reads the game's
// listed resource, then quits after a few frames and logs the quit message it receives.
using KorvaEngine;

public class SampleFinisher : MonoBehaviour
{
    const int kFramesBeforeQuit = 3;
    int m_Frames;

    void Awake()
    {
        Debug.Log("SampleFinisher Awake in level " + Application.loadedLevel);
    }

    void Start()
    {
        Debug.Log("SampleFinisher Start");
        TextAsset greeting = Resources.Load<TextAsset>("sample/greeting");
        Debug.Log("SampleFinisher reads " + (greeting != null ? greeting.text : "nothing") + " among " + Resources.LoadAll("sample").Length);
    }

    void Update()
    {
        ++m_Frames;
        Debug.Log("SampleFinisher Update " + m_Frames);
        if (m_Frames == kFramesBeforeQuit)
        {
            Debug.Log("SampleFinisher quits");
            Application.Quit();
        }
    }

    void OnApplicationQuit()
    {
        Debug.Log("SampleFinisher OnApplicationQuit");
    }
}
