#include "host/menu/MenuPicture.h"

#include <algorithm>

#include "host/menu/MenuTexts.h"

namespace {

constexpr int DimPercent = 35;
constexpr int PanelX = 16, PanelY = 10, PanelW = CanvasWidth - 2 * PanelX, PanelH = CanvasHeight - 2 * PanelY;
constexpr int RowsY = PanelY + 22, VisibleRows = 13;
constexpr int TextLeft = PanelX + 10, TextRight = PanelX + PanelW - 10;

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

} // namespace

void DrawMenu(Canvas& canvas, const Menu& menu) {
    static const Colours colours;
    const Lettering& font = MenuLettering();
    const std::string& lang = menu.settings.language;
    Dim(canvas, DimPercent);
    FillBox(canvas, PanelX, PanelY, PanelW, PanelH, colours.panel);
    FrameBox(canvas, PanelX, PanelY, PanelW, PanelH, colours.edge);
    Centred(canvas, PanelY + 6, Say(PageTitle(menu.page), lang), colours.title);

    const std::vector<MenuRow> rows = menu.Rows();
    const int count = static_cast<int>(rows.size());
    const int first = std::clamp(menu.row - VisibleRows / 2, 0, std::max(0, count - VisibleRows));
    for (int i = first; i < std::min(count, first + VisibleRows); ++i) {
        const MenuRow& r = rows[static_cast<size_t>(i)];
        const int y = RowsY + (i - first) * Lettering::LineHeight;
        const bool chosen = i == menu.row;
        if (chosen) FillBox(canvas, PanelX + 4, y - 2, PanelW - 8, Lettering::LineHeight, colours.chosen);
        const Rgb ink = chosen ? colours.chosenText : colours.text;
        font.Draw(canvas, TextLeft, y, r.label, ink);
        if (!r.value.empty()) font.Draw(canvas, TextRight - font.Width(r.value), y, r.value, ink);
    }
    const int footY = PanelY + PanelH - 2 * Lettering::LineHeight - 2;
    if (menu.Listening()) Centred(canvas, footY, Say(Text::PressAKey, lang), colours.news);
    else if (!menu.message.empty()) Centred(canvas, footY, menu.message, colours.news);
    Centred(canvas, footY + Lettering::LineHeight, Say(Text::Choose, lang) + "   " + Say(Text::BackHint, lang),
            colours.quiet);
}

void DrawPauseMark(Canvas& canvas) {
    static const Colours colours;
    constexpr int X = CanvasWidth - 18, Y = 4, Size = 14;
    FillBox(canvas, X, Y, Size, Size, colours.panel);
    FrameBox(canvas, X, Y, Size, Size, colours.edge);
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
