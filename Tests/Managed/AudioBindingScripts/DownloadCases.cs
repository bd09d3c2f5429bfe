// Script code for clips from downloads, as a game writes it: a download started, its clip taken
// to play while it downloads or once it is done, what the clip reports, and its samples.
using KorvaEngine;

namespace AudioBindingScripts
{
    public static class DownloadCases
    {
        public static WWW Start(string url)
        {
            return new WWW(url);
        }

        public static void Dispose(WWW download)
        {
            download.Dispose();
        }

        public static AudioClip Clip(WWW download, bool stream)
        {
            return download.GetAudioClip(false, stream);
        }

        public static bool Ready(AudioClip clip)
        {
            return clip.isReadyToPlay;
        }

        public static string Report(AudioClip clip)
        {
            return Text.Pairs("ready", clip.isReadyToPlay, "samples", clip.samples, "channels", clip.channels, "frequency", clip.frequency,
                "length", clip.length);
        }

        // Every sample, channels interleaved.
        public static float[] Samples(AudioClip clip)
        {
            float[] data = new float[clip.samples * clip.channels];
            clip.GetData(data, 0);
            return data;
        }
    }
}
