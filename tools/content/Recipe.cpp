/*
 * Paints a picture by running a text recipe line by line. PaintRecipe sets up a Painter with an
 * empty page, and Run looks up each line's first word in the Commands table and calls the function
 * found, which reads its arguments by position and draws on the page. "include" enters Run again
 * with the same Painter, so the included lines draw on the same page. Styles live in the shared
 * ContentLibrary and not in the Painter, so they outlast the recipe that defines them and are
 * visible to those painted after it.
 */
#include "tools/content/Recipe.h"

#include <sstream>

#include "tools/content/Scenery.h"
#include "tools/content/Source.h"
#include "tools/content/Terrain.h"

namespace {

// `folder` is that of the recipe PaintRecipe was given. It doesn't change during an include, so
// nested includes are also found relative to the top recipe.
struct Painter {
    Image canvas{320, 200};
    ContentLibrary& library;
    std::filesystem::path folder;
};

using Command = void (*)(const SourceLine&, Painter&);

Rect RectAt(const SourceLine& l, size_t i) { return {l.Int(i), l.Int(i + 1), l.Int(i + 2), l.Int(i + 3)}; }
uint8_t ColourAt(const SourceLine& l, size_t i, const Painter& p) {
    return uint8_t(p.library.palette.Colour(l.Word(i)));
}
ColourRange RangeAt(const SourceLine& l, size_t i, const Painter& p) { return p.library.palette.Range(l.Word(i)); }
// Recipes hold whole percentages: 85 becomes 0.85.
double PercentAt(const SourceLine& l, size_t i) { return l.Int(i) / 100.0; }

// The style must have been defined by a line that ran earlier. The reference points into the
// library's map and stays valid while other styles are added.
const TextStyle& StyleAt(const SourceLine& l, size_t i, const Painter& p) {
    const auto it = p.library.styles.find(l.Word(i));
    if (it == p.library.styles.end()) l.Fail("no text style " + l.Word(i));
    return it->second;
}

// Declared early because of a circle: Commands names Include, Include calls Run, and Run reads
// Commands.
void Include(const SourceLine& l, Painter& p);

// The text as written in the recipe is the key to its translation, so changing a text in a recipe
// means changing its entry in the translations as well.
const std::string& TextAt(const SourceLine& l, size_t i, const Painter& p) {
    const std::string& text = l.Word(i);
    if (!p.library.texts) return text;
    const auto it = p.library.texts->find(text);
    if (it == p.library.texts->end()) l.Fail("no English for \"" + text + "\" in content/english.txt");
    return it->second;
}

// Arguments are name, fill range, outline, shadow and scale, then any of bold and flat. A "-" for
// outline or shadow is stored as -1, which no palette index uses. Defining a name again replaces
// the old style.
void Style(const SourceLine& l, Painter& p) {
    TextStyle style;
    style.fill = RangeAt(l, 2, p);
    style.outline = l.Word(3) == "-" ? -1 : ColourAt(l, 3, p);
    style.shadow = l.Word(4) == "-" ? -1 : ColourAt(l, 4, p);
    style.scale = l.Int(5);
    for (size_t i = 6; i < l.words.size(); ++i) {
        if (l.words[i] == "bold") style.bold = true;
        else if (l.words[i] == "flat") style.flat = true;
        else l.Fail("a style ends with bold or flat");
    }
    p.library.styles[l.Word(1)] = style;
}

// Words split into lines no wider than the width; '|' breaks a line, '||' leaves one empty.
std::vector<std::string> Wrap(const Font& font, const std::string& text, int width, const TextStyle& style) {
    // Starting with one empty line keeps lines.back() valid, and an empty text comes back as one
    // empty line.
    std::vector<std::string> lines(1);
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Bars count only as separate words, with spaces round them. "a | b" gives two lines; "a
        // || b" gives "a", an empty line and "b".
        if (word == "|" || word == "||") {
            lines.emplace_back();
            if (word == "||") lines.emplace_back();
            continue;
        }
        const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
        // A word wider than the width still gets a line to itself, since an empty line accepts
        // whatever comes first.
        if (!lines.back().empty() && TextWidth(font, joined, style) > width) lines.push_back(word);
        else lines.back() = joined;
    }
    return lines;
}

