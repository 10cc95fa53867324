// The help pages and the difficulty choice: two small cursor menus reached from the main menu.
#include <array>
#include <vector>

#include "game/GameState.h"
#include "input/Keyboard.h"
#include "platform/Machine.h"
#include "screens/Screens.h"
#include "sound/SamplePlayback.h"
#include "video/Pictures.h"

namespace {

// Entries are numbered from 1, so the first cursor of the help menu stands at 62 + 20 = 82.
struct CursorMenuLayout {
    const char* picture;
    uint8_t entries;
    int16_t cursorX;
    int16_t cursorTopY; // the cursor of entry n is at cursorTopY + 20 n
    bool tickBeforeCursor;
};

constexpr CursorMenuLayout HelpLayout{"HelpMenu.gfx", 4, 86, 62, true};
constexpr CursorMenuLayout DifficultyLayout{"keuze.gfx", 3, 92, 69, false};

struct TopicPage {
    const char* picture;
    bool laidOver; // over backmenu.gfx, else a full picture
};

// Indexed by the cursor, hence the empty row 0. HelpBack has no row and must not reach
// ShowHelpTopic.
const std::array<std::vector<TopicPage>, 4> HelpTopics{{
    {},
    {{"story.gfx", true}},
    {{"Thegame.gfx", true}, {"Thegame1.gfx", false}, {"Thegame2.gfx", false}},
    {{"controls.gfx", true}},
}};

constexpr uint8_t HelpBack = 4;

void PlayTickIfSoundOn() {
    if (Game.SoundOn) PlaySample(Game.Samples[SampleNo::Tick]);
}

// Copying the work page first wipes the old cursor. The picture is completed on the scratch page
// and goes to the screen after the retrace wait.
void RedrawCursorMenu(const CursorMenuLayout& menu, uint8_t cursor) {
    CopyPage(WorkPage(), ScratchPage());
    if (menu.tickBeforeCursor) PlayTickIfSoundOn();
    DrawSprite(menu.cursorX, static_cast<int16_t>(menu.cursorTopY + 20 * cursor), Game.MenuSprites[0], ScratchPage());
    if (!menu.tickBeforeCursor) PlayTickIfSoundOn();
    WaitRetrace();
    CopyPage(ScratchPage(), VgaScreen);
}

// Until Enter or Esc; returns with Esc possibly still held and Enter released.
void RunCursorMenu(const CursorMenuLayout& menu, uint8_t& cursor, uint8_t& drawn) {
    while (true) {
        // The callers start drawn at 0, which is no entry, so the first pass always draws.
        if (cursor != drawn) RedrawCursorMenu(menu, cursor);
        drawn = cursor;
        MoveMenuCursor(cursor);
        // Wraps at both ends: 0 becomes the last entry, and one past the last becomes 1.
        if (cursor == 0) cursor = menu.entries;
        else if (cursor > menu.entries) cursor = 1;
        if (Keyboard.KeyEnter || Keyboard.KeyEsc) break;
        // Sleeps only if the cursor stayed put; a moved one is redrawn at once.
        if (cursor == drawn) WaitForInterrupt();
    }
    if (Game.SoundOn) PlaySample(Game.Samples[SampleNo::Space]);
    // Without this wait, the same press of Enter could also be taken by whatever follows. Esc is
    // left alone because the callers test it to tell the two ways out apart.
    WaitWhileHeld(Keyboard.KeyEnter);
}

void ShowHelpTopic(uint8_t topic) {
    Palette palette{};
    for (const TopicPage& page : HelpTopics[topic]) {
        if (page.laidOver) OverlayPicture(0, 0, page.picture, palette, ScratchPage());
        else LoadPicture(0, 0, page.picture, palette, ScratchPage());
        CopyPage(ScratchPage(), VgaScreen);
        WaitKeyStroke();
    }
}

} // namespace

uint8_t HelpMenu() {
    LoadMenuPicture(HelpLayout.picture);
    uint8_t cursor = 1, drawn = 0;
    while (true) {
        RunCursorMenu(HelpLayout, cursor, drawn);
        if (Keyboard.KeyEsc) {
            // 0 stands for leaving by Esc, since no entry has that number.
            cursor = 0;
            WaitWhileHeld(Keyboard.KeyEsc);
        }
        Palette palette{};
        // Has to come before ShowHelpTopic, whose first page may be laid over this picture on the
        // scratch page.
        LoadPicture(0, 0, "backmenu.gfx", palette, ScratchPage());
        if (cursor == 0 || cursor == HelpBack) return 0;
        ShowHelpTopic(cursor);
        // Any value other than the cursor forces a redraw, needed because a help page now covers
        // the menu.
        drawn = static_cast<uint8_t>(cursor + 1); // the menu again, the cursor on the topic just read
    }
}

uint8_t ChooseDifficulty() {
    LoadMenuPicture(DifficultyLayout.picture);
    uint8_t cursor = 1, drawn = 0;
    RunCursorMenu(DifficultyLayout, cursor, drawn);
    // Esc keeps the present difficulty; otherwise entries 1 to 3 give 0 to 2.
    if (Keyboard.KeyEsc) return Game.Difficulty;
    return static_cast<uint8_t>(cursor - 1);
}
