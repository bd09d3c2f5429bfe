// LightProbes: the baked light-probe asset: probe positions, their spherical-harmonics
// coefficients (27 floats a probe: nine coefficients of red, green and blue) and the
// interpolation of them at a point.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class LightProbes : Object
    {
        // Fills coefficients, which must hold 27 floats, with the blend at the position; the
        // renderer, when given, keeps the cell found for its next lookup.
        public void GetInterpolatedLightProbe(Vector3 position, Renderer renderer, float[] coefficients)
        {
            INTERNAL_CALL_GetInterpolatedLightProbe(this, ref position, renderer, coefficients);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetInterpolatedLightProbe(LightProbes self, ref Vector3 position, Renderer renderer, float[] coefficients);

        public extern Vector3[] positions
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Setting needs probeCount * 27 floats.
        public extern float[] coefficients
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int count
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The tetrahedra the probes divide space into.
        public extern int cellCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
