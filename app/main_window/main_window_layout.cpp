// Where the children sit, the minimum size, and the splitter's dragging.

#include "window/display_scale.h"
#include "app/main_window/main_window.h"

using kiln::qstd::QString;
using kiln::qwin::scaleX;
using kiln::qwin::scaleY;

namespace {

// Places one child. While a deferred batch is alive the move joins it; if BeginDeferWindowPos or
// an earlier DeferWindowPos gave null, this and later moves go straight through SetWindowPos, so
// nothing is skipped.
void Move(HDWP& batch, HWND window, const Placement& at) {
    if (!window) return;
    if (batch) {
        batch = DeferWindowPos(batch, window, nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(window, nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

// Rebuilt from the client rectangle on each call, so a layout always follows the current size,
// tree width, maximised state and scale.
MainLayout MainWindow::CurrentLayout() const {
    RECT client = {0, 0, 0, 0};
    GetClientRect(handle, &client);
    return ComputeMainLayout(client.right, client.bottom, treeWidth, IsMaximizedLayout(),
                             ComputeFrameMetrics(scaleX, scaleY));
}

bool MainWindow::OnSize(UINT type, int cx, int cy) {
    QMainFrame::OnSize(type, cx, cy);
    // A minimised window reports a zero client size, so the children keep their places rather than
    // being laid out for it.
    if (type == SIZE_MINIMIZED) {
        // Put away for now: what was typed is written now.
        SaveInBackground();
        return true;
    }
    LayoutChildren();
    // The maximise glyph changes with the window's state.
    InvalidateRect(captionBar.GetHandle(), nullptr, FALSE);
    return true;
}

void MainWindow::LayoutChildren() {
    const MainLayout layout = CurrentLayout();
    // Frame children are moved together so they show at their new places at once; the body follows
    // in its own batch.
    HDWP batch = BeginDeferWindowPos(9);
    Move(batch, captionBar.GetHandle(), layout.caption);
    Move(batch, menuButton.GetHandle(), layout.menuButton);
    Move(batch, toolbar.GetHandle(), layout.toolbar);
    Move(batch, statusBar.GetHandle(), layout.status);
    // LayoutBody computes the layout again, so both batches agree on the same client size.
    if (batch) EndDeferWindowPos(batch);
    LayoutBody();
}

// The part that follows the tree width: tree, splitter, editors, search panel.
void MainWindow::LayoutBody() {
    const MainLayout layout = CurrentLayout();
    HDWP batch = BeginDeferWindowPos(5);
    Move(batch, cardTree.GetHandle(), layout.tree);
    Move(batch, splitter.GetHandle(), layout.splitter);
    Move(batch, tabs.GetHandle(), layout.body);
    Move(batch, welcomeBrowser.GetHandle(), layout.body);
    // The hidden search panel is left where it is until it is shown again.
    if (searchPanelShown) Move(batch, searchPanel.GetHandle(), layout.searchPanel);
    if (batch) EndDeferWindowPos(batch);
}

bool MainWindow::OnDpiChanged(int dpiX, int dpiY, const RECT* suggested) {
    // The new scale is set before children rescale and before layout, since both read it.
    kiln::qwin::SetDisplayScale(dpiX, dpiY);
    ApplyDisplayScale();
    if (suggested) {
        SetWindowPos(handle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A window of the same size at another scale gets no WM_SIZE.
    LayoutChildren();
    ArrangeToolbarAtScale();
    return true;
}

void MainWindow::FollowMonitorScale() {
    const int dpi = kiln::qwin::WindowDpi(handle);
    // No DPI reported, or the one in force already, leaves everything as it is.
    if (dpi <= 0 || dpi == kiln::qwin::DisplayDpiY()) return;
    kiln::qwin::SetDisplayScale(dpi, dpi);
    ApplyDisplayScale();
    LayoutChildren();
    ArrangeToolbarAtScale();
}

// The toolbar's controls are placed at the scale in force; a toolbar whose
// size did not change gets no WM_SIZE to place them again.
void MainWindow::ArrangeToolbarAtScale() {
    RECT bar;
    if (GetClientRect(toolbar.GetHandle(), &bar)) toolbar.Arrange(bar.right - bar.left);
}

void MainWindow::ApplyDisplayScale() {
    captionBar.ApplyDisplayScale();
    menuButton.ApplyDisplayScale();
    statusBar.ApplyDisplayScale();
    cardTree.ApplyDisplayScale();
    tabs.ApplyDisplayScale();
    searchPanel.ApplyDisplayScale();
    welcomeBrowser.ApplyDisplayScale();
    InvalidateRect(handle, nullptr, FALSE);
}

bool MainWindow::OnGetMinMaxInfo(MINMAXINFO* info) {
    // The minimum follows the scale in force, so a move to a denser monitor raises the smallest
    // size the frame can be dragged to.
    const SIZE smallest = ComputeMinimumSize(scaleX, scaleY);
    info->ptMinTrackSize.x = smallest.cx;
    info->ptMinTrackSize.y = smallest.cy;
    return true;
}

void MainWindow::SetStatusText(const QString& message) {
    statusBar.SetStatus(message);
}

bool MainWindow::OnLButtonDown(UINT, POINT*) {
    // Capture keeps the splitter's moves coming when the pointer leaves the window.
    SetCapture(handle);
    return true;
}

bool MainWindow::OnMouseMove(UINT keys, POINT* point) {
    if (treeDragging) {
        DragCardTo(*point);
        return true;
    }
    // Splitter dragging only while this window holds the capture with the left button down.
    if (GetCapture() != handle || !(keys & MK_LBUTTON)) return true;
    const int width = TreeWidthForPointer(point->x, GetSystemMetrics(SM_CXSCREEN));
    // Moves that leave the width as it is cause no layout or redraw.
    if (width == treeWidth) return true;
    treeWidth = width;
    LayoutBody();
    // The splitter is painted at once rather than waiting for WM_PAINT during the drag.
    RedrawWindow(splitter.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return true;
}

bool MainWindow::OnLButtonUp(UINT, POINT*) {
    if (treeDragging) {
        DropCard();
        return true;
    }
    // Releasing the capture ends a splitter drag; a card drag ends with its drop above instead.
    if (GetCapture() == handle) ReleaseCapture();
    return true;
}

bool MainWindow::OnLButtonDblClk(UINT, POINT*) {
    // A double click opens the tree to its widest.
    treeWidth = kMaxTreeWidth;
    LayoutBody();
    return true;
}
