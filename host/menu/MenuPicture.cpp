/*
 * Draws the menu over the picture and finds the row under a point. Drawing and hit testing both
 * work out the same Layout afresh from the Menu, so nothing is stored between them, but a change
 * to the row geometry has to reach both. A touch is turned into a chosen row and a key press, and
 * so ends in Menu::Press as the keys do.
 */
#include "host/menu/MenuPicture.h"

#include <algorithm>

#include "host/menu/MenuTexts.h"

namespace {

constexpr int DimPercent = 35;
constexpr int VisibleRows = 13;
constexpr int Margin = 10, ValueGap = 16, MinPanelW = 200;

// As large as the page's rows need, centred: the game stays in sight around it.
struct Panel {
    int x = 0, y = 0, w = 0, h = 0;
    // The title sits in these 22 pixels; PanelFor counts the same 22 in the height.
    int RowsY() const { return y + 22; }
};

// The widest row or foot line sets the width, within 200 and the canvas less 8. A label of 60 with
// a value of 40 needs 60 + 16 + 40 + 20 = 136, so the panel stays at 200.
Panel PanelFor(const std::vector<MenuRow>& rows, const std::vector<std::string>& lines) {
    const Lettering& font = MenuLettering();
    int w = MinPanelW;
    for (const MenuRow& r : rows)
        w = std::max(w, font.Width(r.label) + (r.value.empty() ? 0 : ValueGap + font.Width(r.value)) + 2 * Margin);
    for (const std::string& line : lines) w = std::max(w, font.Width(line) + 2 * Margin);
    w = std::min(w, CanvasWidth - 8);
    const int shown = std::min(static_cast<int>(rows.size()), VisibleRows);
    // Room for both foot lines is always counted, so the panel keeps its height when a message
    // comes or goes.
    const int h = 22 + shown * Lettering::LineHeight + 6 + 2 * Lettering::LineHeight + 4;
    return {(CanvasWidth - w) / 2, (CanvasHeight - h) / 2, w, h};
}

// The colours are looked up when a Colours is made; the drawing functions keep a static one, so
// that happens on their first call and not at every picture.
struct Colours {
    Rgb panel = MenuColour("haze", 0);
    Rgb edge = MenuColour("gold", 2);
    Rgb title = MenuColour("gold", 3);
    Rgb text = MenuColour("grey", 3);
    Rgb chosen = MenuColour("violet", 1);
    Rgb chosenText = MenuColour("white");
    Rgb quiet = MenuColour("grey", 2);
    Rgb news = MenuColour("lava", 3);
};

Text PageTitle(MenuPage page) {
    switch (page) {
    case MenuPage::Main: return Text::MenuTitle;
    case MenuPage::Levels: return Text::Levels;
    case MenuPage::Options: return Text::Options;
    case MenuPage::Keys: return Text::Keys;
    }
    return Text::MenuTitle;
}

void Centred(Canvas& canvas, int y, const std::string& text, Rgb colour) {
    const Lettering& font = MenuLettering();
    font.Draw(canvas, (CanvasWidth - font.Width(text)) / 2, y, text, colour);
}

struct Layout {
    std::vector<MenuRow> rows;
    std::string news, hint;
    Panel panel;
    int first = 0; // the first row shown
    int shown = 0;
};

Layout LayoutOf(const Menu& menu) {
    Layout l;
    const std::string& lang = menu.settings.language;
    l.rows = menu.Rows();
    l.news = menu.Listening() ? Say(Text::PressAKey, lang) : menu.message;
    l.hint = Say(Text::Choose, lang) + "   " + Say(Text::BackHint, lang);
    l.panel = PanelFor(l.rows, {l.news, l.hint});
    const int count = static_cast<int>(l.rows.size());
    // Keeps the chosen row in the middle where it can. Of 30 rows, row 20 gives 20 - 6 = 14 and
    // shows 14 to 26; row 29 gives 23, held to 17, and shows 17 to 29. With 13 rows or fewer the
    // inner max makes the upper bound 0, as clamp's bounds must not cross.
    l.first = std::clamp(menu.row - VisibleRows / 2, 0, std::max(0, count - VisibleRows));
    l.shown = std::min(count - l.first, VisibleRows);
    return l;
}

} // namespace

