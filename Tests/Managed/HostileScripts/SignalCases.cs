// Games that never quit by themselves: one plays on, one hangs in a frame; the player is stopped
// with signals.
using KorvaEngine;

public class PlaysOn : MonoBehaviour
{
    int m_Frames;

    void Update()
    {
        if (++m_Frames == 2)
            Debug.Log("PlaysOn is playing");
    }

    void OnApplicationQuit()
    {
        Debug.Log("PlaysOn OnApplicationQuit");
    }
}

public class HangsInAFrame : MonoBehaviour
{
    int m_Frames;

    void Update()
    {
        if (++m_Frames < 2)
            return;
        Debug.Log("HangsInAFrame hangs");
        for (;;)
        {
        }
    }
}
