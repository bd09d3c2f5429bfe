// The indexers of the vector-like value types: component 0, 1, 2 (and 3) of their fields in order,
// and the exception each type raises for an index it does not have.
using System;

namespace KorvaEngine
{
    internal static class ComponentIndex
    {
        internal static float Get(int index, float c0, float c1, float c2, string invalidIndex)
        {
            switch (index)
            {
                case 0: return c0;
                case 1: return c1;
                case 2: return c2;
                default: throw new IndexOutOfRangeException(invalidIndex);
            }
        }

        internal static float Get(int index, float c0, float c1, float c2, float c3, string invalidIndex)
        {
            return index == 3 ? c3 : Get(index, c0, c1, c2, invalidIndex);
        }

        internal static void Set(int index, float value, ref float c0, ref float c1, ref float c2, string invalidIndex)
        {
            switch (index)
            {
                case 0: c0 = value; break;
                case 1: c1 = value; break;
                case 2: c2 = value; break;
                default: throw new IndexOutOfRangeException(invalidIndex);
            }
        }

        internal static void Set(int index, float value, ref float c0, ref float c1, ref float c2, ref float c3, string invalidIndex)
        {
            if (index == 3)
                c3 = value;
            else
                Set(index, value, ref c0, ref c1, ref c2, invalidIndex);
        }
    }
}
