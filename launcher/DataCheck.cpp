#include "launcher/DataCheck.h"

#include <algorithm>

#include "anim/AnimationPlayer.h"
#include "launcher/Language.h"
#include "launcher/Launch.h"
#include "launcher/QuitSignals.h"
#include "music/Music.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Runtime.h"
#include "platform/StartState.h"
#include "sound/SampleFiles.h"
#include "video/Pictures.h"
#include "video/Sprites.h"

namespace fs = std::filesystem;

namespace {

// The values index Formats, so a new one needs its entry at the same position there.
enum class Format { Palette, SpriteSet, Picture, Sample, Module, Animation, SoundConfig };

struct DataFile {
    const char* name; // with %02d when numbered
    Format format;
    uint16_t frames = 0;   // of a sprite set
    uint16_t numbered = 0; // files 1..numbered of one name pattern
    bool optional = false;
    bool mustEnd = false; // a sound the game waits for to end
};

// Every file the game opens from its data folder, in the order it first opens them.
constexpr DataFile GameFiles[] = {
    {"sound.cfg", Format::SoundConfig, 0, 0, true}, // described for the run when absent
    {"Pibbets.pal", Format::Palette},
    {"GPibbet.Spr", Format::SpriteSet, 20},
    {"PPibbet.Spr", Format::SpriteSet, 24},
    {"BPibbet.Spr", Format::SpriteSet, 24},
    {"DPibbet.Spr", Format::SpriteSet, 24},
    {"LPibbet.Spr", Format::SpriteSet, 28},
    {"NPibbet.Spr", Format::SpriteSet, 24},
    {"Objects.Spr", Format::SpriteSet, 6},
    {"Font.Spr", Format::SpriteSet, 10},
    {"Menu.spr", Format::SpriteSet, 3},
    {"arrows.spr", Format::SpriteSet, 5},
    {"nocopy.gfx", Format::Picture},
    {"rozu.gfx", Format::Picture},
    {"Rozu.gld", Format::Sample, 0, 0, false, true}, // the intro's first picture lasts as long
    {"Intro.gld", Format::Sample},
    {"achtbaan.gfx", Format::Animation},
    {"Splat1.gld", Format::Sample},
    {"Splash4.gld", Format::Sample},
    {"Yahoo.gld", Format::Sample},
    {"Land1.gld", Format::Sample},
    {"Boom.gld", Format::Sample},
    {"Bridge1.gld", Format::Sample},
    {"auw.gld", Format::Sample},
    {"Space.gld", Format::Sample},
    {"Tick.gld", Format::Sample},
    {"Music1.mus", Format::Module},
    {"Music2.mus", Format::Module},
    {"Music3.mus", Format::Module},
    {"Music4.mus", Format::Module},
    {"Music5.mus", Format::Module},
    {"BackMenu.gfx", Format::Picture},
    {"MainMenu.gfx", Format::Picture},
    {"bewaard.gfx", Format::Picture},
    {"keuze.gfx", Format::Picture},
    {"HelpMenu.gfx", Format::Picture},
    {"story.gfx", Format::Picture},
    {"Thegame.gfx", Format::Picture},
    {"Thegame1.gfx", Format::Picture},
    {"Thegame2.gfx", Format::Picture},
    {"controls.gfx", Format::Picture},
    {"BGround1.gfx", Format::Picture},
    {"BGround2.gfx", Format::Picture},
    {"BGround3.gfx", Format::Picture},
    {"Level%02d.gfx", Format::Picture, 0, 25},
    {"Blevel%02d.gfx", Format::Picture, 0, 25},
    {"endFrame.gfx", Format::Picture},
    {"Wat.gfx", Format::Picture},
    {"Jammer.gfx", Format::Picture},
    {"SpelUit.gfx", Format::Picture},
    {"TimeOver.gfx", Format::Picture},
    {"Whoops.gfx", Format::Picture},
    {"Pause.gfx", Format::Picture},
    {"Quit.gfx", Format::Picture},
};

// Through the run-time's own open, so that a file the game cannot open fails here too.
bool OpenAsTheGameDoes(const std::string& name, std::vector<uint8_t>& bytes) {
    FileVar f;
    Assign(f, name);
    SetIoChecking(false);
    Reset(f, 1);
    SetIoChecking(true);
    if (IOResult() != 0) return false;
    bytes = std::move(f.contents);
    Close(f);
    return true;
}

// Builds a little-endian number from its highest byte down, so the bytes 34 12 (hex) give 0x1234.
// Bytes beyond the end count as 0, which lets CheckAnimation read a cut-off frame header without a
// bounds test of its own.
uint32_t Little(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | (at + i < b.size() ? b[at + i] : 0);
    return value;
}

// The readers that answer a failure with a BEL on the console.
bool RangBell() { return Runtime.console.find('\a') != std::string::npos; }

// The length rule stays in the reader: the bell on the console is the only sign of failure looked
// at here.
std::string CheckPalette(const std::string&, const std::vector<uint8_t>& bytes, const DataFile&) {
    Palette palette{};
    ReadPaletteBytes(bytes, palette);
    return RangBell() ? "shorter than a palette of 768 bytes" : "";
}

std::string CheckSpriteSet(const std::string&, const std::vector<uint8_t>& bytes, const DataFile& file) {
    SpriteSet frames(file.frames);
    const uint16_t read = LoadSpriteSetBytes(bytes, frames);
    // The frames are released before the verdict, so no return below leaves them allocated.
    FreeSpriteSet(frames, read);
    // Tested before the count, so that the more exact text wins when a broken record also leaves
    // too few frames.
    if (RangBell()) return "a frame record runs past the end of the file";
    if (read < file.frames) return std::to_string(read) + " of " + std::to_string(file.frames) + " frames";
    return {};
}

std::string CheckPicture(const std::string&, const std::vector<uint8_t>& bytes, const DataFile&) {
    // The size test has to come first: it guarantees the 128-byte PCX header from which bytes 0
    // and 3 are then read.
    if (bytes.size() < 128 || bytes[0] != 10 || bytes[3] != 8) return "not an 8-bit PCX picture";
    Palette palette{};
    // The decoder draws into the fresh machine's screen. No result is looked at; if it halts the
    // program, CheckOne catches that and makes the problem text.
    ReadPictureBytes(bytes, 0, 0, palette, VgaScreen, false);
    return {};
}

// A block that starts a sound or a silence, as the player starts them.
bool Sounds(FarPtr block, uint32_t sampleEnd) {
    const uint32_t at = LinearAddress(block);
    const auto length = static_cast<int64_t>(BlockLength(block));
    const auto dataTo = [&](int64_t from, int64_t bytes) { return bytes > 0 && at + from < sampleEnd; };
    switch (PeekByte(at)) {
    case 1: return PeekByte(at + 5) <= 3 && dataTo(6, length - 2);
    case 2: return dataTo(4, length); // goes on with the packing before it: assumed playable
    case 3: return true;
    case 9:
        return PeekByte(at + 9) != 2 && PeekByte(at + 8) != 16 && PeekWord(at + 4) != 0 && PeekByte(at + 10) <= 3 &&
               dataTo(16, length - 12);
    default: return false;
    }
}

// Walks the blocks as the player does. An endless repeat with a sound in it never ends: the
// other sounds are cut short by the next one, but one the game waits for holds it for ever.
std::string CheckSample(const std::string& name, const std::vector<uint8_t>&, const DataFile& file) {
    SoundSample sample;
    LoadSample(name, sample);
    if (sample.length == 0) return "no sound blocks after the header";
    const uint32_t length = sample.length, end = LinearAddress(sample.address) + length;
    uint32_t walked = 0;
    bool repeating = false, endless = false, sounded = false;
    std::string problem;
    for (FarPtr block = sample.address; walked < length && PeekByte(LinearAddress(block)) != 0;
         block = BlockAfter(block)) {
        walked += BlockLength(block) + 4;
        const uint8_t kind = PeekByte(LinearAddress(block));
        if (kind == 6) {
            repeating = true;
            endless = PeekWord(LinearAddress(block) + 4) == 0xFFFF;
            sounded = false;
        } else if (kind == 7 && repeating && endless && sounded && file.mustEnd) {
            problem = "repeats for ever, and the game waits for this sound to end";
            break;
        } else if (kind == 7) {
            sounded = false;
        } else if (walked <= length && Sounds(block, end)) {
            sounded = true;
        }
    }
    FreeSample(sample);
    if (!problem.empty()) return problem;
    return walked < length ? "" : "the sound blocks run past the end of the file";
}

// Started by the game's own driver and sequencer, which read the whole module's layout.
std::string CheckModule(const std::string& name, const std::vector<uint8_t>&, const DataFile&) {
    static const char* const Problems[] = {"",
                                           "",
                                           "",
                                           "not a playable music module",
                                           "a music module of another version",
                                           "",
                                           "cannot be read",
                                           "too large for the music driver"};
    InitMusic();
    const MusicStatus status = PlayMusicFile(name, 0, 0);
    StopMusic();
    UnhookMusicTimer();
    const std::string problem = Problems[static_cast<int>(status)];
    return problem.empty() && status != MusicStatus::Playing ? "the music driver refuses it" : problem;
}

// The intro loops: after frame 1 the player reads the stated number of frames, the last of
// them the closing one that leads back to frame 2, so the file holds one frame more than it
// states. A frame short of the file is a read error that stops the game.
std::string CheckAnimation(const std::string&, const std::vector<uint8_t>& bytes, const DataFile&) {
    if (bytes.size() < FliHeaderBytes || Little(bytes, 4, 2) != FliMagic) return "not an FLI animation";
    const uint32_t frames = Little(bytes, 6, 2);
    if (frames == 0) return "no frames";
    size_t at = FliHeaderBytes;
    for (uint32_t k = 0; k <= frames; ++k) {
        const std::string which =
            k == frames ? "the closing frame " + std::to_string(k + 1) : "frame " + std::to_string(k + 1);
        if (at + FrameHeaderBytes > bytes.size()) return which + " is missing";
        const uint32_t size = Little(bytes, at, 4);
        if (size < FrameHeaderBytes || size - FrameHeaderBytes > FrameBufferBytes)
            return which + " does not fit the player's buffer";
        if (at + size > bytes.size()) return which + " runs past the end of the file";
        at += size;
    }
    return {};
}

std::string CheckSoundConfig(const std::string& name, const std::vector<uint8_t>&, const DataFile&) {
    FileVar f;
    Assign(f, name);
    // With checking off, a bad number is held for IOResult instead of halting the program, so the
    // single query after Close answers for the opening and all three reads.
    SetIoChecking(false);
    ResetText(f);
    for (int i = 0; i < 3; ++i) ReadInteger(f);
    Close(f);
    const bool good = IOResult() == 0;
    SetIoChecking(true);
    return good ? "" : "not three whole numbers (port code, line, DMA channel)";
}

using Checker = std::string (*)(const std::string&, const std::vector<uint8_t>&, const DataFile&);

struct FormatInfo {
    const char* kind;
    Checker check;
};

// By Format.
constexpr FormatInfo Formats[] = {
    {"palette", CheckPalette},
    {"sprite set", CheckSpriteSet},
    {"picture", CheckPicture},
    {"sound", CheckSample},
    {"music", CheckModule},
    {"animation", CheckAnimation},
    {"sound card settings", CheckSoundConfig},
};

DataFileCheck CheckOne(const std::string& name, const DataFile& file) {
    const FormatInfo& format = Formats[static_cast<int>(file.format)];
    DataFileCheck result{name, format.kind, false, file.optional, {}};
    const fs::path path = ResolveForReading(name);
    result.present = !path.empty();
    if (!result.present) return result;
    Runtime.console.clear();
    std::error_code ec;
    if (fs::file_size(path, ec) > MaxFileBytes) {
        result.problem = "larger than the " + std::to_string(MaxFileBytes >> 20) + " MB the game opens";
        return result;
    }
    std::vector<uint8_t> bytes;
    if (!OpenAsTheGameDoes(name, bytes)) {
        result.problem = "the game cannot open it";
        return result;
    }
    try {
        result.problem = format.check(name, bytes, file);
    } catch (const HaltSignal&) {
        result.problem = "stops the game with run-time error " + std::to_string(Runtime.exitCode);
    }
    return result;
}

template <typename Visit> void EachGameFile(Visit visit) {
    for (const DataFile& file : GameFiles) {
        for (int n = 1; n <= std::max<int>(file.numbered, 1); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, file.name, n);
            visit(std::string(name), file);
        }
    }
}

} // namespace

