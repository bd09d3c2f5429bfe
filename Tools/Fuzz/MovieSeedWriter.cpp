// Writes the movie fuzz target's seeds into the folder named on the command line: small Ogg
// movies made with libtheora's encoder and libvorbisenc, one of each kind the player meets.
#include <cstdio>
#include <string>
#include <vector>

#include "Tests/Framework/TestMovieEncoder.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    struct Seed
    {
        const char* name;
        TestMovie::Options options;
    };
    std::vector<Seed> seeds;
    TestMovie::Options base;
    base.frames = 3;
    base.audioSeconds = 0.3f;
    seeds.push_back({ "video", base });
    TestMovie::Options stereo = base;
    stereo.audioChannels = 2;
    stereo.vorbisComments = { "DURATION=0.3" };
    seeds.push_back({ "video-stereo", stereo });
    TestMovie::Options mono = base;
    mono.video = false;
    mono.audioChannels = 1;
    seeds.push_back({ "sound-mono", mono });
    TestMovie::Options odd = base;
    odd.width = 33;
    odd.height = 17;
    odd.pictureX = 4;
    odd.pictureY = 6;
    odd.pattern = true;
    seeds.push_back({ "odd-offset", odd });
    TestMovie::Options twoPictures = base;
    twoPictures.secondTheora = true;
    twoPictures.audioChannels = 3;
    seeds.push_back({ "two-pictures-three-channels", twoPictures });
    for (const Seed& seed : seeds)
    {
        const std::vector<uint8_t> movie = TestMovie::Make(seed.options);
        const std::string path = std::string(argv[1]) + "/" + seed.name + ".ogv";
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr || fwrite(movie.data(), 1, movie.size(), file) != movie.size() || fclose(file) != 0)
        {
            fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
