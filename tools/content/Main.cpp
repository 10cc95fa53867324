// The content compiler: reads the text sources in content/ and writes every data file the
// game opens into the data folder, a contact sheet for review and the program's icon.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "tools/content/ContactSheet.h"
#include "tools/content/Icon.h"
#include "tools/content/Level.h"
#include "tools/content/Recipe.h"
#include "tools/content/Source.h"
#include "tools/content/SpriteSource.h"

namespace fs = std::filesystem;

namespace {

// Only files directly in the folder count. Directory iteration has no fixed order, so the sort
// keeps the order of work, and which of two rival files wins, the same on each run.
std::vector<fs::path> SourcesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Needs library.palette to be filled already. The finished frames stay in library.spriteSets under
// the set's file name, where the icon writer and the recipes' sprite command look them up.
void CompileSprites(const fs::path& content, const fs::path& data, ContentLibrary& library) {
    for (const fs::path& source : SourcesIn(content / "sprites")) {
        const SpriteBook book = ReadSpriteBook(source);
        for (const SpriteSetSource& set : book.sets) {
            std::vector<Image> frames = BuildSpriteSet(book, set, library.palette);
            // Encoding comes before the move on the next line, which empties `frames`.
            WriteFileBytes((data / set.file).string(), EncodeSpriteSet(frames));
            library.spriteSets[set.file] = std::move(frames);
        }
    }
}

// Maps target file name to recipe path. A source without a "file" line is left out, so a piece
// meant for "include" yields no picture of its own. If two recipes name the same target, the later
// path in sorted order wins.
std::map<std::string, fs::path> Recipes(const fs::path& content) {
    std::map<std::string, fs::path> recipes;
    for (const fs::path& source : SourcesIn(content / "pictures"))
        if (std::string target = RecipeTarget(source); !target.empty()) recipes[target] = source;
    return recipes;
}

// Every picture painted into `pictures`, which library.picture then serves.
void PaintPictures(const std::map<std::string, fs::path>& recipes, ContentLibrary& library,
                   std::map<std::string, Image>& pictures) {
    // The function holds references to `recipes` and `pictures`, so it may be called only while
    // both maps live. Each PaintPictures call replaces the previous function.
    library.picture = [&](const std::string& name) -> const Image& {
        if (const auto done = pictures.find(name); done != pictures.end()) return done->second;
        const auto recipe = recipes.find(name);
        if (recipe == recipes.end()) throw ContentError("no recipe for picture " + name);
        // A "base" command in the recipe calls library.picture again from in here, so pictures get
        // painted in the order they need each other, whatever the map order.
        Image image = PaintRecipe(recipe->second, library);
        // std::map keeps references to its entries valid when others are added, so the returned
        // picture stays good while more are painted.
        return pictures[name] = std::move(image);
    };
    for (const auto& [name, recipe] : recipes) library.picture(name);
}

void WritePictures(const std::map<std::string, Image>& pictures, const fs::path& folder,
                   const ContentLibrary& library) {
    for (const auto& [name, picture] : pictures)
        WriteFileBytes((folder / name).string(), EncodePcx(picture, library.palette.colours));
}

// The English set: the same recipes with the English texts. Only the pictures that differ
// are written: the game finds the rest in the data folder itself.
void CompileEnglish(const std::map<std::string, std::string>& texts, const fs::path& data, const fs::path& sheet,
                    const std::map<std::string, fs::path>& recipes, const std::map<std::string, Image>& dutch,
                    ContentLibrary& library) {
    const fs::path folder = data / "en";
    // Clears pictures from an earlier run; one that no longer differs from the Dutch set would
    // otherwise stay behind and be used.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::map<std::string, Image> english;
    // Switches TextAt to the translations for this one painting pass; the pointer goes back to
    // null so later painting uses the recipes' own texts.
    library.texts = &texts;
    PaintPictures(recipes, library, english);
    library.texts = nullptr;
    // Written before the equal pictures are erased, so the sheet shows the full English set. A
    // sheet named a.png gives a-en.png beside it.
    WriteContactSheet((sheet.parent_path() / (sheet.stem().string() + "-en.png")).string(), english, library);
    // Both sets come from the same recipes, so dutch.at finds each name.
    std::erase_if(english,
                  [&](const auto& picture) { return picture.second.pixels == dutch.at(picture.first).pixels; });
    WritePictures(english, folder, library);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr
            << "usage: pibbets_content CONTENT_DIR DATA_DIR CONTACT_SHEET.png SOLUTIONS_DIR LEVEL_SHEET.png ICON_DIR\n";
        return 64;
    }
    const fs::path content = argv[1], data = argv[2];
    try {
        fs::create_directories(data);
        ContentLibrary library;
        // Palette and font come first: sprites need the palette, and recipes need both.
        library.palette = ReadPaletteSource(content / "palette.txt");
        library.font = ReadFont(content / "font.txt");
        WriteFileBytes((data / "Pibbets.pal").string(), EncodePaletteFile(library.palette.colours));
        // Without overwrite_existing the copy would fail on the second run into the same folder.
        fs::copy_file(content / "sound.cfg", data / "sound.cfg", fs::copy_options::overwrite_existing);
        CompileSprites(content, data, library);
        WriteIcons(argv[6], library.spriteSets.at("GPibbet.Spr").at(0), library.palette.colours); // the Leader
        const std::map<std::string, fs::path> recipes = Recipes(content);
        std::map<std::string, Image> pictures;
        PaintPictures(recipes, library, pictures);
        WritePictures(pictures, data, library);
        const std::map<std::string, std::string> english = ReadTexts(content / "english.txt");
        CompileEnglish(english, data, argv[3], recipes, pictures, library);
        // `pictures` is already complete, so nothing is repainted. The call matters because it
        // points library.picture back at this map; CompileEnglish left it referring to its own
        // local map, which is gone by now.
        PaintPictures(recipes, library, pictures); // the levels are painted over the Dutch set
        WriteContactSheet(argv[3], pictures, library);
        CompileLevels(content, data, argv[4], argv[5], library, pictures, english);
    } catch (const std::exception& e) {
        // An exception from any step ends the run here with exit code 1; files written before it
        // stay in the data folder.
        std::cerr << "pibbets_content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
