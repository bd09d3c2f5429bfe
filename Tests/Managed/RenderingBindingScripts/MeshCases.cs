// Script code that exercises KorvaEngine.Mesh, MeshFilter and CombineInstance: channels at the
// vertex limit, the access gate, indices, submeshes and strips, blend-shape lookups, skinning
// data, the filter's own copy and combining.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using KorvaEngine;
using Object = KorvaEngine.Object;

namespace RenderingBindingScripts
{
    public static class MeshCases
    {
        // A quad of two triangles over four vertices.
        public static Mesh Quad(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0), new Vector3(1, 0, 0) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        public static string EveryChannelRoundTrips(int count)
        {
            Vector3[] vertices = new Vector3[count];
            Vector3[] normals = new Vector3[count];
            Vector4[] tangents = new Vector4[count];
            Vector2[] uv = new Vector2[count];
            Vector2[] uv2 = new Vector2[count];
            Color[] colors = new Color[count];
            Color32[] colors32 = new Color32[count];
            for (int i = 0; i < count; ++i)
            {
                vertices[i] = new Vector3(i, -0.5f * i, i % 7);
                normals[i] = new Vector3(0, i % 2, 1 - i % 2);
                tangents[i] = new Vector4(1, 0, 0, (i % 2) * 2 - 1);
                uv[i] = new Vector2(i / 65536.0f, 1 - i / 65536.0f);
                uv2[i] = new Vector2(i % 13, i % 17);
                // Multiples of 1/255, which the byte form keeps exactly.
                colors[i] = new Color((i % 256) / 255.0f, (i * 3 % 256) / 255.0f, (i * 7 % 256) / 255.0f, (i * 11 % 256) / 255.0f);
                colors32[i] = new Color32((byte)(i * 5), (byte)(i >> 8), (byte)(i * 13), (byte)(255 - i));
            }
            Mesh mesh = new Mesh();
            mesh.vertices = vertices;
            mesh.normals = normals;
            mesh.tangents = tangents;
            mesh.uv = uv;
            mesh.uv2 = uv2;
            mesh.colors = colors;
            Results r = new Results();
            r.Add("vertexCount", mesh.vertexCount);
            r.Add("vertices", Results.Same(vertices, mesh.vertices));
            r.Add("normals", Results.Same(normals, mesh.normals));
            r.Add("tangents", Results.Same(tangents, mesh.tangents));
            r.Add("uv", Results.Same(uv, mesh.uv));
            r.Add("uv2", Results.Same(uv2, mesh.uv2));
            r.Add("colors", Results.Same(colors, mesh.colors));
            Color32[] fromFloats = new Color32[count];
            for (int i = 0; i < count; ++i)
                fromFloats[i] = new Color32((byte)(i % 256), (byte)(i * 3 % 256), (byte)(i * 7 % 256), (byte)(i * 11 % 256));
            r.Add("colors32OfFloats", Results.Same(fromFloats, mesh.colors32));
            mesh.colors32 = colors32;
            r.Add("colors32", Results.Same(colors32, mesh.colors32));
            Color[] fromBytes = new Color[count];
            for (int i = 0; i < count; ++i)
                fromBytes[i] = new Color(colors32[i].r / 255.0f, colors32[i].g / 255.0f, colors32[i].b / 255.0f, colors32[i].a / 255.0f);
            r.Add("colorsOfBytes", Results.Same(fromBytes, mesh.colors));
            // Results are copies: changing one changes nothing until it is assigned back.
            Vector3[] copy = mesh.vertices;
            copy[0] = new Vector3(99, 99, 99);
            r.Add("copy", mesh.vertices[0]);
            Object.DestroyImmediate(mesh);
            return r.ToString();
        }

        // One vertex more than 16-bit indices reach.
        public static string TooManyVertices()
        {
            Mesh mesh = Quad("Limit");
            mesh.vertices = new Vector3[65536];
            Results r = new Results().Add("vertexCount", mesh.vertexCount).Add("first", mesh.vertices[1]);
            Object.DestroyImmediate(mesh);
            return r.ToString();
        }

