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

std::vector<fs::path> SourcesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void CompileSprites(const fs::path& content, const fs::path& data, ContentLibrary& library) {
    for (const fs::path& source : SourcesIn(content / "sprites")) {
        const SpriteBook book = ReadSpriteBook(source);
        for (const SpriteSetSource& set : book.sets) {
            std::vector<Image> frames = BuildSpriteSet(book, set, library.palette);
            WriteFileBytes((data / set.file).string(), EncodeSpriteSet(frames));
            library.spriteSets[set.file] = std::move(frames);
        }
    }
}

std::map<std::string, Image> CompilePictures(const fs::path& content, const fs::path& data, ContentLibrary& library) {
    std::map<std::string, fs::path> recipes;
    for (const fs::path& source : SourcesIn(content / "pictures"))
        if (std::string target = RecipeTarget(source); !target.empty()) recipes[target] = source;
    std::map<std::string, Image> pictures;
    library.picture = [&](const std::string& name) -> const Image& {
        if (const auto done = pictures.find(name); done != pictures.end()) return done->second;
        const auto recipe = recipes.find(name);
        if (recipe == recipes.end()) throw ContentError("no recipe for picture " + name);
        Image image = PaintRecipe(recipe->second, library);
        return pictures[name] = std::move(image);
    };
    for (const auto& [name, recipe] : recipes) {
        WriteFileBytes((data / name).string(), EncodePcx(library.picture(name), library.palette.colours));
    }
    return pictures;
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
        library.palette = ReadPaletteSource(content / "palette.txt");
        library.font = ReadFont(content / "font.txt");
        WriteFileBytes((data / "Pibbets.pal").string(), EncodePaletteFile(library.palette.colours));
        fs::copy_file(content / "sound.cfg", data / "sound.cfg", fs::copy_options::overwrite_existing);
        CompileSprites(content, data, library);
        WriteIcons(argv[6], library.spriteSets.at("GPibbet.Spr").at(0), library.palette.colours); // the Leader
        const std::map<std::string, Image> pictures = CompilePictures(content, data, library);
        WriteContactSheet(argv[3], pictures, library);
        CompileLevels(content, data, argv[4], argv[5], library, pictures);
    } catch (const std::exception& e) {
        std::cerr << "pibbets_content: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
