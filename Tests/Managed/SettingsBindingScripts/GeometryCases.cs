// Frustum planes, bounds against planes and the two static-batching steps as scripts call them.
using System;
using System.Reflection;
using KorvaEngine;

namespace SettingsBindingScripts
{
    public static class GeometryCases
    {
        public static Plane[] Planes(Matrix4x4 matrix)
        {
            return GeometryUtility.CalculateFrustumPlanes(matrix);
        }

        public static string ExtractInto(int length, Matrix4x4 matrix)
        {
            Plane[] planes = length < 0 ? null : new Plane[length];
            return Line.Caught(() => Line.CallHidden(typeof(GeometryUtility), "Internal_ExtractPlanes", planes, matrix));
        }

        public static bool Test(Plane[] planes, Vector3 center, Vector3 size)
        {
            return GeometryUtility.TestPlanesAABB(planes, new Bounds(center, size));
        }

        // Bounds of the table against the planes; the count that are visible.
        public static int CountVisible(Plane[] planes, Bounds[] bounds)
        {
            int visible = 0;
            for (int i = 0; i < bounds.Length; ++i)
                if (GeometryUtility.TestPlanesAABB(planes, bounds[i]))
                    ++visible;
            return visible;
        }

        static Type Nested(string name)
        {
            return typeof(StaticBatchingUtility).GetNestedType(name, BindingFlags.NonPublic);
        }

        static void SetField(Array records, int index, string field, object value)
        {
            object record = records.GetValue(index);
            record.GetType().GetField(field).SetValue(record, value);
            records.SetValue(record, index);
        }

        // One record per instance ID, each moved along x by its index.
        public static Mesh CombineVertices(int[] meshIDs, string name)
        {
            Array records = Array.CreateInstance(Nested("MeshInstance"), meshIDs.Length);
            for (int i = 0; i < meshIDs.Length; ++i)
            {
                SetField(records, i, "meshInstanceID", meshIDs[i]);
                SetField(records, i, "transform", Matrix4x4.TRS(new Vector3(i * 10.0f, 0.0f, 0.0f), Quaternion.identity, Vector3.one));
                SetField(records, i, "lightmapTilingOffset", new Vector4(1.0f, 1.0f, 0.0f, 0.0f));
            }
            return (Mesh)Line.CallHidden(typeof(StaticBatchingUtility), "InternalCombineVertices", records, name);
        }

        // One submesh 0 per instance ID, at the vertex offsets given.
        public static string CombineIndices(int[] meshIDs, int[] vertexOffsets, Mesh combined)
        {
            Array records = Array.CreateInstance(Nested("SubMeshInstance"), meshIDs.Length);
            for (int i = 0; i < meshIDs.Length; ++i)
            {
                SetField(records, i, "meshInstanceID", meshIDs[i]);
                SetField(records, i, "vertexOffset", vertexOffsets[i]);
                SetField(records, i, "subMeshIndex", 0);
                SetField(records, i, "transform", Matrix4x4.identity);
            }
            return Line.Caught(() => Line.CallHidden(typeof(StaticBatchingUtility), "InternalCombineIndices", records, combined));
        }
    }
}