// Arguments are x, y, width, line step, style and text.
void Para(const SourceLine& l, Painter& p) {
    const TextStyle& style = StyleAt(l, 5, p);
    int y = l.Int(2);
    for (const std::string& line : Wrap(p.library.font, TextAt(l, 6, p), l.Int(3), style)) {
        // An empty line draws nothing but still moves y down by the line step, which makes the gap
        // between paragraphs.
        if (!line.empty()) DrawText(p.canvas, p.library.font, l.Int(1), y, line, style);
        y += l.Int(4);
    }
}

void CentreAt(const SourceLine& l, Painter& p) {
    const TextStyle& style = StyleAt(l, 3, p);
    const std::string& text = TextAt(l, 4, p);
    // Half the width is taken off x in whole pixels: a 51 pixel text centred on 160 starts at 135.
    const int width = TextWidth(p.library.font, text, style);
    DrawText(p.canvas, p.library.font, l.Int(1) - width / 2, l.Int(2), text, style);
}

void Sprite(const SourceLine& l, Painter& p) {
    const auto set = p.library.spriteSets.find(l.Word(1));
    // The set and frame number are checked before the frame is indexed below; that relies on Fail
    // not returning.
    if (set == p.library.spriteSets.end() || l.Int(2) < 0 || l.Int(2) >= int(set->second.size()))
        l.Fail("no such sprite frame");
    const Image& frame = set->second[size_t(l.Int(2))];
    const int scale = l.words.size() > 5 ? l.Int(5) : 1;
    // Each frame pixel becomes a block of scale by scale pixels: at scale 2, columns 0 and 1 both
    // read frame column 0. Colour 0 is skipped, so the canvas shows through.
    for (int y = 0; y < frame.height * scale; ++y)
        for (int x = 0; x < frame.width * scale; ++x)
            if (const uint8_t c = frame.At(x / scale, y / scale)) p.canvas.Put(l.Int(3) + x, l.Int(4) + y, c);
}

// The order matters: the shadow goes down first and is mostly covered by the texture, and Bevel
// shades the texture's pixels, so it must come last. For x 10 and width 20 the shadow spans 13 to
// 33, the texture 10 to 29 and the outline sits at 30, leaving three columns of shadow in view.
void Panel(const SourceLine& l, Painter& p) {
    const Rect r = RectAt(l, 3);
    FillRect(p.canvas, {r.x + 3, r.y + 3, r.w + 1, r.h + 1}, uint8_t(p.library.palette.Colour("outline")));
    DrawTexture(p.canvas, l.Word(1), l.Int(2), r, p.library.palette);
    Bevel(p.canvas, r, 2, p.library.palette);
}

// The one pixel border lies inside the rectangle, hence the -1 on the far sides; the interior is
// left untouched.
void Box(const SourceLine& l, Painter& p) {
    const Rect r = RectAt(l, 1);
    const uint8_t c = ColourAt(l, 5, p);
    FillRect(p.canvas, {r.x, r.y, r.w, 1}, c);
    FillRect(p.canvas, {r.x, r.y + r.h - 1, r.w, 1}, c);
    FillRect(p.canvas, {r.x, r.y, 1, r.h}, c);
    FillRect(p.canvas, {r.x + r.w - 1, r.y, 1, r.h}, c);
}

