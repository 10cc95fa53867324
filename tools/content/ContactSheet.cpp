/*
 * Lays pictures, composed screens, palette and sprite frames out on one tall sheet of palette
 * indexes and writes it as an RGB PNG. WriteContactSheet works from top to bottom with a running
 * y: Gallery places a block of screens and returns where the next may start, and Compose builds
 * the screens listed in Composites. The sheet has a fixed width and grows downwards as pixels are
 * put, so its height is known after the last drawing step. Colours are looked up at the very end.
 */
#include "tools/content/ContactSheet.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "launcher/Png.h"

namespace {

struct Sheet {
    int width = 1328;
    std::vector<std::vector<uint8_t>> rows; // palette indexes, grown as drawn
    // Pixels left, right or above the sheet are dropped, but there is no lower limit: a pixel at
    // row y first adds every missing row up to y, filled with colour 2.
    void Put(int x, int y, uint8_t c) {
        if (x < 0 || x >= width || y < 0) return;
        while (int(rows.size()) <= y) rows.emplace_back(size_t(width), uint8_t(2));
        rows[size_t(y)][size_t(x)] = c;
    }
    void Blit(const Image& image, int x, int y, int scale, bool keepZero) {
        for (int py = 0; py < image.height * scale; ++py)
            for (int px = 0; px < image.width * scale; ++px) {
                // Each source pixel becomes a scale x scale square, since px / scale rounds down:
                // at scale 3, columns 3 to 5 show source column 1.
                const uint8_t c = image.At(px / scale, py / scale);
                if (c || keepZero) Put(x + px, y + py, c);
            }
    }
};

struct Sprite {
    const char* set;
    int frame;
    int x, y;
};

// The names are keys into the picture map and the sprite sets and must match their spelling and
// case; a missing one makes the lookup with at() throw. Sprite positions are in 320 x 200 screen
// pixels.
struct Composite {
    std::vector<const char*> pictures; // the first loaded, the rest laid over
    std::vector<Sprite> sprites;
};

const std::vector<Composite> Composites = {
    {{"BackMenu.gfx", "MainMenu.gfx"}, {{"Menu.spr", 0, 92, 48}, {"Menu.spr", 1, 173, 106}, {"Menu.spr", 2, 171, 125}}},
    {{"BackMenu.gfx", "MainMenu.gfx", "bewaard.gfx"}, {{"Menu.spr", 0, 92, 88}}},
    {{"BackMenu.gfx", "HelpMenu.gfx"}, {{"Menu.spr", 0, 86, 82}}},
    {{"BackMenu.gfx", "keuze.gfx"}, {{"Menu.spr", 0, 92, 109}}},
    {{"BackMenu.gfx", "story.gfx"}, {}},
    {{"BackMenu.gfx", "Thegame.gfx"}, {}},
    {{"BackMenu.gfx", "controls.gfx"}, {}},
    {{"BGround1.gfx", "Pause.gfx"}, {}},
    {{"BGround2.gfx", "Quit.gfx"}, {}},
    {{"BGround3.gfx", "TimeOver.gfx"}, {}},
    {{"BGround1.gfx", "Whoops.gfx"}, {}},
    {{"endFrame.gfx", "Wat.gfx"}, {}},
    {{"endFrame.gfx", "Jammer.gfx"}, {}},
    {{"endFrame.gfx", "SpelUit.gfx"}, {}},
    // The top strip and the team at their real size.
    {{"BGround2.gfx"},
     {{"arrows.spr", 2, 0, 4},
      {"Font.Spr", 1, 144, 4},
      {"Font.Spr", 2, 148, 4},
      {"GPibbet.Spr", 0, 155, 0},
      {"Font.Spr", 1, 217, 4},
      {"Font.Spr", 8, 221, 4},
      {"Font.Spr", 0, 225, 4},
      {"arrows.spr", 0, 63, 152},
      {"GPibbet.Spr", 1, 60, 160},
      {"PPibbet.Spr", 2, 76, 160},
      {"BPibbet.Spr", 3, 92, 160},
      {"DPibbet.Spr", 20, 108, 160},
      {"LPibbet.Spr", 21, 124, 160},
      {"NPibbet.Spr", 6, 140, 160},
      {"BPibbet.Spr", 10, 160, 178},
      {"DPibbet.Spr", 13, 180, 160},
      {"PPibbet.Spr", 16, 200, 160}}},
    {{"BGround1.gfx"},
     {{"arrows.spr", 3, 0, 4},
      {"arrows.spr", 1, 63, 153},
      {"GPibbet.Spr", 6, 60, 160},
      {"PPibbet.Spr", 7, 76, 160},
      {"BPibbet.Spr", 8, 92, 160},
      {"DPibbet.Spr", 5, 108, 160},
      {"LPibbet.Spr", 6, 124, 160},
      {"NPibbet.Spr", 7, 140, 160},
      {"arrows.spr", 4, 240, 4}}},
};

Image Compose(const Composite& composite, const std::map<std::string, Image>& pictures, const ContentLibrary& library) {
    Image screen(320, 200);
    for (size_t i = 0; i < composite.pictures.size(); ++i) {
        const Image& picture = pictures.at(composite.pictures[i]);
        // Pixels are copied by plain index, so each picture must be 320 x 200 like the screen. The
        // first one also sets its zeros; in later ones colour 0 lets the picture below show.
        for (size_t p = 0; p < picture.pixels.size(); ++p)
            if (i == 0 || picture.pixels[p]) screen.pixels[p] = picture.pixels[p];
    }
    for (const Sprite& s : composite.sprites) {
        const Image& frame = library.spriteSets.at(s.set).at(size_t(s.frame));
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.At(x, y)) screen.Put(s.x + x, s.y + y, frame.At(x, y));
    }
    return screen;
}

