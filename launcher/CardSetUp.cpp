/*
 * Keeps the virtual sound card and the sound.cfg the game reads in agreement, in either direction.
 * CardFromConfig fits the card a found file describes, and falls back to DescribeCard, which
 * provides a file made from the card, when there is none. CardOfConfig and ConfigOfCard convert
 * between the two forms.
 */
#include "launcher/CardSetUp.h"

#include <string>

#include "platform/Files.h"

namespace {

constexpr const char* ConfigName = "sound.cfg";
constexpr int16_t MaxPortCode = 15, MaxIrq = 15, MaxDma = 3; // what the virtual card can be fitted with

} // namespace

std::optional<SoundCardSettings> CardOfConfig(const std::vector<uint8_t>& bytes) {
    const FilesState kept = Files; // the machine's own file state is not this reader's
    // With checking off, a malformed number is left for IOResult to report instead of halting.
    SetIoChecking(false);
    FileVar f;
    OpenBytes(f, bytes, 1);
    const int16_t code = ReadInteger(f), irq = ReadInteger(f), dma = ReadInteger(f);
    const bool read = IOResult() == 0;
    Files = kept;
    if (!read) return std::nullopt;
    if (dma == 0 || code < 0 || code > MaxPortCode || irq < 0 || irq > MaxIrq || dma < 0 || dma > MaxDma)
        return SoundCardSettings{false};
    // Port code 2 gives base 0x220; ConfigOfCard turns 0x220 back into 2.
    return SoundCardSettings{true, static_cast<uint16_t>(0x200 + 16 * code), static_cast<uint8_t>(irq),
                             static_cast<uint8_t>(dma)};
}

std::vector<uint8_t> ConfigOfCard(const SoundCardSettings& card) {
    const std::string text = std::to_string((card.basePort - 0x200) / 16) + " " + std::to_string(card.irq) + " " +
                             std::to_string(card.present ? card.dmaChannel : 0) + "\r\n";
    return {text.begin(), text.end()};
}

void CardFromConfig(MachineSettings& s) {
    if (ResolveForReading(ConfigName, s).empty()) return DescribeCard(s);
    // One the game cannot open or read stops it before the card matters.
    std::vector<uint8_t> bytes;
    if (!ReadAsOpened(ConfigName, s, bytes)) return;
    // Without a readable card the settings keep the one they had.
    if (const std::optional<SoundCardSettings> card = CardOfConfig(bytes)) s.soundCard = *card;
}

void DescribeCard(MachineSettings& s) {
    // Any earlier entry goes first, so just one sound.cfg is provided.
    std::erase_if(s.providedFiles, [](const ProvidedFile& p) { return NamesMatch(p.name, ConfigName); });
    s.providedFiles.push_back({ConfigName, ConfigOfCard(s.soundCard)});
}
