/*
 * Turns the display scale and client size into the main window's frame geometry, with no window
 * involved. ComputeFrameMetrics scales the fixed 96-dpi sizes, and ComputeMainLayout takes those
 * metrics with the client size and tree width to place every child. FrameHitTest,
 * ComputeCaptionButtons and TreeWidthForPointer answer the self-drawn frame's pointer questions at
 * the same scale. Every scaled size is truncated, never rounded.
 */
#include "app/frame/main_layout.h"

#include <algorithm>

namespace {

// The cast drops the fraction: 93 * 1.25 = 116.25 becomes 116, and 93 * 1.5 = 139.5 becomes 139,
// not 140.
int Truncate(double value) {
    return static_cast<int>(value);
}

// Only the size is clamped: a negative width or height from a client area too small becomes 0,
// while x and y stay as computed.
Placement Place(int x, int y, int width, int height) {
    return Placement{x, y, std::max(width, 0), std::max(height, 0)};
}

// At 96 pixels per inch.
const int kCornerSize = 10;
const int kBorderSize = 3;

}  // namespace

FrameMetrics ComputeFrameMetrics(double sx, double sy) {
    FrameMetrics metrics;
    metrics.toolbarHeight = Truncate(32 * sy);
    metrics.statusHeight = Truncate(22 * sy);
    // The extra pixel is added before truncating: the caption is 31 pixels at scale 1 and 46 at
    // scale 1.5.
    metrics.captionHeight = Truncate(30 * sy + 1);
    metrics.menuButtonWidth = Truncate(93 * sx);
    metrics.splitterWidth = Truncate(4 * sy);
    metrics.marginX = Truncate(8 * sx);
    metrics.marginY = Truncate(5 * sy);
    return metrics;
}

MainLayout ComputeMainLayout(int cx, int cy, int treeWidth, bool maximised, const FrameMetrics& m) {
    const int TH = m.toolbarHeight, SH = m.statusHeight, CH = m.captionHeight;
    const int BW = m.menuButtonWidth, PW = m.splitterWidth, W = treeWidth;
    MainLayout layout;
    if (!maximised) {
        const int top = CH + TH;
        // One pixel is left for the bottom edge: for cy 600 at scale 1 (TH 32, CH 31, SH 22), the
        // tree and body get 600 - 32 - 31 - 22 - 1 = 514 rows.
        const int H = cy - TH - CH - SH - 1;
        layout.caption = Place(1, 1, cx - 2, CH);
        // The menu button sits in the caption band and takes the status height as its own height.
        layout.menuButton = Place(6, 1, BW, SH);
        layout.toolbar = Place(1, CH + 1, cx - 2, TH);
        layout.tree = Place(1, top, W, H);
        // Tree, splitter and body sit side by side from x 1. The body starts after W + PW and
        // takes the rest, up to the right edge pixel.
        layout.body = Place(W + PW + 1, top, cx - W - PW - 2, H);
        layout.splitter = Place(W + 1, top, PW, H);
        layout.status = Place(1, cy - SH - 1, cx - 2, SH);
        // This is the same rectangle as the tree: its height works out to H.
        layout.searchPanel = Place(1, top, W, cy - SH - 1 - top);
        return layout;
    }
    // Maximised, the window reaches beyond the screen's edges: the margins
    // keep the content on the screen.
    const int mx = m.marginX, my = m.marginY;
    const int Y = my + CH + TH;
    const int H = cy - TH - 2 * my - CH - SH - 1;
    layout.caption = Place(mx, my + 3, cx - 2 * mx - 2, CH);
    layout.menuButton = Place(mx + 3, my + 4, BW, SH);
    layout.toolbar = Place(mx, my + CH, cx - 2, TH);
    // Here W counts from the client's left edge, margin included. The tree is therefore W - mx
    // wide, and the splitter starts at x W.
    layout.tree = Place(mx, Y, W - mx, H);
    layout.splitter = Place(W, Y, PW, H);
    layout.body = Place(W + PW, Y, cx - W - mx - 2, H);
    layout.status = Place(mx, cy - my - SH - 1, cx - 2, SH);
    layout.searchPanel = Place(mx, Y, W - mx, cy - my - SH - 1 - Y);
    return layout;
}

SIZE ComputeMinimumSize(double sx, double sy) {
    return SIZE{Truncate(kMinTrackWidth * sx), Truncate(kMinTrackHeight * sy)};
}

LRESULT FrameHitTest(const RECT& window, POINT p, double sx, double sy) {
    const LONG L = window.left, T = window.top, R = window.right, B = window.bottom;
    const int cornerX = Truncate(kCornerSize * sx), cornerY = Truncate(kCornerSize * sy);
    const int borderX = Truncate(kBorderSize * sx), borderY = Truncate(kBorderSize * sy);
    // The wider corner bands are tested first, so a point within the scaled corner size of two
    // edges resizes diagonally before any single border is considered.
    const bool nearLeft = p.x < L + cornerX, nearRight = p.x >= R - cornerX;
    const bool nearTop = p.y < T + cornerY, nearBottom = p.y >= B - cornerY;
    if (nearLeft && nearTop) return HTTOPLEFT;
    if (nearRight && nearTop) return HTTOPRIGHT;
    if (nearLeft && nearBottom) return HTBOTTOMLEFT;
    if (nearRight && nearBottom) return HTBOTTOMRIGHT;
    if (p.x < L + borderX) return HTLEFT;
    if (p.y < T + borderY) return HTTOP;
    if (p.y > B - borderY) return HTBOTTOM;
    if (p.x > R - borderX) return HTRIGHT;
    // The caption band is measured from the window's top as 30 * sy + 2. At scale 1 that means
    // rows T to T + 31, one row past the caption that starts at y 1 and is 31 high.
    if (p.y < T + Truncate(30 * sy + 2)) return HTCAPTION;
    return HTNOWHERE;
}

// The buttons run right to left from the caption's right edge, each 45 scaled pixels wide. For
// width 800 at scale 1: close spans 755–800, maximise 710–755 and minimise 665–710.
CaptionButtons ComputeCaptionButtons(int captionWidth, double sx, double sy) {
    const int bw = Truncate(45 * sx), bh = Truncate(29 * sy);
    CaptionButtons buttons;
    buttons.minimise = RECT{captionWidth - 3 * bw, 0, captionWidth - 2 * bw, bh};
    buttons.maximise = RECT{captionWidth - 2 * bw, 0, captionWidth - bw, bh};
    buttons.close = RECT{captionWidth - bw, 0, captionWidth, bh};
    return buttons;
}

// The tree ends one pixel left of the pointer, matching the 1-pixel left edge. A pointer left of
// that or past the screen width gives 0, not a clamp. Otherwise the width is capped at the scaled
// maximum, e.g. 333 * 1.5 = 499.5, truncated to 499.
int TreeWidthForPointer(int x, int screenWidth, double sx) {
    const int width = x - 1;
    if (width < 0) return 0;
    if (width > screenWidth) return 0;
    return std::min(width, static_cast<int>(kMaxTreeWidth * sx));
}
