// PNG files without a compression library: the image data goes into stored deflate blocks,
// which every reader takes. The web build has no libpng; captures there are rare and small.
#include <array>
#include <cstdio>

#include "launcher/Png.h"

namespace {

// Returns the running register without the closing inversion, which Chunk applies. The table holds
// the eight shift steps for each byte value and is built on the first call.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutBig(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the data alone, but the checksum covers the four type letters as well, so both
// are joined in body first. An empty chunk such as IEND has length 0 and still carries a checksum
// over its letters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig(out, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks (at most 65,535 bytes each) with its Adler-32.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // The body runs at least once, so empty input still gives the final block a deflate stream
    // must have. With 70,000 bytes the first block holds 65,535 with flag 0, the second 4,465 with
    // flag 1.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // Readers check the length against its complement. Both go low byte first, unlike the
        // numbers PutBig writes.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521;
        // Reducing at each byte keeps both sums below 65,521, so b fits the upper 16 bits of the
        // checksum.
        b = (b + a) % 65521;
    }
    PutBig(z, (b << 16) | a);
    return z;
}

bool WritePixels(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels, int channels) {
    std::vector<uint8_t> raw;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // The pixels must hold height rows of width x channels bytes, top row first and without
    // padding.
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), pixels.begin() + static_cast<long>(y * row),
                   pixels.begin() + static_cast<long>((y + 1) * row));
    }
    std::vector<uint8_t> header;
    PutBig(header, static_cast<uint32_t>(width));
    PutBig(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", Stored(raw));
    Chunk(file, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that the file is closed after a short write too, and a failure while
    // flushing also gives false.
    return std::fclose(f) == 0 && written;
}

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    return WritePixels(path, width, height, rgb, 3);
}

bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return WritePixels(path, width, height, rgba, 4);
}
