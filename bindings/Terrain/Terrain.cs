// The terrain component: a script behaviour whose native side is made on first use and kept as
// a handle that every member passes back. It forwards its enabling, its destruction and the
// terrain data's change notices to the engine.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    [Flags]
    public enum TerrainChangedFlags
    {
        Heightmap = 1,
        TreeInstances = 2,
        DelayedHeightmapUpdate = 4,
        FlushEverythingImmediately = 8,
        RemoveDirtyDetailsImmediately = 16,
        WillBeDestroyed = 256
    }

    public sealed class Terrain : MonoBehaviour
    {
        private IntPtr m_TerrainInstance;

        // Made on the main thread when first needed, never in a constructor: scene loading runs
        // constructors on the loading thread.
        private IntPtr InstanceObject
        {
            get
            {
                if (m_TerrainInstance == IntPtr.Zero)
                    m_TerrainInstance = Construct();
                return m_TerrainInstance;
            }
        }

        public TerrainData terrainData { get { return Internal_GetTerrainData(InstanceObject); } set { Internal_SetTerrainData(InstanceObject, value); } }
        public float treeDistance { get { return Internal_GetTreeDistance(InstanceObject); } set { Internal_SetTreeDistance(InstanceObject, value); } }
        public float treeBillboardDistance { get { return Internal_GetTreeBillboardDistance(InstanceObject); } set { Internal_SetTreeBillboardDistance(InstanceObject, value); } }
        public float treeCrossFadeLength { get { return Internal_GetTreeCrossFadeLength(InstanceObject); } set { Internal_SetTreeCrossFadeLength(InstanceObject, value); } }
        public int treeMaximumFullLODCount { get { return Internal_GetTreeMaximumFullLODCount(InstanceObject); } set { Internal_SetTreeMaximumFullLODCount(InstanceObject, value); } }
        public float detailObjectDistance { get { return Internal_GetDetailObjectDistance(InstanceObject); } set { Internal_SetDetailObjectDistance(InstanceObject, value); } }
        public float detailObjectDensity { get { return Internal_GetDetailObjectDensity(InstanceObject); } set { Internal_SetDetailObjectDensity(InstanceObject, value); } }
        public float heightmapPixelError { get { return Internal_GetHeightmapPixelError(InstanceObject); } set { Internal_SetHeightmapPixelError(InstanceObject, value); } }
        public int heightmapMaximumLOD { get { return Internal_GetHeightmapMaximumLOD(InstanceObject); } set { Internal_SetHeightmapMaximumLOD(InstanceObject, value); } }
        public float basemapDistance { get { return Internal_GetBasemapDistance(InstanceObject); } set { Internal_SetBasemapDistance(InstanceObject, value); } }
        public int lightmapIndex { get { return Internal_GetLightmapIndex(InstanceObject); } set { Internal_SetLightmapIndex(InstanceObject, value); } }
        public int lightmapSize { get { return Internal_GetLightmapSize(InstanceObject); } set { Internal_SetLightmapSize(InstanceObject, value); } }
        public bool castShadows { get { return Internal_GetCastShadows(InstanceObject); } set { Internal_SetCastShadows(InstanceObject, value); } }
        public Material materialTemplate { get { return Internal_GetMaterialTemplate(InstanceObject); } set { Internal_SetMaterialTemplate(InstanceObject, value); } }
        internal bool drawTreesAndFoliage { get { return Internal_GetDrawTreesAndFoliage(InstanceObject); } set { Internal_SetDrawTreesAndFoliage(InstanceObject, value); } }
        public int editorRenderFlags { get { return GetEditorRenderFlags(InstanceObject); } set { SetEditorRenderFlags(InstanceObject, value); } }

        public float SampleHeight(Vector3 worldPosition) { return INTERNAL_CALL_Internal_SampleHeight(InstanceObject, ref worldPosition); }
        public void ApplyDelayedHeightmapModification() { Internal_ApplyDelayedHeightmapModification(InstanceObject); }
        public void AddTreeInstance(TreeInstance instance) { INTERNAL_CALL_Internal_AddTreeInstance(InstanceObject, ref instance); }
        public Vector3 GetPosition() { return Internal_GetPosition(InstanceObject); }
        public void Flush() { Internal_Flush(InstanceObject); }
        internal int RemoveTrees(Vector2 position, float radius, int prototypeIndex) { return INTERNAL_CALL_Internal_RemoveTrees(InstanceObject, ref position, radius, prototypeIndex); }

        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            Internal_SetNeighbors(InstanceObject,
                left != null ? left.InstanceObject : IntPtr.Zero,
                top != null ? top.InstanceObject : IntPtr.Zero,
                right != null ? right.InstanceObject : IntPtr.Zero,
                bottom != null ? bottom.InstanceObject : IntPtr.Zero);
        }

        public static extern Terrain activeTerrain { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Terrain[] activeTerrains { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        private void OnEnable() { Internal_OnEnable(InstanceObject); }
        private void OnDisable() { Internal_OnDisable(InstanceObject); }

        private void OnDestroy()
        {
            Cleanup(m_TerrainInstance);
            m_TerrainInstance = IntPtr.Zero;
        }

        // Sent by the terrain data to every terrain using it.
        private void OnTerrainChanged(TerrainChangedFlags flags) { Internal_OnTerrainChanged(InstanceObject, flags); }

        // Additive level loading appends the level's lightmaps after the ones already loaded.
        private void ShiftLightmapIndex(int offset)
        {
            int index = lightmapIndex;
            if (index < 0 || index >= 254)
                return;
            int shifted = index + offset;
            lightmapIndex = shifted < 254 ? shifted : -1;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Cleanup(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int GetEditorRenderFlags(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetEditorRenderFlags(IntPtr terrainInstance, int flags);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern TerrainData Internal_GetTerrainData(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetTerrainData(IntPtr terrainInstance, TerrainData value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float Internal_GetTreeDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetTreeDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float Internal_GetTreeBillboardDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetTreeBillboardDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float Internal_GetTreeCrossFadeLength(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetTreeCrossFadeLength(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int Internal_GetTreeMaximumFullLODCount(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetTreeMaximumFullLODCount(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float Internal_GetDetailObjectDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetDetailObjectDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float Internal_GetDetailObjectDensity(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetDetailObjectDensity(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float Internal_GetHeightmapPixelError(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetHeightmapPixelError(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int Internal_GetHeightmapMaximumLOD(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetHeightmapMaximumLOD(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float Internal_GetBasemapDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetBasemapDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int Internal_GetLightmapIndex(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetLightmapIndex(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int Internal_GetLightmapSize(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetLightmapSize(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern bool Internal_GetCastShadows(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetCastShadows(IntPtr terrainInstance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern Material Internal_GetMaterialTemplate(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetMaterialTemplate(IntPtr terrainInstance, Material value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern bool Internal_GetDrawTreesAndFoliage(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetDrawTreesAndFoliage(IntPtr terrainInstance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float INTERNAL_CALL_Internal_SampleHeight(IntPtr terrainInstance, ref Vector3 worldPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_ApplyDelayedHeightmapModification(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void INTERNAL_CALL_Internal_AddTreeInstance(IntPtr terrainInstance, ref TreeInstance instance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_SetNeighbors(IntPtr terrainInstance, IntPtr left, IntPtr top, IntPtr right, IntPtr bottom);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern Vector3 Internal_GetPosition(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_Flush(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int INTERNAL_CALL_Internal_RemoveTrees(IntPtr terrainInstance, ref Vector2 position, float radius, int prototypeIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_OnTerrainChanged(IntPtr terrainInstance, TerrainChangedFlags flags);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern IntPtr Construct();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_OnEnable(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_OnDisable(IntPtr terrainInstance);
    }
}