        public static string MissingChannelsAreEmpty()
        {
            Mesh mesh = Quad("Bare");
            Results r = new Results().Add("normals", mesh.normals.Length).Add("tangents", mesh.tangents.Length).Add("uv", mesh.uv.Length)
                .Add("uv2", mesh.uv2.Length).Add("colors", mesh.colors.Length).Add("colors32", mesh.colors32.Length).Add("boneWeights", mesh.boneWeights.Length);
            // An empty array removes a channel.
            mesh.normals = new Vector3[4];
            r.Add("withNormals", mesh.normals.Length);
            mesh.normals = new Vector3[0];
            r.Add("removed", mesh.normals.Length);
            Object.DestroyImmediate(mesh);
            return r.ToString();
        }

        // UploadMeshData(true) on a readable mesh, then every gated getter and setter once, in the
        // order of the refusals they log.
        public static string Refusals(Mesh mesh)
        {
            mesh.boneWeights = new BoneWeight[] { Weight(0), Weight(1), Weight(0), Weight(1) };
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.identity };
            mesh.MarkDynamic();
            mesh.UploadMeshData(true);
            Results r = new Results();
            r.Add("readable", mesh.isReadable);
            r.Add("vertices", mesh.vertices.Length);
            r.Add("normals", mesh.normals.Length);
            r.Add("tangents", mesh.tangents.Length);
            r.Add("uv", mesh.uv.Length);
            r.Add("uv2", mesh.uv2.Length);
            r.Add("colors", mesh.colors.Length);
            r.Add("colors32", mesh.colors32.Length);
            r.Add("triangles", mesh.triangles.Length);
            r.Add("getTriangles", mesh.GetTriangles(0).Length);
            r.Add("getIndices", mesh.GetIndices(0).Length);
            mesh.vertices = new Vector3[4];
            mesh.normals = new Vector3[4];
            mesh.tangents = new Vector4[4];
            mesh.uv = new Vector2[4];
            mesh.uv2 = new Vector2[4];
            mesh.colors = new Color[4];
            mesh.colors32 = new Color32[4];
            mesh.triangles = new int[] { 0, 1, 2 };
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
            mesh.SetIndices(new int[] { 0, 1 }, MeshTopology.Lines, 0);
            mesh.RecalculateBounds();
            mesh.RecalculateNormals();
            mesh.MarkDynamic();
            mesh.UploadMeshData(false);
            return r.ToString();
        }