std::vector<std::string> GameFileNames() {
    std::vector<std::string> names;
    EachGameFile([&](const std::string& name, const DataFile&) { names.push_back(name); });
    return names;
}

namespace {

// Only `dir` is looked in.
void LookOnlyIn(const fs::path& dir) {
    MachineSettings settings;
    settings.dataDir = dir;
    settings.saveDir = dir;
    ResetMachine(settings);
    ResetProgramState();
    Runtime.keepConsole = true;
}

} // namespace

// A language's folder holds only the files it replaces: those it holds are checked as the
// game reads them, under the folder's name.
std::vector<DataFileCheck> CheckDataFolder(const fs::path& dir) {
    std::vector<DataFileCheck> results;
    EachGameFile([&](const std::string& name, const DataFile& file) {
        if (QuitSignalled) return; // the files checked so far are still reported
        // A fresh machine for each file: a damaged one cannot spoil the next one's check.
        LookOnlyIn(dir);
        results.push_back(CheckOne(name, file));
    });
    for (const char* language : LanguageFolders) {
        const fs::path set = dir / language;
        std::error_code ec;
        if (!fs::is_directory(set, ec)) continue;
        EachGameFile([&](const std::string& name, const DataFile& file) {
            if (QuitSignalled) return;
            LookOnlyIn(set);
            if (ResolveForReading(name).empty()) return;
            results.push_back(CheckOne(name, file));
            results.back().name = std::string(language) + "/" + name;
        });
    }
    ResetMachine({});
    return results;
}

