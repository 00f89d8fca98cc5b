// A move to a monitor of another scale: everything laid out and made again
// at that scale, the window where the system suggests.

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "app/settings/app_settings.h"
#include "gui_harness.h"
#include "main_window_fixture.h"
#include "window/display_scale.h"

using kiln::qwin::scaleX;
using kiln::qwin::scaleY;

namespace apptest {
namespace {

// Returns the font's height as a positive pixel count, because lfHeight is negative when it gives
// the character height instead of the cell height. A null font fails the expectation and yields 0
// from the zeroed LOGFONTW.
LONG FontHeight(HFONT font) {
    LOGFONTW described = {};
    EXPECT_NE(font, nullptr);
    if (font) GetObjectW(font, sizeof(described), &described);
    return std::labs(described.lfHeight);
}

// Returns whatever icon size the image list reports. If the call writes nothing, the result is 0 x
// 0.
SIZE ImageSize(HIMAGELIST images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    return SIZE{cx, cy};
}

// The heights of five of the window's fonts, read at one moment so that a test can compare them
// before and after a scale change.
struct Fonts {
    LONG caption, menuButton, status, tabs, searchTitle;
};

// Reads all five heights through FontHeight, so a null font shows up as a failed expectation and a
// height of 0.
Fonts FontsOf(MainWindow& window) {
    return Fonts{FontHeight(window.GetCaptionBar().GetFont()), FontHeight(window.GetMenuButton().GetFont()),
                 FontHeight(window.GetStatusBar().GetFont()), FontHeight(window.GetTabs().GetFont()),
                 FontHeight(window.GetSearchPanel().GetTitleFont())};
}

// Sends the system's scale-change message straight to the window, then checks each child against
// the layout computed for the new scale.
class DpiChangeTest : public MainWindowTest {
protected:
    // As the system sends it when the window reaches a monitor of dpi.
    void MoveToMonitorOf(int dpi, const RECT& suggested) {
        // Both words of wParam carry the new dpi, as for a monitor with equal horizontal and
        // vertical scale. SendMessageW returns only after the handler has run, so the caller's
        // RECT is still alive while the handler reads it.
        SendMessageW(window->GetHandle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }
    void ExpectLayoutAt(double scale) {
        RECT client;
        GetClientRect(window->GetHandle(), &client);
        // Builds the expected layout from the client size after the move and from the window's own
        // tree width, not from fixed numbers. The false means not maximised.
        const MainLayout expected = ComputeMainLayout(client.right, client.bottom, window->GetTreeWidth(), false,
                                                      ComputeFrameMetrics(scale, scale));
        EXPECT_EQ(PlacementOf(window->GetCaptionBar().GetHandle()), expected.caption);
        EXPECT_EQ(PlacementOf(window->GetMenuButton().GetHandle()), expected.menuButton);
        EXPECT_EQ(PlacementOf(window->GetToolbar().GetHandle()), expected.toolbar);
        EXPECT_EQ(PlacementOf(window->GetCardTree().GetHandle()), expected.tree);
        EXPECT_EQ(PlacementOf(window->GetSplitter().GetHandle()), expected.splitter);
        // The welcome browser and the tabs share the body rectangle.
        EXPECT_EQ(PlacementOf(window->GetWelcomeBrowser().GetHandle()), expected.body);
        EXPECT_EQ(PlacementOf(window->GetTabs().GetHandle()), expected.body);
        EXPECT_EQ(PlacementOf(window->GetStatusBar().GetHandle()), expected.status);
        // The close button must match the caption geometry for the caption's expected width at the
        // same scale.
        const CaptionButtons buttons = ComputeCaptionButtons(expected.caption.width, scale, scale);
        const RECT close = window->GetCaptionBar().GetButtonRect(CaptionBar::Close);
        EXPECT_TRUE(EqualRect(&close, &buttons.close));
    }
};

TEST_F(DpiChangeTest, From96To144DpiTheWindowTakesTheSuggestedRectangleAndEverySizeScales) {
    Start(L"", 96);
    const Fonts at96 = FontsOf(*window);
    // Larger than the window's minimum at 144 dpi, smaller than the screen.
    const RECT suggested = {20, 10, 20 + 1000, 10 + 740};
    MoveToMonitorOf(144, suggested);

    // 144 x 0.010416667 is about 1.5. It is computed the same way Start computes its scale, so
    // EXPECT_DOUBLE_EQ compares against that exact product rather than against 1.5.
    const double scale = 144 * 0.010416667;
    EXPECT_DOUBLE_EQ(scaleX, scale);
    EXPECT_DOUBLE_EQ(scaleY, scale);
    RECT placed;
    GetWindowRect(window->GetHandle(), &placed);
    // The window must take exactly the rectangle the message suggested.
    EXPECT_TRUE(EqualRect(&placed, &suggested));
    ExpectLayoutAt(scale);

    const Fonts at144 = FontsOf(*window);
    const struct {
        const char* font;
        LONG before, after;
    } fonts[] = {{"caption", at96.caption, at144.caption},
                 {"menu button", at96.menuButton, at144.menuButton},
                 {"status bar", at96.status, at144.status},
                 {"tabs", at96.tabs, at144.tabs},
                 {"search title", at96.searchTitle, at144.searchTitle}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.font);
        EXPECT_GT(f.before, 0);
        // MulDiv rounds to the nearest integer. The search title's 30 at 96 dpi becomes 45, which
        // is checked below.
        EXPECT_EQ(f.after, MulDiv(f.before, 144, 96));
    }
    EXPECT_EQ(at144.searchTitle, 45);

