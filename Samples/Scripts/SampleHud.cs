// The on-screen display: a label with the frame count and a button that drops the ball again.
using KorvaEngine;

public class SampleHud : MonoBehaviour
{
    public int repaints;
    public int presses;
    public string label = "";

    void OnGUI()
    {
        label = "Frame " + Time.frameCount;
        GUI.Label(new Rect(8, 4, 200, 24), label);
        if (GUI.Button(new Rect(8, 30, 96, 26), "Drop ball"))
        {
            ++presses;
            GameObject ball = GameObject.Find("Ball");
            if (ball != null)
                ball.transform.position = new Vector3(0.1f, 1.6f, -1.1f);
        }
        if (Event.current.type == EventType.Repaint)
            ++repaints;
    }
}