void DrawMenu(Canvas& canvas, const Menu& menu) {
    static const Colours colours;
    const Lettering& font = MenuLettering();
    const std::string& lang = menu.settings.language;
    const Layout l = LayoutOf(menu);
    const Panel& p = l.panel;
    Dim(canvas, DimPercent);
    FillBox(canvas, p.x, p.y, p.w, p.h, colours.panel);
    FrameBox(canvas, p.x, p.y, p.w, p.h, colours.edge);
    std::string title = Say(PageTitle(menu.page), lang);
    if (menu.page == MenuPage::Levels) title += ":  " + DifficultyLabel(menu.difficulty, lang);
    Centred(canvas, p.y + 6, title, colours.title);

    for (int i = l.first; i < l.first + l.shown; ++i) {
        const MenuRow& r = l.rows[static_cast<size_t>(i)];
        const int y = p.RowsY() + (i - l.first) * Lettering::LineHeight;
        const bool chosen = i == menu.row;
        // The bar begins 2 pixels above the text; MenuRowAt adds the same 2, so a point on the bar
        // finds its row.
        if (chosen) FillBox(canvas, p.x + 4, y - 2, p.w - 8, Lettering::LineHeight, colours.chosen);
        const Rgb ink = chosen ? colours.chosenText : colours.text;
        font.Draw(canvas, p.x + Margin, y, r.label, ink);
        if (!r.value.empty()) font.Draw(canvas, p.x + p.w - Margin - font.Width(r.value), y, r.value, ink);
    }
    // With the height from PanelFor this lies 8 pixels below the end of the last row, whatever the
    // number of rows.
    const int footY = p.y + p.h - 2 * Lettering::LineHeight - 2;
    if (!l.news.empty()) Centred(canvas, footY, l.news, colours.news);
    Centred(canvas, footY + Lettering::LineHeight, l.hint, colours.quiet);
}

int MenuRowAt(const Menu& menu, int x, int y) {
    const Layout l = LayoutOf(menu);
    const Panel& p = l.panel;
    if (x < p.x || x >= p.x + p.w) return -1;
    const int at = (y - p.RowsY() + 2);
    // The test for below zero must come before the division: -1 divided by the line height rounds
    // to 0 and would pass for the first row shown.
    if (at < 0 || at >= l.shown * Lettering::LineHeight) return -1;
    return l.first + at / Lettering::LineHeight;
}

// A value is set by its halves (left lower, right higher); anything else is chosen. Outside
// the rows is back.
MenuAction TouchMenu(Menu& menu, int x, int y) {
    const int row = MenuRowAt(menu, x, y);
    if (row < 0) return menu.Press(MenuKey::Back);
    // Press is given only a key, so the touched row has to be in the menu before it is called.
    menu.row = row;
    const MenuRow r = menu.Rows()[static_cast<size_t>(row)];
    // Levels and game keys may show a value too, but a touch on them chooses instead of stepping
    // it.
    const bool setsValue = !r.value.empty() && r.item != MenuItem::Level && r.item != MenuItem::GameKey;
    if (!setsValue) return menu.Press(MenuKey::Choose);
    // The panel is centred, so the canvas's middle is also the row's middle.
    return menu.Press(x < CanvasWidth / 2 ? MenuKey::Left : MenuKey::Right);
}

void DrawPauseMark(Canvas& canvas) {
    static const Colours colours;
    constexpr int X = CanvasWidth - 18, Y = 4, Size = 14;
    FillBox(canvas, X, Y, Size, Size, colours.panel);
    FrameBox(canvas, X, Y, Size, Size, colours.edge);
    // Two bars of 2 pixels, each 4 in from its side of the 14 wide box: at X + 4 and X + 8.
    FillBox(canvas, X + 4, Y + 3, 2, Size - 6, colours.chosenText);
    FillBox(canvas, X + Size - 6, Y + 3, 2, Size - 6, colours.chosenText);
}

void DrawMenuHint(Canvas& canvas, const std::string& language) {
    static const Colours colours;
    const Lettering& font = MenuLettering();
    const std::string text = Say(Text::MenuHint, language);
    const int w = font.Width(text) + 6, h = Lettering::LineHeight + 2;
    FillBox(canvas, 2, CanvasHeight - h - 2, w, h, colours.panel);
    font.Draw(canvas, 5, CanvasHeight - h + 1, text, colours.chosenText);
}