    // Tree icons grow from 16 pixels at 96 dpi to 24 (16 x 1.5).
    const SIZE treeImages = ImageSize(TreeView_GetImageList(window->GetCardTree().GetHandle(), TVSIL_NORMAL));
    EXPECT_EQ(treeImages.cx, 24);
    EXPECT_EQ(treeImages.cy, 24);
    const SIZE resultImages = ImageSize(TreeView_GetImageList(window->GetSearchPanel().GetResultList(), TVSIL_NORMAL));
    EXPECT_EQ(resultImages.cx, 24);
    EXPECT_EQ(resultImages.cy, 19);
    // 33 pixels, which the control makes even.
    EXPECT_EQ(TreeView_GetItemHeight(window->GetCardTree().GetHandle()), 32);
    // The strip is 25 at 96 dpi; 25 x 1.5 is 37.5, and 37 is expected.
    EXPECT_EQ(window->GetTabs().GetStripHeight(), 37);

    MINMAXINFO info = {};
    SendMessageW(window->GetHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The 640 x 480 minimum at 96 dpi, multiplied by 1.5.
    EXPECT_EQ(info.ptMinTrackSize.x, 960);
    EXPECT_EQ(info.ptMinTrackSize.y, 720);
}

TEST_F(DpiChangeTest, BackAt96DpiEverythingIsAsItWasAtTheStart) {
    Start(L"", 96);
    const Fonts before = FontsOf(*window);
    RECT original;
    GetWindowRect(window->GetHandle(), &original);
    // The 144 dpi rectangle only serves to leave 96 dpi. The return passes the window's first
    // rectangle back as the suggestion.
    MoveToMonitorOf(144, RECT{0, 0, 1000, 740});
    MoveToMonitorOf(96, original);
    // At 96 dpi the layout, fonts, icons and strip must equal those at the start, so nothing may
    // keep a 144 dpi value.
    ExpectLayoutAt(96 * 0.010416667);
    const Fonts after = FontsOf(*window);
    EXPECT_EQ(after.caption, before.caption);
    EXPECT_EQ(after.searchTitle, before.searchTitle);
    EXPECT_EQ(after.tabs, before.tabs);
    const SIZE treeImages = ImageSize(TreeView_GetImageList(window->GetCardTree().GetHandle(), TVSIL_NORMAL));
    EXPECT_EQ(treeImages.cx, 16);
    EXPECT_EQ(window->GetTabs().GetStripHeight(), 25);
}

// The tree keeps its share of the window at every scale, and so does the
// splitter's limit; the settings keep the width at 96 dots per inch, the
// unit earlier versions read.
TEST_F(DpiChangeTest, TheTreeWidthAndTheSplittersLimitFollowTheScale) {
    Start(L"", 96);
    const HWND frame = window->GetHandle();
    const int at96 = window->GetTreeWidth();
    // An even width makes at96 * 3 / 2 exact: the default of 150 gives 225.
    ASSERT_EQ(at96 % 2, 0);
    RECT original;
    GetWindowRect(frame, &original);
    MoveToMonitorOf(144, RECT{0, 0, 1000, 740});
    EXPECT_EQ(window->GetTreeWidth(), at96 * 3 / 2);
    EXPECT_EQ(PlacementOf(window->GetCardTree().GetHandle()).width, at96 * 3 / 2);
    MoveToMonitorOf(96, original);
    EXPECT_EQ(window->GetTreeWidth(), at96);
    EXPECT_EQ(PlacementOf(window->GetCardTree().GetHandle()).width, at96);

    MoveToMonitorOf(144, RECT{0, 0, 1000, 740});
    // Pressing the splitter starts a drag; after that, mouse moves go to the frame.
    SendMessageW(window->GetSplitter().GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
    const struct {
        int x;
        int width;
    } drags[] = {{700, 499}, {301, 300}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.x);
        SendMessageW(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(d.x, 100));
        EXPECT_EQ(window->GetTreeWidth(), d.width);
        EXPECT_EQ(PlacementOf(window->GetCardTree().GetHandle()).width, d.width);
    }
    SendMessageW(frame, WM_LBUTTONUP, 0, MAKELPARAM(301, 100));
    MoveToMonitorOf(96, original);
    // Back at 96 dpi, the 300 set by dragging becomes 200.
    EXPECT_EQ(window->GetTreeWidth(), 200);
    // The window is closed and its quit drained before the settings are read, so the file is read
    // only after the window is gone.
    SendMessageW(frame, WM_CLOSE, 0, 0);
    window.reset();
    guitest::DrainQuit();
    EXPECT_EQ(LoadAppSettings(settingsPath.c_str()).treeWidth, 200);
}

}  // namespace
}  // namespace apptest
