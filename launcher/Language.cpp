/*
 * Finds the folder of a language's pictures, and filters each keyboard byte on delivery, so that
 * the machine and the recording entry made at its arrival get the same translated answer.
 */
#include "launcher/Language.h"

#include "input/Keyboard.h"
#include "platform/KeyboardController.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t BreakBit = 0x80;
constexpr uint8_t ScanEsc = 0x01, ScanY = 0x15, ScanJ = 0x24, ScanN = 0x31;

struct Answering {
    std::vector<ReplayKey>* recording = nullptr;
    size_t handedOver = 0; // bytes delivered so far: the recording's are in the same order
};

Answering English;

uint8_t EnglishAnswer(uint8_t byte) {
    if (Keyboard.KeyboardInstalled) return byte;
    const auto code = static_cast<uint8_t>(byte & ~BreakBit);
    // The release bit is carried over, so press and release stay a pair: Y's 0x15 becomes 0x24,
    // its release 0x95 becomes 0xA4.
    const auto answer = [byte](uint8_t to) { return static_cast<uint8_t>(to | (byte & BreakBit)); };
    if (code == ScanY) return answer(ScanJ);
    if (code == ScanEsc) return answer(ScanN);
    return byte;
}

uint8_t HandOver(uint8_t byte) {
    const uint8_t given = EnglishAnswer(byte);
    if (English.recording && English.handedOver < English.recording->size())
        (*English.recording)[English.handedOver].byte = given;
    ++English.handedOver;
    return given;
}

} // namespace

bool IsLanguage(const std::string& name) { return name == "nl" || name == "en"; }

fs::path LanguageFolder(const fs::path& dataDir, const std::string& language) {
    if (language.empty() || language == "nl") return {};
    // With an error code passed, a failed lookup gives false instead of throwing.
    std::error_code ec;
    const fs::path folder = dataDir / language;
    return fs::is_directory(folder, ec) ? folder : fs::path{};
}

void AnswerInEnglish(std::vector<ReplayKey>* recording) {
    // Counting restarts at zero, so this must run before the first byte is delivered, or answers
    // would overwrite the wrong entries.
    English = Answering{recording, 0};
    KeyboardController.deliveryFilter = HandOver;
}
