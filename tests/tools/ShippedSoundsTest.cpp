// The sound effects and songs the build ships: what they hold, how they sound, and that they
// fit the heap beside everything else the game holds at the same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "Fixture.h"
#include "anim/AnimationPlayer.h"
#include "platform/Heap.h"
#include "sound/SampleFiles.h"
#include "tools/sounds/Analysis.h"
#include "tools/sounds/Play.h"
#include "tools/sounds/Voc.h"
#include "video/Sprites.h"
#include "video/Video.h"

namespace {

namespace fs = std::filesystem;
// Looks at the shipped sounds in two ways. The ShippedSounds tests decode the files with
// PlayBlocks, without booting a machine, and check length, level, clicks and block kinds. The
// ShippedContentHeap tests boot a machine and load content until the heap holds what the intro or
// the game needs together, then require a share of it to be left. Effects and IntroSounds are
// separate lists so that the game's heap test can load the nine effects alone.
const fs::path Data = PIBBETS_DATA_DIR;

struct Effect {
    const char* file;
    double maxSeconds;
};
// The nine effects in their loading order, then the two intro sounds.
const std::vector<Effect> Effects = {
    {"Splat1.gld", 0.6},  {"Splash4.gld", 1.0}, {"Yahoo.gld", 1.0}, {"Land1.gld", 0.4}, {"Boom.gld", 1.6},
    {"Bridge1.gld", 0.5}, {"auw.gld", 0.8},     {"Space.gld", 0.6}, {"Tick.gld", 0.1},
};
// The ride's last phrase repeats until a key ends the animation; its preview plays it twice.
const std::vector<Effect> IntroSounds = {{"Rozu.gld", 3.0}, {"Intro.gld", 30.0}};

PlayedSound Play(const char* file) {
    std::vector<uint8_t> bytes = ReadBytes(Data / file);
    EXPECT_GT(bytes.size(), voc::HeaderBytes) << file;
    return PlayBlocks(std::span<const uint8_t>(bytes).subspan(voc::HeaderBytes));
}

// Each as loud as its part in the game: the blast above everything, the selection's whoosh and
// the tick, heard all the time, well below the blast, the landings and the cheer.
TEST(ShippedSounds, EachIsShortUnclippedFreeOfClicksAndAsLoudAsItsRole) {
    std::vector<Effect> all = Effects;
    all.insert(all.end(), IntroSounds.begin(), IntroSounds.end());
    std::map<std::string, LevelFigures> figures;
    for (const Effect& e : all) {
        PlayedSound played = Play(e.file);
        LevelFigures f = MeasureLevels(FromUnsigned8(played.samples), played.rateHz);
        EXPECT_LE(f.seconds, e.maxSeconds) << e.file;
        EXPECT_GT(f.seconds, 0.02) << e.file;
        EXPECT_EQ(f.clippedSamples, 0u) << e.file;
        EXPECT_LT(f.peakDb, -0.5) << e.file;
        EXPECT_GT(f.loudestWindowDb, -30.0) << e.file;
        for (auto [first, end] : played.pieces) {
            EXPECT_NEAR(played.samples[first], 128, 3) << e.file << " starts with a click";
            EXPECT_NEAR(played.samples[end - 1], 128, 3) << e.file << " ends with a click";
        }
        figures[e.file] = f;
    }
    for (const Effect& e : Effects)
        EXPECT_LE(figures[e.file].loudestWindowDb, figures["Boom.gld"].loudestWindowDb) << e.file;
    for (const char* quiet : {"Space.gld", "Tick.gld"})
        for (const char* loud : {"Boom.gld", "Land1.gld", "Yahoo.gld"}) {
            EXPECT_LE(figures[quiet].loudestWindowDb, figures[loud].loudestWindowDb - 6) << quiet << " " << loud;
            EXPECT_LE(figures[quiet].peakDb, figures[loud].peakDb - 2) << quiet << " " << loud;
        }
}

TEST(ShippedSounds, TogetherTheyUseEveryKindOfBlockThePlaybackKnows) {
    PlayedSound sum;
    for (const auto* list : {&Effects, &IntroSounds})
        for (const Effect& e : *list) {
            PlayedSound p = Play(e.file);
            sum.soundBlocks += p.soundBlocks, sum.continuationBlocks += p.continuationBlocks;
            sum.formatBlocks += p.formatBlocks, sum.silenceBlocks += p.silenceBlocks;
            sum.repeatBlocks += p.repeatBlocks, sum.adpcmBlocks += p.adpcmBlocks;
            sum.textBlocks += p.textBlocks, sum.markerBlocks += p.markerBlocks;
        }
    for (int count : {sum.soundBlocks, sum.continuationBlocks, sum.formatBlocks, sum.silenceBlocks, sum.repeatBlocks,
                      sum.adpcmBlocks, sum.textBlocks, sum.markerBlocks})
        EXPECT_GT(count, 0);
    // One sound is longer than a 64 KB page, so its playback crosses page boundaries.
    EXPECT_GT(fs::file_size(Data / "Intro.gld"), 0x10000u + voc::HeaderBytes);
}

class ShippedContentHeap : public MachineTest {
  protected:
    void SetUp() override {
        MachineSettings settings;
        settings.dataDir = Data;
        Boot(settings);
        heapBytes = MemAvail();
    }
    static SoundSample Load(const char* file) {
        SoundSample sample;
        LoadSample(file, sample);
        EXPECT_EQ(sample.length, fs::file_size(Data / file) - voc::HeaderBytes) << file;
        return sample;
    }
    void LoadSpriteSets() {
        const std::vector<std::pair<const char*, int>> sets = {
            {"Objects.Spr", 6},  {"GPibbet.Spr", 20}, {"NPibbet.Spr", 24}, {"BPibbet.Spr", 24}, {"DPibbet.Spr", 24},
            {"LPibbet.Spr", 28}, {"PPibbet.Spr", 24}, {"Font.Spr", 10},    {"Menu.spr", 3},     {"arrows.spr", 5}};
        for (auto [name, frames] : sets) {
            SpriteSet set(static_cast<size_t>(frames) + 1);
            EXPECT_EQ(LoadSpriteSet(name, set), frames) << name;
        }
    }
    uint32_t heapBytes = 0; // the whole heap, free at the start
};

TEST_F(ShippedContentHeap, IntroHoldsSpritesTheRideAndTheAnimationBufferWithRoomToSpare) {
    LoadSpriteSets();
    uint32_t free = MemAvail();
    SoundSample rozu = Load("Rozu.gld");
    FreeSample(rozu);
    EXPECT_EQ(MemAvail(), free);
    Load("Intro.gld");
    AnimationPlayer player;
    EXPECT_TRUE(player.Init()); // its frame buffer
    EXPECT_GE(MemAvail(), heapBytes / 4);
}

TEST_F(ShippedContentHeap, GameHoldsPagesSpritesTheNineEffectsAndTheLargestSongWithRoomToSpare) {
    LoadSpriteSets();
    AllocPages(5);
    for (const Effect& e : Effects) Load(e.file);
    uintmax_t largest = 0;
    for (int n = 1; n <= 5; ++n)
        largest = std::max(largest, fs::file_size(Data / ("Music" + std::to_string(n) + ".mus")));
    ASSERT_LE(largest, 65528u);
    // Reserves a block of the largest song's size in place of loading the song, since the heap
    // figure depends on the size and not the contents.
    GetMem(static_cast<uint32_t>(largest));
    EXPECT_GE(MemAvail(), heapBytes / 5);
}

} // namespace
