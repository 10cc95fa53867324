/*
 * Turns a TestModule into file bytes: header, optional description, instruments ended by a 0,
 * counted order list, pattern offset table, then the patterns.
 */
#include "music/MusicFixture.h"

std::vector<uint8_t> TestModule::Bytes() const {
    std::vector<uint8_t> b{'R', 'A', 'D', ' ', 'b', 'y', ' ', 't',     'e',
                           's', 't', 's', ' ', ' ', ' ', ' ', version, flags};
    if (flags & 0x80) b.insert(b.end(), {'h', 'i', 0});
    for (const auto& [number, record] : instruments) {
        b.push_back(number);
        b.insert(b.end(), record.begin(), record.end());
    }
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(orders.size()));
    b.insert(b.end(), orders.begin(), orders.end());
    const size_t table = b.size();
    // The table is reserved as zeros and filled in as each pattern's position becomes known. An
    // empty pattern keeps offset 0.
    b.resize(b.size() + 2 * patterns.size());
    for (size_t n = 0; n < patterns.size(); ++n) {
        if (patterns[n].empty()) continue;
        b[table + 2 * n] = static_cast<uint8_t>(b.size());
        b[table + 2 * n + 1] = static_cast<uint8_t>(b.size() >> 8);
        for (size_t l = 0; l < patterns[n].size(); ++l) {
            const TestLine& line = patterns[n][l];
            // Bit 7 marks the last line of a pattern, and below it the last entry of a line.
            b.push_back(static_cast<uint8_t>(line.line | (l + 1 == patterns[n].size() ? 0x80 : 0)));
            for (size_t e = 0; e < line.entries.size(); ++e) {
                const TestEntry& entry = line.entries[e];
                b.push_back(static_cast<uint8_t>(entry.channel | (e + 1 == line.entries.size() ? 0x80 : 0)));
                b.push_back(entry.note);
                b.push_back(entry.instEffect);
                // Only an effect in the low four bits brings a parameter byte: 0x1C has one, 0x10
                // does not.
                if (entry.instEffect & 0x0F) b.push_back(entry.parameter);
            }
        }
    }
    return b;
}
