// Replays: a header of start state, then the keyboard bytes with their machine times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ReplayFile {
    std::string name;
    std::optional<std::vector<uint8_t>> contents; // nullopt: absent at the start
    bool operator==(const ReplayFile&) const = default;
};

struct ReplayKey {
    int64_t timeUs = 0;
    uint8_t byte = 0;
    bool operator==(const ReplayKey&) const = default;
};

struct ReplaySoundCard {
    bool present = true;
    uint16_t basePort = 0x220;
    uint8_t irq = 5;
    uint8_t dmaChannel = 1;
    bool operator==(const ReplaySoundCard&) const = default;
};

struct Replay {
    std::string dataFingerprint;
    int64_t timeOfDayMs = 12 * 3600 * 1000;
    std::optional<ReplaySoundCard> soundCard;
    std::string language; // of the pictures; empty: not said (Dutch, unless the player asks)
    std::vector<std::string> params;
    std::vector<ReplayFile> files;
    std::optional<int> level;
    std::optional<int> difficulty;
    bool skipIntro = false; // the run passed over the notice and the intro
    std::vector<ReplayKey> keys;
    int64_t endUs = 0;
    bool operator==(const Replay&) const = default;
};

// The parsed replay, or an error naming the line that is wrong.
struct ReplayParse {
    Replay replay;
    std::string error;
};

ReplayParse ParseReplay(const std::string& text);
std::string FormatReplay(const Replay& replay);

// "HH:MM:SS" to milliseconds since midnight.
std::optional<int64_t> ParseTimeOfDay(const std::string& text);
// "220,5,1" or "none"; the base port is one of 200, 210, ... 2f0.
std::optional<ReplaySoundCard> ParseSoundCard(const std::string& text);
std::string FormatSoundCard(const ReplaySoundCard& card);