// Command functions by the first word of a line; word 0 is the command itself, so arguments start
// at 1. "file" does nothing here because RecipeTarget reads it. "base" replaces the whole canvas,
// so whatever was painted before it is lost.
const std::map<std::string, Command> Commands = {
    {"file", [](const SourceLine&, Painter&) {}},
    {"include", Include},
    {"style", Style},
    {"base", [](const SourceLine& l, Painter& p) { p.canvas = p.library.picture(l.Word(1)); }},
    {"fill",
     [](const SourceLine& l, Painter& p) {
         FillRect(p.canvas, {0, 0, 320, 200}, ColourAt(l, 1, p));
     }},
    {"rect", [](const SourceLine& l, Painter& p) { FillRect(p.canvas, RectAt(l, 1), ColourAt(l, 5, p)); }},
    {"box", Box},
    {"gradient",
     [](const SourceLine& l, Painter& p) {
         VerticalGradient(p.canvas, RectAt(l, 1), RangeAt(l, 5, p), PercentAt(l, 6), PercentAt(l, 7));
     }},
    {"ridge",
     [](const SourceLine& l, Painter& p) {
         DrawRidge(p.canvas, l.Int(1), RectAt(l, 2), l.Int(6), l.Int(7), RangeAt(l, 8, p), PercentAt(l, 9));
     }},
    {"clouds", [](const SourceLine& l,
                  Painter& p) { DrawClouds(p.canvas, l.Int(1), RectAt(l, 2), RangeAt(l, 6, p), PercentAt(l, 7)); }},
    {"stars",
     [](const SourceLine& l, Painter& p) { DrawStars(p.canvas, l.Int(1), l.Int(2), RectAt(l, 3), p.library.palette); }},
    {"trees",
     [](const SourceLine& l, Painter& p) { DrawTrees(p.canvas, l.Int(1), l.Int(2), RectAt(l, 3), RangeAt(l, 7, p)); }},
    {"spikes",
     [](const SourceLine& l, Painter& p) {
         // Any word other than "down" makes the spikes stand up.
         DrawSpikes(p.canvas, l.Int(1), l.Int(2), RectAt(l, 3), RangeAt(l, 7, p), l.Word(8) == "down");
     }},
    {"texture", [](const SourceLine& l,
                   Painter& p) { DrawTexture(p.canvas, l.Word(1), l.Int(2), RectAt(l, 3), p.library.palette); }},
    {"shade", [](const SourceLine& l, Painter& p) { ShadeArea(p.canvas, RectAt(l, 1), l.Int(5), p.library.palette); }},
    {"bevel", [](const SourceLine& l, Painter& p) { Bevel(p.canvas, RectAt(l, 1), l.Int(5), p.library.palette); }},
    {"panel", Panel},
    {"disc",
     [](const SourceLine& l, Painter& p) { ShadedDisc(p.canvas, l.Int(1), l.Int(2), l.Int(3), RangeAt(l, 4, p)); }},
    {"text",
     [](const SourceLine& l, Painter& p) {
         DrawText(p.canvas, p.library.font, l.Int(1), l.Int(2), TextAt(l, 4, p), StyleAt(l, 3, p));
     }},
    {"centre",
     [](const SourceLine& l, Painter& p) {
         // The line is copied so that x 160, the middle of the page, can be slipped in after the
         // command; the other words then sit where CentreAt expects them.
         SourceLine at = l;
         at.words.insert(at.words.begin() + 1, "160");
         CentreAt(at, p);
     }},
    {"centreat", CentreAt},
    {"para", Para},
    {"sprite", Sprite},
    {"terrain",
     [](const SourceLine& l, Painter& p) {
         Image swatch;
         // An error from the terrain code is passed on through Fail, so it is reported against
         // this recipe line.
         try {
             swatch = TerrainSwatch(l.Word(1), l.Int(4), l.Int(5), p.library.palette);
         } catch (const ContentError& e) { l.Fail(e.what()); }
         for (int y = 0; y < swatch.height; ++y)
             for (int x = 0; x < swatch.width; ++x)
                 if (const uint8_t c = swatch.At(x, y)) p.canvas.Put(l.Int(2) + x, l.Int(3) + y, c);
     }},
};

// Later lines paint over earlier ones. An unknown command stops the whole run instead of being
// skipped.
void Run(const std::filesystem::path& path, Painter& p) {
    for (const SourceLine& line : ReadSource(path)) {
        if (line.words.empty()) continue;
        const auto it = Commands.find(line.words[0]);
        if (it == Commands.end()) line.Fail("unknown command " + line.words[0]);
        it->second(line, p);
    }
}

void Include(const SourceLine& l, Painter& p) { Run(p.folder / l.Word(1), p); }

} // namespace

// The first two-word "file" line decides. Included files are not searched, and an empty result
// makes Recipes leave the source out.
std::string RecipeTarget(const std::filesystem::path& recipe) {
    for (const SourceLine& line : ReadSource(recipe))
        if (line.words.size() == 2 && line.words[0] == "file") return line.words[1];
    return {};
}

std::map<std::string, std::string> ReadTexts(const std::filesystem::path& path) {
    std::map<std::string, std::string> texts;
    for (const SourceLine& line : ReadSource(path)) {
        if (line.words.empty()) continue;
        if (line.words.size() != 2) line.Fail("a line holds a text and its translation, each in quotes");
        // emplace doesn't replace an existing entry, so a repeated text is caught here and not
        // silently overridden.
        if (!texts.emplace(line.words[0], line.words[1]).second) line.Fail("\"" + line.words[0] + "\" twice");
    }
    return texts;
}

// The page is new for each recipe, but the library is shared, so the recipe can use and redefine
// styles set by earlier ones.
Image PaintRecipe(const std::filesystem::path& recipe, ContentLibrary& library) {
    Painter painter{Image(320, 200), library, recipe.parent_path()};
    Run(recipe, painter);
    return painter.canvas;
}
