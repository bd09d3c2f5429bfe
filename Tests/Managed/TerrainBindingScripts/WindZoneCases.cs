// Script code for the wind zone's script API as games call it: every member read back after a
// write, and a read from another thread. Each case returns what it saw as "name=value" items
// separated by ';'.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using KorvaEngine;

namespace TerrainBindingScripts
{
    public static class WindZoneCases
    {
        static string Text(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        static string Raised(Action action)
        {
            return TestScriptsShared.Raised.ClassAndMessage(action);
        }

        public static string Members(WindZone zone)
        {
            List<string> seen = new List<string>();
            seen.Add("mode=" + zone.mode);
            seen.Add("radius=" + Text(zone.radius));
            zone.mode = (WindZoneMode)2;
            zone.radius = -3.5f;
            zone.windMain = 2.25f;
            zone.windTurbulence = 0.5f;
            zone.windPulseMagnitude = 0.0f;
            zone.windPulseFrequency = 4.0f;
            seen.Add("mode=" + (int)zone.mode);
            seen.Add("radius=" + Text(zone.radius));
            seen.Add("main=" + Text(zone.windMain));
            seen.Add("turbulence=" + Text(zone.windTurbulence));
            seen.Add("magnitude=" + Text(zone.windPulseMagnitude));
            seen.Add("frequency=" + Text(zone.windPulseFrequency));
            return string.Join(";", seen.ToArray());
        }

        public static string Destroyed(WindZone zone)
        {
            return Raised(() => { float radius = zone.radius; });
        }

        public static string ModeFromOtherThread(WindZone zone)
        {
            string result = null;
            Thread thread = new Thread(() => { result = Raised(() => { WindZoneMode mode = zone.mode; }); });
            thread.Start();
            thread.Join();
            return result;
        }
    }
}
