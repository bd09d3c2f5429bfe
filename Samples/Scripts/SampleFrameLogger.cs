// On an object of both levels: logs one line per frame with the frame's time values, a random
// number and the mover's position, so that a recorded run and its replay compare line by line.
using KorvaEngine;
using System.Globalization;

public class SampleFrameLogger : MonoBehaviour
{
    void Update()
    {
        GameObject mover = GameObject.Find("Mover");
        string position = mover != null ? Exact(mover.transform.position.x) : "none";
        Debug.Log("SampleFrame " + Time.frameCount + " time=" + Exact(Time.time) + " delta=" + Exact(Time.deltaTime)
            + " smooth=" + Exact(Time.smoothDeltaTime) + " realtime=" + Exact(Time.realtimeSinceStartup)
            + " random=" + Exact(Random.value) + " mover=" + position);
    }

    // Every bit of the value, so that runs that differ anywhere differ in the line.
    static string Exact(float value)
    {
        return value.ToString("R", CultureInfo.InvariantCulture);
    }
}