// Pictures four to a row, 1:1, then the composed screens, then the palette and the sprites.
int Gallery(Sheet& sheet, const std::vector<Image>& images, int y) {
    // A cell is 330 x 208, which leaves 10 and 8 pixels between screens. Image 5 goes to column 1,
    // row 1: x = 338, y + 208.
    for (size_t i = 0; i < images.size(); ++i)
        sheet.Blit(images[i], 8 + int(i % 4) * 330, y + int(i / 4) * 208, 1, true);
    // Rounds up to whole rows: five images take two rows, so the next block starts 2 * 208 + 8 =
    // 424 further down.
    return y + int((images.size() + 3) / 4) * 208 + 8;
}

} // namespace

void WriteContactSheet(const std::string& path, const std::map<std::string, Image>& pictures,
                       const ContentLibrary& library) {
    Sheet sheet;
    std::vector<Image> all;
    for (const auto& [name, picture] : pictures) all.push_back(picture);
    int y = Gallery(sheet, all, 8);
    std::vector<Image> composed;
    for (const Composite& c : Composites) composed.push_back(Compose(c, pictures, library));
    y = Gallery(sheet, composed, y);
    // Two rows of 128 bars, each 5 x 16. Colour 130 is the third bar of the second row, at x = 28
    // and y + 20.
    for (int i = 0; i < 256; ++i)
        for (int dy = 0; dy < 16; ++dy)
            for (int dx = 0; dx < 5; ++dx) sheet.Put(8 + (i % 128) * 10 + dx, y + (i / 128) * 20 + dy, uint8_t(i));
    y += 48;
    for (const auto& [name, frames] : library.spriteSets) {
        int x = 8, rowHeight = 0;
        for (const Image& frame : frames) {
            // Narrow frames are enlarged more, to keep small sprites readable: 16 pixels wide
            // become 80, while 24 become 72.
            const int scale = frame.width > 16 ? 3 : 5;
            // A frame that would cross the right margin starts a new line below the tallest frame
            // of the current one.
            if (x + frame.width * scale > sheet.width - 8) x = 8, y += rowHeight + 6, rowHeight = 0;
            // Fills the area of the frame and a one-pixel border with colour 5. The blit after it
            // skips zeros, so colour 5 also marks the transparent pixels; in the other order the
            // frame would be covered.
            for (int py = -1; py <= frame.height * scale; ++py)
                for (int px = -1; px <= frame.width * scale; ++px) sheet.Put(x + px, y + py, 5);
            sheet.Blit(frame, x, y, scale, false);
            x += frame.width * scale + 6;
            rowHeight = std::max(rowHeight, frame.height * scale);
        }
        y += rowHeight + 14;
    }
    const size_t height = sheet.rows.size();
    std::vector<uint8_t> rgb(height * size_t(sheet.width) * 3);
    for (size_t r = 0; r < height; ++r)
        for (size_t x = 0; x < size_t(sheet.width); ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = library.palette.colours[size_t(sheet.rows[r][x]) * 3 + c];
                // Widens 6-bit components to 8 bits by repeating the top bits at the bottom, so 63
                // becomes 252 + 3 = 255 and 32 becomes 130. A plain shift would leave white at
                // 252.
                rgb[(r * size_t(sheet.width) + x) * 3 + c] = uint8_t((v << 2) | (v >> 4));
            }
    if (!WritePng(path, sheet.width, int(height), rgb)) throw std::runtime_error("cannot write " + path);
}