        // The members that are not gated, on a mesh that is no longer readable.
        public static string StillWorks(Mesh mesh)
        {
            Results r = new Results();
            r.Add("canAccess", Results.Show(typeof(Mesh).GetProperty("canAccess", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(mesh, null)));
            r.Add("vertexCount", mesh.vertexCount);
            r.Add("subMeshCount", mesh.subMeshCount);
            r.Add("topology", mesh.GetTopology(0));
            mesh.bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 2, 2));
            r.Add("bounds", mesh.bounds);
            r.Add("boneWeights", mesh.boneWeights.Length);
            r.Add("bindposes", mesh.bindposes.Length);
            r.Add("blendShapes", mesh.blendShapeCount);
            r.Add("blendShapeName", mesh.GetBlendShapeName(1));
            r.Add("blendShapeIndex", mesh.GetBlendShapeIndex("Frown"));
            r.Add("strip", mesh.GetTriangleStrip(0));
            mesh.SetTriangleStrip(new int[] { 3, 2, 0, 1 }, 0);
            r.Add("stripSet", mesh.GetTriangleStrip(0));
            mesh.Clear();
            r.Add("cleared", mesh.vertexCount + "," + mesh.blendShapeCount);
            return r.ToString();
        }

        static BoneWeight Weight(int bone)
        {
            BoneWeight weight = new BoneWeight();
            weight.boneIndex0 = bone;
            weight.weight0 = 1;
            return weight;
        }

        public static string Submeshes()
        {
            Mesh mesh = Quad("Parts");
            mesh.subMeshCount = 3;
            mesh.SetTriangles(new int[] { 0, 2, 3 }, 1);
            mesh.SetIndices(new int[] { 0, 1, 1, 2 }, MeshTopology.Lines, 2);
            Results r = new Results();
            r.Add("count", mesh.subMeshCount);
            r.Add("topologies", mesh.GetTopology(0) + "," + mesh.GetTopology(1) + "," + mesh.GetTopology(2));
            r.Add("triangles", mesh.triangles);
            r.Add("lines", mesh.GetIndices(2));
            r.Add("linesAsTriangles", mesh.GetTriangles(2).Length);
            r.Add("topologyMinus1", mesh.GetTopology(-1));
            r.Add("topologyPastEnd", mesh.GetTopology(3));
            r.Add("trianglesPastEnd", mesh.GetTriangles(3).Length);
            mesh.triangles = new int[] { 1, 2, 3 };
            r.Add("afterTriangles", mesh.subMeshCount);
            r.Add("kept", mesh.GetTriangles(0));
            mesh.subMeshCount = -1;
            r.Add("afterNegative", mesh.subMeshCount);
            Object.DestroyImmediate(mesh);
            return r.ToString();
        }

        // A strip of four triangles set, read back as triangles and as a strip of its own.
        public static string Strips()
        {
            Mesh mesh = Quad("Strip");
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(2, 0, 0), new Vector3(2, 1, 0) };
            int[] strip = new int[] { 0, 1, 2, 3, 4, 5 };
            mesh.SetTriangleStrip(strip, 0);
            int[] triangles = mesh.GetTriangles(0);
            Results r = new Results();
            r.Add("triangles", triangles);
            r.Add("topology", mesh.GetTopology(0));
            int[] again = mesh.GetTriangleStrip(0);
            Mesh other = Quad("Other");
            other.vertices = mesh.vertices;
            other.SetTriangleStrip(again, 0);
            r.Add("sameTriangles", SameTriangles(triangles, other.GetTriangles(0)));
            Object.DestroyImmediate(mesh);
            Object.DestroyImmediate(other);
            return r.ToString();
        }

        // The same triangles, each in the same winding, whatever the order and first corner.
        static bool SameTriangles(int[] a, int[] b)
        {
            if (a.Length != b.Length)
                return false;
            System.Collections.Generic.List<string> left = Canonical(a);
            System.Collections.Generic.List<string> right = Canonical(b);
            left.Sort();
            right.Sort();
            return string.Join(" ", left.ToArray()) == string.Join(" ", right.ToArray());
        }

        static System.Collections.Generic.List<string> Canonical(int[] t)
        {
            System.Collections.Generic.List<string> list = new System.Collections.Generic.List<string>();
            for (int i = 0; i + 2 < t.Length; i += 3)
            {
                int k = t[i] <= t[i + 1] && t[i] <= t[i + 2] ? 0 : (t[i + 1] <= t[i + 2] ? 1 : 2);
                list.Add(t[i + k] + "," + t[i + (k + 1) % 3] + "," + t[i + (k + 2) % 3]);
            }
            return list;
        }

        public static string BlendShapes(Mesh mesh)
        {
            Results r = new Results();
            r.Add("count", mesh.blendShapeCount);
            r.Add("name0", mesh.GetBlendShapeName(0));
            r.Add("name1", mesh.GetBlendShapeName(1));
            r.Add("index", mesh.GetBlendShapeIndex("Frown"));
            r.Add("otherCase", mesh.GetBlendShapeIndex("frown"));
            r.Add("missing", mesh.GetBlendShapeIndex("Wink"));
            r.Add("null", mesh.GetBlendShapeIndex(null));
            r.Raises("nameMinus1", () => mesh.GetBlendShapeName(-1));
            r.Raises("namePastEnd", () => mesh.GetBlendShapeName(2));
            return r.ToString();
        }

        public static string Skin()
        {
            Mesh mesh = Quad("Skin");
            BoneWeight[] weights = new BoneWeight[4];
            for (int i = 0; i < 4; ++i)
            {
                weights[i].weight0 = 0.5f;
                weights[i].weight1 = 0.25f;
                weights[i].weight2 = 0.125f;
                weights[i].weight3 = 0.125f;
                weights[i].boneIndex0 = i;
                weights[i].boneIndex1 = 1;
                weights[i].boneIndex2 = 2;
                weights[i].boneIndex3 = 3;
            }
            mesh.boneWeights = weights;
            Matrix4x4[] poses = new Matrix4x4[] { Matrix4x4.identity, Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, Vector3.one) };
            mesh.bindposes = poses;
            Results r = new Results();
            r.Add("sizes", Marshal.SizeOf(typeof(BoneWeight)) + "," + Marshal.SizeOf(typeof(CombineInstance)));
            r.Add("weights", Results.Same(weights, mesh.boneWeights));
            r.Add("poses", Results.Same(poses, mesh.bindposes));
            r.Add("poseTranslation", mesh.bindposes[1].m03 + "," + mesh.bindposes[1].m13 + "," + mesh.bindposes[1].m23);
            mesh.boneWeights = new BoneWeight[3];
            r.Add("wrongLength", mesh.boneWeights.Length);
            mesh.boneWeights = null;
            r.Add("removed", mesh.boneWeights.Length);
            Object.DestroyImmediate(mesh);
            return r.ToString();
        }

        // The four weights and then the four indices, as the engine stored them.
        public static string ReadWeights(Mesh mesh)
        {
            BoneWeight w = mesh.boneWeights[0];
            return w.weight0 + "," + w.weight1 + "," + w.weight2 + "," + w.weight3 + "/" + w.boneIndex0 + "," + w.boneIndex1 + "," + w.boneIndex2 + "," + w.boneIndex3;
        }

        public static string Destroyed()
        {
            Mesh mesh = Quad("Gone");
            Object.DestroyImmediate(mesh);
            Results r = new Results();
            r.Raises("vertices", () => { Vector3[] v = mesh.vertices; });
            r.Raises("vertexCount", () => { int c = mesh.vertexCount; });
            r.Raises("optimize", () => mesh.Optimize());
            r.Raises("negativeSubMeshCount", () => mesh.subMeshCount = -1);
            r.Raises("subMeshCount", () => mesh.subMeshCount = 1);
            r.Raises("strip", () => mesh.SetTriangleStrip(new int[] { 0, 1, 2 }, 0));
            r.Raises("combine", () => mesh.CombineMeshes(null));
            return r.ToString();
        }

        // The filter's own copy: made on the first read, kept, and shared from then on.
        public static string FilterCopies(MeshFilter filter)
        {
            Mesh shared = filter.sharedMesh;
            Mesh first = filter.mesh;
            Mesh second = filter.mesh;
            Results r = new Results();
            r.Add("first", first);
            r.Add("same", ReferenceEquals(first, second));
            r.Add("notShared", first != shared);
            r.Add("sharedNow", ReferenceEquals(filter.sharedMesh, first));
            r.Add("copied", first.vertexCount + "," + first.triangles.Length);
            return r.ToString();
        }

        public static void AssignDestroyed(MeshFilter filter, bool shared)
        {
            Mesh doomed = Quad("Doomed");
            Object.DestroyImmediate(doomed);
            if (shared)
                filter.sharedMesh = doomed;
            else
                filter.mesh = doomed;
        }

        public static string Combine(int foreignInstanceID)
        {
            Mesh a = Quad("A");
            Mesh b = Quad("B");
            Mesh target = new Mesh();
            CombineInstance[] inputs = new CombineInstance[3];
            inputs[0].mesh = a;
            inputs[0].transform = Matrix4x4.identity;
            inputs[1].mesh = b;
            inputs[1].transform = Matrix4x4.TRS(new Vector3(10, 0, 0), Quaternion.identity, Vector3.one);
            inputs[2] = WithInstanceID(inputs[2], foreignInstanceID);
            inputs[2].transform = Matrix4x4.identity;
            Results r = new Results();
            r.Add("foreignMesh", inputs[2].mesh);
            target.CombineMeshes(inputs, true, true);
            r.Add("vertexCount", target.vertexCount);
            r.Add("subMeshCount", target.subMeshCount);
            r.Add("bounds", target.bounds);
            target.CombineMeshes(inputs, false, false);
            r.Add("separate", target.subMeshCount + "," + target.bounds.max.x);
            target.CombineMeshes(null);
            r.Add("ofNull", target.vertexCount + "," + target.triangles.Length);
            r.Add("none", new CombineInstance().mesh);
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(target);
            return r.ToString();
        }

        // An input whose ID a data file or another script put there.
        static CombineInstance WithInstanceID(CombineInstance input, int instanceID)
        {
            object boxed = input;
            typeof(CombineInstance).GetField("m_MeshInstanceID", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, instanceID);
            return (CombineInstance)boxed;
        }
    }
}
