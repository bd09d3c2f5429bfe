// A chain of script components, each referencing the next one (waypoints, linked lists): the
// head counts the links it reaches and how many of them had their reference set in Awake.
using KorvaEngine;

public class Link : MonoBehaviour
{
    public static int s_AwokeWithNext;
    public Link next;

    void Awake()
    {
        if (next != null)
            ++s_AwokeWithNext;
    }
}

public class ChainHead : MonoBehaviour
{
    public Link first;

    void Start()
    {
        int links = 0;
        for (Link link = first; link != null; link = link.next)
            ++links;
        Debug.Log("ChainHead reaches " + links + " links, " + Link.s_AwokeWithNext + " had their next link in Awake");
        Application.Quit();
    }
}
