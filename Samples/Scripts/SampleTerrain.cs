// The terrain patch beside the plane: a small heightmap of two soft hills made when the level
// wakes, drawn by a Terrain component with the meadow material as its template.
using KorvaEngine;

public class SampleTerrain : MonoBehaviour
{
    public const int kResolution = 33;
    public static readonly Vector3 kSize = new Vector3(3.2f, 1.0f, 4.0f);
    public Material meadow;

    void Awake()
    {
        TerrainData data = new TerrainData();
        data.heightmapResolution = kResolution;
        data.size = kSize;
        float[,] heights = new float[kResolution, kResolution];
        for (int z = 0; z < kResolution; ++z)
        {
            for (int x = 0; x < kResolution; ++x)
            {
                float u = x / (float)(kResolution - 1), v = z / (float)(kResolution - 1);
                heights[z, x] = 0.1f + 0.5f * Mathf.Sin(u * Mathf.PI) * Mathf.Sin(v * 2.0f * Mathf.PI) * Mathf.Sin(v * 2.0f * Mathf.PI);
            }
        }
        data.SetHeights(0, 0, heights);
        Terrain terrain = gameObject.AddComponent<Terrain>();
        terrain.terrainData = data;
        terrain.materialTemplate = meadow;
    }
}
