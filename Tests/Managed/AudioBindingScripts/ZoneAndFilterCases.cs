// Script code for reverb zones and the built-in filters: values a zone clamps and keeps, the echo's
// whole milliseconds, the reverb filter's preset-driven values, the chorus's retired feedback and
// a filter without a kit unit.
using KorvaEngine;

namespace AudioBindingScripts
{
    public static class ZoneAndFilterCases
    {
        public static string Zone(AudioReverbZone zone)
        {
            zone.room = 500;
            int room = zone.room;
            zone.reflectionsDelay = 0.02f;
            float reflectionsDelay = zone.reflectionsDelay;
            zone.reverbDelay = 0.5f;
            zone.HFReference = 7000.0f;
            return Text.Pairs("room", room, "reflectionsDelay", reflectionsDelay, "reverbDelay", zone.reverbDelay, "HFReference", zone.HFReference,
                "preset", (int)zone.reverbPreset);
        }

        public static string EchoDelay(AudioEchoFilter echo, float delay)
        {
            echo.delay = delay;
            return Text.Of(echo.delay);
        }

        public static string ReverbRoom(AudioReverbFilter reverb, int preset)
        {
            reverb.reverbPreset = (AudioReverbPreset)preset;
            reverb.room = -1234.0f;
            reverb.dryLevel = -55.0f;
            return Text.Pairs("room", reverb.room, "dryLevel", reverb.dryLevel, "preset", (int)reverb.reverbPreset);
        }

        // The chorus may be destroyed: feedback looks at no filter.
        public static string Feedback(AudioChorusFilter chorus)
        {
            float feedback = -1.0f;
            string raised = Text.Raised(() => { chorus.feedback = 0.5f; feedback = chorus.feedback; });
            return Text.Pairs("raised", raised, "feedback", feedback, "depthRaised", Text.Raised(() => chorus.depth = 0.5f));
        }

        public static string LowPass(AudioLowPassFilter filter, float cutoff)
        {
            filter.cutoffFrequency = cutoff;
            filter.lowpassResonaceQ = 2.0f;
            return Text.Pairs("cutoff", filter.cutoffFrequency, "q", filter.lowpassResonaceQ);
        }
    }
}
