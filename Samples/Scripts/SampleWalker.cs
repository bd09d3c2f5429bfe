// The agent: walks across the navigation mesh from the back right of the plane to behind the gap between the cube and the sphere.
using KorvaEngine;

public class SampleWalker : MonoBehaviour
{
    public static readonly Vector3 kGoal = new Vector3(0.2f, 0.0f, 2.9f);

    void Start()
    {
        NavMeshAgent agent = GetComponent<NavMeshAgent>();
        agent.speed = 1.5f;
        agent.radius = 0.2f;
        agent.height = 0.6f;
        // The capsule's middle is its origin: it stands half its height above the mesh.
        agent.baseOffset = 0.3f;
        Debug.Log("SampleWalker heads for x=" + kGoal.x.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture) + ": " + agent.SetDestination(kGoal));
    }
}
