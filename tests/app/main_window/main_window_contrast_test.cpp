// High contrast: every self-drawn part paints with the system's colours, and
// the popup menus keep the system's background.

#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "resources/command_ids.h"
#include "window/palette.h"
#include "window/qmenu.h"
#include "window/ui_colors.h"

using kiln::qwin::PartColor;
using kiln::qwin::UiPart;

namespace apptest {
namespace {

// Read by AnswerHighContrast, which SetUp installs as the high-contrast query. TearDown resets it
// to false.
bool highContrastOn = false;
bool AnswerHighContrast() {
    return highContrastOn;
}

// Colours no theme uses, so that a pixel of one can only come from the
// system's colour for that element.
const struct {
    // A GetSysColor/SetSysColors element index, paired with the colour the test gives it.
    int element;
    COLORREF colour;
} kSystemColours[] = {
    {COLOR_ACTIVECAPTION, RGB(1, 2, 3)},     {COLOR_INACTIVECAPTION, RGB(4, 5, 6)},
    {COLOR_CAPTIONTEXT, RGB(250, 251, 7)},   {COLOR_BTNFACE, RGB(8, 9, 10)},
    {COLOR_BTNTEXT, RGB(248, 247, 11)},      {COLOR_WINDOW, RGB(12, 13, 14)},
    {COLOR_WINDOWTEXT, RGB(246, 245, 15)},   {COLOR_HIGHLIGHT, RGB(16, 240, 17)},
    {COLOR_HIGHLIGHTTEXT, RGB(18, 19, 239)}, {COLOR_WINDOWFRAME, RGB(238, 20, 21)},
    {COLOR_HOTLIGHT, RGB(22, 237, 236)},
};

// Wine answers "off" to SPI_GETHIGHCONTRAST whatever is set, so the test
// answers the question itself; the system colours are really set, through
// SetSysColors, and put back afterwards.
class HighContrastTest : public MainWindowTest {
protected:
    // Three parallel vectors, filled at the same index: the element, its colour before the test,
    // and its test colour. SetSysColors takes them in that form.
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const auto& entry : kSystemColours) {
            elements.push_back(entry.element);
            saved.push_back(GetSysColor(entry.element));
            chosen.push_back(entry.colour);
        }
        kiln::qwin::SetHighContrastQuery(AnswerHighContrast);
    }
    // The base teardown runs first, then the recorded colours go back and the query is removed.
    // The flag is reset so the next test starts with high contrast off.
    void TearDown() override {
        MainWindowTest::TearDown();
        SetSysColors(static_cast<int>(elements.size()), elements.data(), saved.data());
        kiln::qwin::SetHighContrastQuery(nullptr);
        highContrastOn = false;
    }
    // Turns high contrast on or off as the system would tell the window.
    void SwitchHighContrast(bool on) {
        highContrastOn = on;
        if (on) SetSysColors(static_cast<int>(elements.size()), elements.data(), chosen.data());
        // Sent, not posted, so the window has reacted before the repaint starts.
        SendMessageW(window->GetHandle(), WM_SYSCOLORCHANGE, 0, 0);
        // RDW_UPDATENOW with RDW_ALLCHILDREN paints every child before returning, so pixels can be
        // read right away.
        RedrawWindow(window->GetHandle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    // An element missing from kSystemColours fails the test and returns CLR_INVALID, which no
    // pixel matches.
    COLORREF Chosen(int element) const {
        for (size_t i = 0; i < elements.size(); ++i) {
            if (elements[i] == element) return chosen[i];
        }
        ADD_FAILURE() << "no colour chosen for element " << element;
        return CLR_INVALID;
    }

    std::vector<int> elements;
    std::vector<COLORREF> saved;
    std::vector<COLORREF> chosen;
};

// Reads what is already painted in the window's client area; the callers repaint first.
COLORREF PixelOf(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// Each case is one point inside a self-drawn part. The on pass runs first, so the off pass runs
// with the system colours still set.
TEST_F(HighContrastTest, EverySelfDrawnPartPaintsWithTheSystemsColoursOnlyWhileHighContrastIsOn) {
    Start();
    const HWND caption = window->GetCaptionBar().GetHandle();
    const RECT minimise = window->GetCaptionBar().GetButtonRect(CaptionBar::Minimise);
    RECT toolbar, body;
    GetClientRect(window->GetToolbar().GetHandle(), &toolbar);
    const HWND page = window->GetWelcomeBrowser().GetNativePage().GetHandle();
    // A hidden page has no painted pixels to read.
    ASSERT_TRUE(IsWindowVisible(page));
    GetClientRect(page, &body);
    struct Case {
        const char* part;
        HWND window;
        POINT at;
        UiPart colour;
        int systemColour;
    };
    const Case cases[] = {
        {"caption", caption, {2, 2}, UiPart::Caption, COLOR_ACTIVECAPTION},
        {"minimise glyph", caption, {minimise.left + 20, 14}, UiPart::CaptionText, COLOR_CAPTIONTEXT},
        {"menu button edge", window->GetMenuButton().GetHandle(), {0, 5}, UiPart::MenuButtonEdge, COLOR_WINDOWFRAME},
        {"menu button face", window->GetMenuButton().GetHandle(), {3, 1}, UiPart::MenuButtonFace, COLOR_BTNFACE},
        {"status bar", window->GetStatusBar().GetHandle(), {1, 1}, UiPart::StatusBar, COLOR_BTNFACE},
        {"splitter", window->GetSplitter().GetHandle(), {1, 10}, UiPart::Pane, COLOR_BTNFACE},
        {"toolbar", window->GetToolbar().GetHandle(), {toolbar.right - 2, 1}, UiPart::Toolbar, COLOR_BTNFACE},
        {"welcome page", page, {body.right - 3, body.bottom - 3}, UiPart::Page, COLOR_WINDOW},
        {"welcome navigation", page, {3, body.bottom - 3}, UiPart::PageNavigation, COLOR_WINDOW},
    };
    for (bool on : {true, false}) {
        SwitchHighContrast(on);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.part << (on ? " in high contrast" : " normally"));
            // On: the chosen system colour. Off: the part's own colour from PartColor with false.
            EXPECT_EQ(PixelOf(c.window, c.at.x, c.at.y), on ? Chosen(c.systemColour) : PartColor(c.colour, false));
        }
    }
}

TEST_F(HighContrastTest, TheTabStripAndTheSearchPanelFollowTheSwitch) {
    CardFile file(L"vorlen-contrast-test.data");
    Start(file.Path());
    // The search panel must be shown for its background to be painted.
    Command(IDC_SEARCH_PANEL);
    ASSERT_TRUE(window->IsSearchPanelShown());
    const HWND tabs = window->GetTabs().GetHandle();
    const HWND panel = window->GetSearchPanel().GetHandle();
    ASSERT_TRUE(IsWindowVisible(tabs));
    RECT strip;
    GetClientRect(tabs, &strip);
    for (bool on : {true, false}) {
        SwitchHighContrast(on);
        SCOPED_TRACE(on ? "high contrast" : "normal");
        // Right of the last tab, the strip itself shows.
        EXPECT_EQ(PixelOf(tabs, strip.right - 2, 1), on ? Chosen(COLOR_BTNFACE) : PartColor(UiPart::Toolbar, false));
        // Point (2, 2) lies inside the panel's background.
        EXPECT_EQ(PixelOf(panel, 2, 2), on ? Chosen(COLOR_BTNFACE) : PartColor(UiPart::Pane, false));
    }
}

// Text typed in high contrast is drawn in the system's colours on the
// system's background; they are automatic colours, so the saved card names
// neither of them. Turned off, the editor is black on white again.
TEST_F(HighContrastTest, TheEditorTakesTheSystemsColoursAndTheCardKeepsNoneOfThem) {
    CardFile file(L"vorlen-contrast-editor.data");
    Start(file.Path());
    SwitchHighContrast(true);
    Command(IDM_ADD_CARD);
    TabContainer& tabs = window->GetTabs();
    // The active tab belongs to the card just added; its id is used to read the stored RTF.
    const CardId card = tabs.GetTab(static_cast<unsigned>(tabs.GetActiveIndex())).value;
    const HWND editor = tabs.GetActiveEditor()->GetEditor().GetHandle();
    // Caret at the end, so the words are typed into the empty new card.
    SendMessageW(editor, EM_SETSEL, -1, -1);
    SendMessageW(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"Read in the dark"));
    // Selects "Read", the first four characters typed.
    SendMessageW(editor, EM_SETSEL, 0, 4);
    CHARFORMAT2W typed = {};
    typed.cbSize = sizeof(typed);
    SendMessageW(editor, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&typed));
    EXPECT_TRUE(typed.dwEffects & CFE_AUTOCOLOR);
    EXPECT_TRUE(typed.dwEffects & CFE_AUTOBACKCOLOR);
    RECT client;
    GetClientRect(editor, &client);
    RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // A point near the bottom right, below the text, shows the editor's background: COLOR_WINDOW's
    // chosen colour.
    EXPECT_EQ(PixelOf(editor, client.right - 3, client.bottom - 3), Chosen(COLOR_WINDOW));

    ASSERT_TRUE(window->SaveEverything());
    const std::string rtf = file.StoredRtf(card);
    ASSERT_NE(rtf.find("Read in the dark"), std::string::npos);
    // With RGB(12, 13, 14) for COLOR_WINDOW, the entry searched for is "\red12\green13\blue14". No
    // such colour-table entry may be in the saved RTF.
    for (const int element : {COLOR_WINDOW, COLOR_WINDOWTEXT}) {
        const COLORREF colour = Chosen(element);
        char named[64];
        snprintf(named, sizeof(named), "\\red%d\\green%d\\blue%d", GetRValue(colour), GetGValue(colour),
                 GetBValue(colour));
        EXPECT_EQ(rtf.find(named), std::string::npos) << named;
    }

    // Off again. The default format must drop the automatic colours and go back to the palette's
    // card text on white.
    SwitchHighContrast(false);
    CHARFORMAT2W fallback = {};
    fallback.cbSize = sizeof(fallback);
    SendMessageW(editor, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&fallback));
    EXPECT_FALSE(fallback.dwEffects & (CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR));
    EXPECT_EQ(fallback.crTextColor, kiln::qwin::palette::kCardText);
    EXPECT_EQ(fallback.crBackColor, kiln::qwin::palette::kWhite);
    RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(PixelOf(editor, client.right - 3, client.bottom - 3), kiln::qwin::palette::kWhite);
}

TEST_F(HighContrastTest, PopupMenusGetAWhiteBackgroundOnlyWithoutHighContrast) {
    // Without SwitchHighContrast, only the query's answer changes. The menus are loaded again for
    // each value.
    for (bool on : {false, true}) {
        highContrastOn = on;
        SCOPED_TRACE(on ? "high contrast" : "normal");
        kiln::qwin::QMenuResource menus(IDR_POPUP_MENUS);
        const HMENU popup = menus.Popup(POPUP_MAIN_BUTTON);
        ASSERT_NE(popup, nullptr);
        MENUINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIM_BACKGROUND;
        ASSERT_TRUE(GetMenuInfo(popup, &info));
        if (on) {
            // No brush of its own, so the menu keeps the system's background.
            EXPECT_EQ(info.hbrBack, nullptr);
        } else {
            EXPECT_EQ(info.hbrBack, GetStockObject(WHITE_BRUSH));
        }
    }
}

}  // namespace
}  // namespace apptest
