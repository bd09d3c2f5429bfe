// Script code for MovieTexture: what a movie reads before and after it opens, its loop flag and
// its clip, and a movie that cannot be opened.
using KorvaEngine;

namespace AudioBindingScripts
{
    public static class MovieCases
    {
        public static string State(MovieTexture movie)
        {
            return Text.Pairs("playing", movie.isPlaying, "duration", movie.duration, "loop", movie.loop);
        }

        public static string Ready(MovieTexture movie)
        {
            return Text.Of(movie.isReadyToPlay);
        }

        public static string PlayAndRead(MovieTexture movie)
        {
            string raised = Text.Raised(() => movie.Play());
            return Text.Pairs("raised", raised, "playing", movie.isPlaying, "ready", movie.isReadyToPlay, "duration", movie.duration);
        }

        public static void Play(MovieTexture movie)
        {
            movie.Play();
        }

        public static void SetLoop(MovieTexture movie, bool loop)
        {
            movie.loop = loop;
        }

        public static string StopAndPause(MovieTexture movie)
        {
            movie.Pause();
            string paused = Text.Of(movie.isPlaying);
            movie.Play();
            movie.Stop();
            return Text.Pairs("paused", paused, "stopped", movie.isPlaying);
        }

        // The clip's instance ID, or 0 for none.
        public static int Clip(MovieTexture movie)
        {
            AudioClip clip = movie.audioClip;
            return clip == null ? 0 : clip.GetInstanceID();
        }
    }
}