size_t GameFilesPresent(const fs::path& dir) {
    size_t present = 0;
    LookOnlyIn(dir);
    EachGameFile([&](const std::string& name, const DataFile&) { present += !ResolveForReading(name).empty(); });
    ResetMachine({});
    return present;
}

int ReportDataCheck(const fs::path& dir, std::FILE* out) {
    std::fprintf(out, "data folder: %s\n", dir.c_str());
    int missing = 0, unreadable = 0;
    const std::vector<DataFileCheck> results = CheckDataFolder(dir);
    for (const DataFileCheck& r : results) {
        const char* state = !r.present ? (r.optional ? "absent" : "MISSING") : r.problem.empty() ? "ok" : "BAD";
        std::fprintf(out, "%-8s %-14s %s%s%s\n", state, r.name.c_str(), r.kind.c_str(), r.problem.empty() ? "" : ": ",
                     r.problem.c_str());
        if (!r.present && !r.optional) ++missing;
        if (r.present && !r.problem.empty()) ++unreadable;
    }
    if (QuitSignalled) {
        std::fprintf(out, "stopped by a signal after %zu files\n", results.size());
        return 128 + QuitSignalled;
    }
    if (missing + unreadable == 0) std::fprintf(out, "all %zu files are present and readable\n", results.size());
    else std::fprintf(out, "%d missing, %d unreadable, of %zu files\n", missing, unreadable, results.size());
    return missing + unreadable == 0 ? 0 : 1;
}
