// Script code that exercises KorvaEngine.Renderer and SkinnedMeshRenderer: material copies and
// assignment, lightmap indices, sorting, static batching, flags, bounds and matrices, property
// blocks and immediate draws; bones, mesh, bounds, baking and blend-shape weights.
using System;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace RenderingBindingScripts
{
    public static class RendererCases
    {
        public static Renderer NewRenderer(string name)
        {
            GameObject gameObject = new GameObject(name, typeof(MeshFilter));
            return (Renderer)gameObject.AddComponent("MeshRenderer");
        }

        public static string MaterialCopies(Material assigned)
        {
            Renderer renderer = NewRenderer("Copies");
            renderer.sharedMaterials = new Material[0];
            Results r = new Results();
            r.Add("sharedOfNone", renderer.sharedMaterial);
            r.Add("slotsAfterShared", renderer.sharedMaterials.Length);
            Material first = renderer.material;
            r.Add("copy", first);
            r.Add("slots", renderer.sharedMaterials.Length);
            r.Add("sharedIsCopy", ReferenceEquals(renderer.sharedMaterial, first));
            r.Add("again", ReferenceEquals(renderer.material, first));
            renderer.sharedMaterial = assigned;
            Material second = renderer.material;
            r.Add("afterShared", second);
            r.Add("newCopy", !ReferenceEquals(second, first) && second != assigned);
            Material[] all = renderer.materials;
            r.Add("materials", all);
            r.Add("materialsKeepCopy", ReferenceEquals(all[0], second));
            r.Raises("materialsNull", () => renderer.materials = null);
            r.Raises("sharedMaterialsNull", () => renderer.sharedMaterials = null);
            r.Add("slotsAfterNull", renderer.sharedMaterials.Length);
            renderer.materials = new Material[] { assigned, null, assigned };
            r.Add("assigned", renderer.sharedMaterials);
            renderer.materials = new Material[0];
            r.Add("emptied", renderer.sharedMaterials.Length);
            Object.DestroyImmediate(renderer.gameObject);
            return r.ToString();
        }

        // A destroyed material in an array leaves its slot empty; as the first material its ID is kept.
        public static void AssignDestroyedMaterials(Renderer renderer, Material doomed)
        {
            Object.DestroyImmediate(doomed);
            renderer.materials = new Material[] { doomed, doomed };
        }

        public static void AssignDestroyedMaterial(Renderer renderer, Material doomed)
        {
            renderer.material = doomed;
        }

        public static string LightmapsAndSorting()
        {
            Renderer renderer = NewRenderer("Lightmapped");
            Results r = new Results();
            int[] indices = new int[] { -1, 255, 3, 256, -2 };
            foreach (int index in indices)
            {
                renderer.lightmapIndex = 7;
                renderer.lightmapIndex = index;
                r.Add("lightmap" + index, renderer.lightmapIndex);
            }
            renderer.lightmapTilingOffset = new Vector4(0.5f, 0.25f, 0.125f, 1);
            r.Add("tilingOffset", renderer.lightmapTilingOffset);
            renderer.sortingOrder = 40000;
            r.Add("order", renderer.sortingOrder);
            renderer.sortingOrder = -7;
            r.Add("negativeOrder", renderer.sortingOrder);
            renderer.sortingLayerName = "NoSuchLayer";
            r.Add("layerName", "'" + renderer.sortingLayerName + "'");
            r.Add("layerID", renderer.sortingLayerID);
            renderer.sortingLayerID = 12345;
            r.Add("unknownID", renderer.sortingLayerID);
            renderer.sortingLayerName = null;
            r.Add("nullName", "'" + renderer.sortingLayerName + "'");
            Object.DestroyImmediate(renderer.gameObject);
            return r.ToString();
        }

        public static string FlagsAndPlacement()
        {
            Renderer renderer = NewRenderer("Flags");
            GameObject anchor = new GameObject("Anchor");
            renderer.transform.position = new Vector3(1, 2, 3);
            renderer.GetComponent<MeshFilter>().sharedMesh = MeshCases.Quad("Placed");
            Results r = new Results();
            renderer.enabled = false;
            r.Add("enabled", renderer.enabled);
            renderer.castShadows = false;
            renderer.receiveShadows = false;
            r.Add("shadows", renderer.castShadows + "," + renderer.receiveShadows);
            renderer.useLightProbes = true;
            renderer.lightProbeAnchor = anchor.transform;
            r.Add("probes", renderer.useLightProbes + "," + renderer.lightProbeAnchor.name);
            r.Add("localToWorld", renderer.localToWorldMatrix.m03 + "," + renderer.localToWorldMatrix.m13 + "," + renderer.localToWorldMatrix.m23);
            r.Add("worldToLocal", renderer.worldToLocalMatrix.m03);
            renderer.enabled = true;
            r.Add("bounds", renderer.bounds);
            r.Add("visible", renderer.isVisible);
            r.Add("staticBatch", renderer.isPartOfStaticBatch + "," + StaticBatchIndex(renderer));
            Object.DestroyImmediate(anchor);
            r.Add("anchorGone", renderer.lightProbeAnchor);
            Object.DestroyImmediate(renderer.gameObject);
            return r.ToString();
        }

        static int StaticBatchIndex(Renderer renderer)
        {
            return (int)typeof(Renderer).GetProperty("staticBatchIndex", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).GetValue(renderer, null);
        }

        // The members the engine assembly keeps to itself, called as static batching calls them.
        public static string SubsetIndices(Renderer renderer, Transform root)
        {
            Type type = typeof(Renderer);
            System.Reflection.BindingFlags hidden = System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance;
            System.Reflection.MethodInfo setSubset = type.GetMethod("SetSubsetIndex", hidden);
            System.Reflection.PropertyInfo rootProperty = type.GetProperty("staticBatchRootTransform", hidden);
            Results r = new Results();
            setSubset.Invoke(renderer, new object[] { 2, 5 });
            r.Add("slots", renderer.sharedMaterials.Length);
            rootProperty.SetValue(renderer, root, null);
            r.Add("root", rootProperty.GetValue(renderer, null));
            r.Add("matrix", renderer.localToWorldMatrix.m03);
            r.Raises("negative", () =>
            {
                try { setSubset.Invoke(renderer, new object[] { -1, 0 }); }
                catch (System.Reflection.TargetInvocationException e) { throw e.InnerException; }
            });
            r.Add("slotsAfterNegative", renderer.sharedMaterials.Length);
            return r.ToString();
        }

        // The renderer keeps a copy of the block it is given; copying out replaces what the
        // destination held.
        public static string PropertyBlocks(Renderer renderer)
        {
            Results r = new Results();
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_Speed", 2);
            renderer.SetPropertyBlock(block);
            block.AddFloat("_Extra", 5);
            MaterialPropertyBlock dest = new MaterialPropertyBlock();
            dest.AddFloat("_Stale", 9);
            renderer.GetPropertyBlock(dest);
            r.Add("copied", dest.GetFloat("_Speed"));
            r.Add("laterAddition", dest.GetFloat("_Extra"));
            r.Add("destHeld", dest.GetFloat("_Stale"));
            return r.ToString();
        }

        public static string ClearedPropertyBlock(Renderer renderer)
        {
            Results r = new Results();
            renderer.SetPropertyBlock(null);
            MaterialPropertyBlock dest = new MaterialPropertyBlock();
            dest.AddFloat("_Speed", 3);
            renderer.GetPropertyBlock(dest);
            r.Add("afterClear", dest.GetFloat("_Speed"));
            r.Raises("nullDest", () => renderer.GetPropertyBlock(null));
            return r.ToString();
        }

        // A destroyed renderer: the destination and the pass are looked at before the renderer.
        public static string DestroyedRenderer()
        {
            Renderer renderer = NewRenderer("Destroyed");
            Object.DestroyImmediate(renderer.gameObject);
            Results r = new Results();
            r.Raises("getNull", () => renderer.GetPropertyBlock(null));
            r.Raises("get", () => renderer.GetPropertyBlock(new MaterialPropertyBlock()));
            r.Raises("set", () => renderer.SetPropertyBlock(null));
            r.Raises("render", () => renderer.Render(0));
            return r.ToString();
        }

        public static bool SetPass(Material material)
        {
            return material.SetPass(0);
        }

        public static string Render(Renderer renderer, int material)
        {
            return Results.Caught(() => renderer.Render(material));
        }

        public static string Skinned(Mesh mesh)
        {
            GameObject gameObject = new GameObject("Skinned", typeof(SkinnedMeshRenderer));
            SkinnedMeshRenderer renderer = gameObject.GetComponent<SkinnedMeshRenderer>();
            GameObject bone0 = new GameObject("Bone0");
            GameObject bone1 = new GameObject("Bone1");
            Results r = new Results();
            renderer.bones = new Transform[] { bone0.transform, null, bone1.transform };
            r.Add("bones", renderer.bones);
            renderer.rootBone = bone1.transform;
            r.Add("root", renderer.rootBone);
            renderer.quality = (SkinQuality)3;
            r.Add("quality", (int)renderer.quality);
            renderer.sharedMesh = mesh;
            r.Add("mesh", renderer.sharedMesh);
            renderer.updateWhenOffscreen = true;
            r.Add("offscreen", renderer.updateWhenOffscreen);
            renderer.updateWhenOffscreen = false;
            renderer.localBounds = new Bounds(new Vector3(1, 1, 1), new Vector3(4, 4, 4));
            r.Add("localBounds", renderer.localBounds);
            r.Add("weight0", renderer.GetBlendShapeWeight(0));
            renderer.SetBlendShapeWeight(1, 50);
            r.Add("weights", renderer.GetBlendShapeWeight(0) + "," + renderer.GetBlendShapeWeight(1));
            renderer.SetBlendShapeWeight(-1, 10);
            renderer.SetBlendShapeWeight(2, 10);
            r.Add("pastEnd", renderer.GetBlendShapeWeight(2) + "," + renderer.GetBlendShapeWeight(-1));
            r.Raises("bakeNull", () => renderer.BakeMesh(null));
            Mesh baked = new Mesh();
            renderer.BakeMesh(baked);
            r.Add("baked", baked.vertexCount);
            Object.DestroyImmediate(bone0);
            r.Add("bonesAfter", renderer.bones);
            Object.DestroyImmediate(baked);
            Object.DestroyImmediate(bone1);
            Object.DestroyImmediate(gameObject);
            return r.ToString();
        }
    }
}
