/*
 * Draws a formatting toolbar as one window: a row of self-painted icon buttons, then font, size
 * and line-spacing combos and two owner-drawn colour lists, each of which sends a WM_COMMAND to
 * the owner window. ArrangeToolbar decides which controls fit a given width. Arrange places them,
 * and whatever does not fit goes behind an overflow button whose popup menu lists the hidden
 * buttons and gives each hidden list a submenu. Keyboard focus moves through stops that mix
 * buttons, known by index inside this window, with the combo and overflow windows. ShowCaretFormat
 * writes the caret's format into the combos under the showingFormat flag, so OnCommand does not
 * send that format back to the owner.
 */
#include "app/editor/format_toolbar.h"

#include <commctrl.h>

#include <algorithm>

#include "window/display_scale.h"
#include "app/editor/text_colors.h"
#include "resources/command_ids.h"
#include "window/qgdi_object.h"
#include "window/qgraphics.h"
#include "window/qmenu.h"
#include "window/ui_colors.h"

using kiln::qstd::QString;
using kiln::qwin::QBrush;
using kiln::qwin::QGraphics;
using kiln::qwin::QMemoryGraphics;
using kiln::qwin::QPaintGraphics;
using kiln::qwin::QWindow;
using kiln::qwin::ScaleX;
using kiln::qwin::ScaleY;
using kiln::qwin::scaleX;
using kiln::qwin::scaleY;
using kiln::qwin::PartColor;
using kiln::qwin::UiPart;

namespace {

// One button of the row: the command sent to the owner when it is pressed, and the text used as
// its tooltip, its overflow menu entry and its accessible name.
struct ButtonDefinition {
    int command;
    const wchar_t* tooltip;
};

// In row order; the index of each entry is also its icon's index in the image strip, since
// OnCreate gives button i image i and OnPaint draws that image.
const ButtonDefinition kButtons[FormatToolbar::kButtonCount] = {
    {IDB_PREV, L"Prev"},
    {IDB_NEXT, L"Next"},
    {IDB_STYLE, L"Style"},
    {IDB_EDIT, L"Edit"},
    {IDB_DELETE, L"Delete"},
    {IDB_CUT, L"Cut"},
    {IDB_COPY, L"Copy"},
    {IDB_PASTE, L"Paste"},
    {IDC_SEARCH_PANEL, L"Search - (Ctrl + F)"},
    {IDA_ABOUT, L"About - F1"},
    {IDA_BULLET_LIST, L"Unordred List (Ctrl + Shift + L)"},
    {IDA_NUMBERED_LIST, L"Ordred List (Ctrl + Shift + O)"},
};

// The entries of the line-spacing and size combos; the text of a chosen entry is what the owner
// receives, so these strings are values as well as labels.
const wchar_t* const kLineSpacings[] = {L"1.0", L"1.15", L"1.5", L"2", L"3"};
const wchar_t* const kSizes[] = {L"8",  L"9",  L"10", L"11", L"12", L"14", L"16", L"18",
                                 L"20", L"22", L"24", L"26", L"28", L"36", L"48", L"72"};

// Called by EnumFontFamiliesExW once per face and character set; with DEFAULT_CHARSET a family can
// come back once for each set it supports, so the exact-match lookup keeps one entry per name.
// Returning 1 continues the enumeration.
int CALLBACK AddTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM combo) {
    // Vertical variants of a family are listed under its name with an at sign.
    if ((type & TRUETYPE_FONTTYPE) && font->lfFaceName[0] != L'@') {
        const HWND box = reinterpret_cast<HWND>(combo);
        if (SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(font->lfFaceName)) == CB_ERR) {
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
        }
    }
    return 1;
}

// The colour lists show a label of their own while nothing is chosen.
struct ColorList {
    int combo;
    const ColorCommand* colors;
    size_t count;
    const wchar_t* label;
};

// Each count is taken from its array, so entries can be added to a colour table without changing
// this list.
const ColorList kColorLists[] = {
    {FormatToolbar::kTextColorCombo, kTextColors, sizeof(kTextColors) / sizeof(kTextColors[0]), L"Text colour"},
    {FormatToolbar::kBackColorCombo, kBackColors, sizeof(kBackColors) / sizeof(kBackColors[0]), L"Highlight"},
};

// Finds the colour list a control id belongs to, or nullptr for any other id, which lets callers
// use it to test whether a message concerns a colour combo.
const ColorList* ColorListOf(int combo) {
    for (const ColorList& list : kColorLists) {
        if (list.combo == combo) return &list;
    }
    return nullptr;
}

// The lists as the row shows them after the buttons, with the words the
// overflow menu names them by.
struct RowList {
    int combo;
    int command;  // 0 for a colour list: each entry carries its own
    const wchar_t* name;
};
// Entry i is placed at row.controls[kButtonCount + i], so this order has to follow the order in
// which ArrangeToolbar lays out the lists after the buttons.
const RowList kRowLists[] = {
    {FormatToolbar::kFontCombo, IDC_FONT_FACE, L"Font"},
    {FormatToolbar::kSizeCombo, IDC_FONT_SIZE, L"Size"},
    {FormatToolbar::kLineSpacingCombo, IDC_LINE_SPACING, L"Line spacing"},
    {FormatToolbar::kTextColorCombo, 0, L"Text colour"},
    {FormatToolbar::kBackColorCombo, 0, L"Highlight"},
};
// Only the counts are checked here, not the order.
static_assert(sizeof(kRowLists) / sizeof(kRowLists[0]) == kToolbarControlCount - kToolbarButtonCount,
              "one list of the row per list the layout places");

// Returns an empty string when the item has no text or the index is invalid: CB_GETLBTEXTLEN then
// answers 0 or CB_ERR, neither of them above zero.
QString ComboItemText(HWND combo, LRESULT index) {
    QString text;
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length > 0) {
        wchar_t* buffer = text.GetBuffer(static_cast<int>(length));
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    }
    return text;
}

// Creates an editable drop-down combo of zero size, which Arrange later positions. The cue text
// shows while the edit field is empty, for example after ShowCaretFormat clears it for a value
// that differs across the selection.
HWND MakeCombo(HWND parent, int id, DWORD extraStyle, const wchar_t* cue) {
    const HWND combo = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | extraStyle, 0, 0,
                                       0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SendMessageW(combo, CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(cue));
    return combo;
}

}  // namespace

FormatToolbar::FormatToolbar(QWindow& owner) : owner(owner), buttons() {}

FormatToolbar::~FormatToolbar() {
    // The overflow button is a member: the window goes while it still exists.
    if (handle && IsWindow(handle)) DestroyWindow(handle);
}

const wchar_t* FormatToolbar::GetClassName() const {
    return L"MYTB";
}

bool FormatToolbar::PreCreateWindow(CREATESTRUCTW& create) {
    QControl::PreCreateWindow(create);
    create.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    return true;
}

// Order matters: CreateTooltips needs the overflow button's handle, and Arrange both moves the
// combos and updates the tooltip rectangles, so it runs last.
bool FormatToolbar::OnCreate() {
    // The display scale is measured after construction, before creation.
    // Arrange places the buttons once the tooltips know them.
    for (int i = 0; i < kButtonCount; ++i) buttons[i] = Button{RECT{}, kButtons[i].command, i, kButtons[i].tooltip};
    CreateCombos();
    overflowButton.Create(handle, kOverflowButton);
    LoadImages();
    CreateTooltips();
    RECT client = {};
    GetClientRect(handle, &client);
    Arrange(client.right);
    return false;
}

// Icons drawn for the size they are shown at, never stretched: the 36-pixel
// strip from 150 % up.
void FormatToolbar::LoadImages() {
    // ScaleX(24) reaches 36 at 150 %, because 24 × 1.5 = 36; below that the 24-pixel strip and
    // 24-pixel buttons images are used.
    const bool large = ScaleX(24) >= 36;
    imageSize = large ? 36 : 24;
    kiln::qwin::QBitmap strip(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(large ? IDB_TOOLBAR_LARGE : IDB_TOOLBAR), IMAGE_BITMAP,
                   0, 0, LR_CREATEDIBSECTION)));
    // Without the strip the buttons still work, only without icons.
    if (!strip.Get()) return;
    // Room for one image per button, growing by one; ImageList_Add cuts the strip into images
    // imageSize wide, so the strip's width decides how many icons there are.
    HIMAGELIST list = ImageList_Create(imageSize, imageSize, ILC_COLOR32, kButtonCount, 1);
    // A failed add leaves no list at all, so OnPaint draws no icons rather than a partial set.
    if (list && ImageList_Add(list, strip.Get(), nullptr) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    images.Reset(list);
}

void FormatToolbar::CreateTooltips() {
    tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!tooltip) return;
    SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // TTDT_AUTOMATIC derives the initial, pop-up and reshow delays together from this one value in
    // milliseconds.
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 120);
    for (int i = 0; i < kButtonCount; ++i) {
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        // The toolbar relays its mouse messages itself (OnMouseMove), from the
        // one place that already tracks the pointer over the buttons.
        tool.uFlags = 0;
        tool.hwnd = handle;
        // Tool ids are the button index plus one; Arrange updates these same tools by the same
        // numbering whenever their rectangles change.
        tool.uId = static_cast<UINT_PTR>(i + 1);
        // The rectangles are still empty at this point; Arrange fills them in after creation.
        tool.rect = buttons[i].rect;
        tool.lpszText = const_cast<wchar_t*>(buttons[i].tooltip);
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The overflow button is a window of its own: the tooltip watches it itself.
    TOOLINFOW more = {};
    more.cbSize = sizeof(more);
    // TTF_SUBCLASS lets the tooltip watch the overflow button's mouse messages itself, so no
    // relaying is needed for it.
    more.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    more.hwnd = handle;
    more.uId = reinterpret_cast<UINT_PTR>(overflowButton.GetHandle());
    more.lpszText = const_cast<wchar_t*>(OverflowButton::kName);
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&more));
}

void FormatToolbar::CreateCombos() {
    const HWND spacing = MakeCombo(handle, kLineSpacingCombo, 0, L"Height");
    const HWND size = MakeCombo(handle, kSizeCombo, 0, L"Size");
    // CBS_SORT keeps the faces alphabetical whatever order the enumeration gives them in.
    const HWND face = MakeCombo(handle, kFontCombo, CBS_SORT | WS_VSCROLL, L"Font");
    {
        // Scoped so that the screen DC wrapper ends as soon as the enumeration is done.
        kiln::qwin::QClientGraphics screen(handle);
        LOGFONTW all = {};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(screen, &all, AddTrueTypeFamily, reinterpret_cast<LPARAM>(face), 0);
    }
    for (const wchar_t* value : kLineSpacings) SendMessageW(spacing, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value));
    for (const wchar_t* value : kSizes) SendMessageW(size, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value));
    CreateColorCombos();
}

void FormatToolbar::CreateColorCombos() {
    for (const ColorList& list : kColorLists) {
        // Drop-down lists without an edit field, drawn by DrawColorItem. CBS_HASSTRINGS keeps each
        // name so the overflow menu can read it back, and without CBS_SORT the item indices equal
        // the table indices, which DrawColorItem and ShowCaretFormat rely on.
        const HWND combo = CreateWindowExW(
            0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0, 0,
            0, 0, handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(list.combo)), GetModuleHandleW(nullptr), nullptr);
        SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        for (size_t i = 0; i < list.count; ++i) {
            const LRESULT item = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.colors[i].name));
            // The item data holds the command id sent to the owner when this colour is chosen.
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(list.colors[i].id));
        }
        // The closed box is as tall as the text combos beside it.
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ScaleY(24) - 6);
    }
}

// Buttons take the first kButtonCount places of row.controls and the lists take the places after
// them. A control shows when its row index is below row.shown, so controls leave the row from its
// right end.
void FormatToolbar::Arrange(int width) {
    const ToolbarArrangement row = ArrangeToolbar(width, scaleX, scaleY);
    // Clamped because row.shown also counts the lists: if it exceeds kButtonCount by two, every
    // button and the first two lists show.
    shownButtons = static_cast<int>(std::min<size_t>(row.shown, kButtonCount));
    for (int i = 0; i < kButtonCount; ++i) {
        buttons[i].rect = row.controls[static_cast<size_t>(i)];
        if (!tooltip) continue;
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = handle;
        tool.uId = static_cast<UINT_PTR>(i + 1);
        // A hidden button has no place the pointer can find.
        if (i < shownButtons) tool.rect = buttons[i].rect;
        SendMessageW(tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // OnPaint draws the highlight at buttons[hot], so hot must not point at a button that has left
    // the row.
    if (hot >= shownButtons) hot = -1;
    const HWND focus = GetFocus();
    // Records whether the focus is on a button or list that this arrangement hides, so that it can
    // move to the overflow button below.
    bool focusHidden = focus == handle && focusedButton >= shownButtons;
    for (size_t i = 0; i < sizeof(kRowLists) / sizeof(kRowLists[0]); ++i) {
        const HWND combo = GetCombo(kRowLists[i].combo);
        const RECT& place = row.controls[kButtonCount + i];
        const ColorList* colors = ColorListOf(kRowLists[i].combo);
        // A colour list's window reaches down over its open list.
        const int dropped = colors ? ScaleY(20) * static_cast<int>(colors->count) : 0;
        // The height of a colour list also includes its open list: ScaleY(20) per entry, the item
        // height OnMessage reports, so there is room for every colour.
        MoveWindow(combo, place.left, place.top, place.right - place.left, place.bottom - place.top + dropped, FALSE);
        const bool shown = kButtonCount + i < row.shown;
        if (!shown && focus && (focus == combo || IsChild(combo, focus))) focusHidden = true;
        // SW_SHOWNA shows the combo without activating it.
        ShowWindow(combo, shown ? SW_SHOWNA : SW_HIDE);
    }
    const RECT& more = row.overflow;
    const HWND moreButton = overflowButton.GetHandle();
    MoveWindow(moreButton, more.left, more.top, more.right - more.left, more.bottom - more.top, FALSE);
    ShowWindow(moreButton, row.HasOverflow() ? SW_SHOWNA : SW_HIDE);
    // The keys go on from where the control that went out of sight was.
    if (focusHidden && row.HasOverflow()) SetFocus(moreButton);
    // The moves were made without repainting; one full invalidation redraws the buttons and any
    // space that was freed.
    InvalidateRect(handle, nullptr, TRUE);
}

bool FormatToolbar::OnSize(UINT, int cx, int) {
    Arrange(cx);
    return false;
}

// Stops in tab order: each shown button, as this window plus its index, then each visible list,
// then the overflow button, as windows with index -1.
std::vector<FormatToolbar::FocusStop> FormatToolbar::GetFocusStops() const {
    std::vector<FocusStop> stops;
    for (int i = 0; i < shownButtons; ++i) stops.push_back(FocusStop{handle, i});
    for (const RowList& list : kRowLists) {
        const HWND combo = GetCombo(list.combo);
        if (combo && IsWindowVisible(combo)) stops.push_back(FocusStop{combo, -1});
    }
    const HWND more = overflowButton.GetHandle();
    if (more && IsWindowVisible(more)) stops.push_back(FocusStop{more, -1});
    return stops;
}

// Finds the stop that has the focus and moves step stops on, wrapping: with 5 stops, current 0 and
// step -1 give (0 - 1 + 5) % 5 = 4. When no stop has the focus, the first stop takes it whatever
// the step.
void FormatToolbar::CycleFocus(int step) {
    const std::vector<FocusStop> stops = GetFocusStops();
    if (stops.empty()) return;
    const HWND focus = GetFocus();
    const int count = static_cast<int>(stops.size());
    int current = -1;
    for (int i = 0; i < count; ++i) {
        const FocusStop& stop = stops[static_cast<size_t>(i)];
        // A button stop has the focus only when this window has it and the index matches; a window
        // stop also counts when the focus is in a child of it, such as a combo's edit field.
        const bool here = stop.button >= 0 ? focus == handle && stop.button == focusedButton
                                           : focus && (focus == stop.window || IsChild(stop.window, focus));
        if (here) current = i;
    }
    FocusStopAt(stops[static_cast<size_t>(current < 0 ? 0 : (current + step + count) % count)]);
}

void FormatToolbar::FocusFirstStop() {
    const std::vector<FocusStop> stops = GetFocusStops();
    if (!stops.empty()) FocusStopAt(stops.front());
}

// When the toolbar lacks the focus, only the index is set here: SetFocus then reaches OnSetFocus,
// which draws the cue and notifies accessibility. Otherwise the old and the new button are both
// repainted here.
void FormatToolbar::FocusStopAt(const FocusStop& stop) {
    if (stop.button < 0) {
        SetFocus(stop.window);
        return;
    }
    if (GetFocus() != handle) {
        focusedButton = stop.button;
        SetFocus(handle);
        return;
    }
    InvalidateRect(handle, &buttons[focusedButton].rect, FALSE);
    focusedButton = stop.button;
    InvalidateRect(handle, &buttons[focusedButton].rect, FALSE);
    kiln::qwin::QAccessible::NotifyPartFocus(handle, focusedButton);
}

bool FormatToolbar::OnSetFocus(HWND) {
    // A button that went behind the overflow button meanwhile gives its
    // place to the first one; with none in the row, the row's first stop
    // takes the focus.
    if (focusedButton >= shownButtons) focusedButton = 0;
    if (shownButtons == 0) {
        FocusFirstStop();
        return true;
    }
    InvalidateRect(handle, &buttons[focusedButton].rect, FALSE);
    kiln::qwin::QAccessible::NotifyPartFocus(handle, focusedButton);
    return true;
}

bool FormatToolbar::OnKillFocus(HWND) {
    // Only a shown button has a cue on screen to remove.
    if (focusedButton < shownButtons) InvalidateRect(handle, &buttons[focusedButton].rect, FALSE);
    return true;
}

bool FormatToolbar::OnKeyDown(UINT key, UINT, LPARAM) {
    // Returns false for other keys, or when no shown button has the focus, leaving the key
    // unhandled here.
    if ((key != VK_SPACE && key != VK_RETURN) || focusedButton >= shownButtons) return false;
    PressButton(focusedButton);
    return true;
}

// Sends the button's command the way a menu does: notification code 0 and no control handle.
void FormatToolbar::PressButton(int index) {
    SendMessageW(owner.GetHandle(), WM_COMMAND, MAKEWPARAM(buttons[index].command, 0), 0);
}

// Menu ids are 1-based positions in the returned vector: the first choice pushed gets id 1, so
// ShowOverflowMenu looks up choices[id - 1]. Hidden buttons come first, then one submenu for each
// hidden list, with its current item checked.
std::vector<FormatToolbar::OverflowChoice> FormatToolbar::FillOverflowMenu(HMENU menu) const {
    std::vector<OverflowChoice> choices;
    auto add = [&choices](HMENU into, const wchar_t* text, int command, const QString& value, bool checked) {
        choices.push_back(OverflowChoice{command, value});
        AppendMenuW(into, MF_STRING | (checked ? MF_CHECKED : 0), choices.size(), text);
    };
    for (int i = shownButtons; i < kButtonCount; ++i) add(menu, buttons[i].tooltip, buttons[i].command, QString(), false);
    for (const RowList& list : kRowLists) {
        const HWND combo = GetCombo(list.combo);
        // A visible list can already be reached in the row, so only hidden lists get a submenu.
        if (!combo || IsWindowVisible(combo)) continue;
        const HMENU entries = CreatePopupMenu();
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        const LRESULT current = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        for (LRESULT item = 0; item < count; ++item) {
            const QString text = ComboItemText(combo, item);
            // Text lists send their shared command together with the item text; colour lists send
            // each item's own command, taken from its item data, with no text.
            const int command = list.command ? list.command
                                             : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA,
                                                                             static_cast<WPARAM>(item), 0));
            add(entries, text.c_str(), command, list.command ? text : QString(), item == current);
        }
        // The submenu goes with the menu that holds it.
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(entries), list.name);
    }
    return choices;
}

void FormatToolbar::RunOverflowChoice(const OverflowChoice& choice) {
    // The text travels where a control handle would, as the lists send it.
    const LPARAM text = choice.text.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(choice.text.c_str());
    SendMessageW(owner.GetHandle(), WM_COMMAND, MAKEWPARAM(choice.command, 0), text);
}

// The menu opens at the overflow button's lower left corner, in the screen coordinates
// GetWindowRect gives.
void FormatToolbar::ShowOverflowMenu() {
    kiln::qwin::QPopupMenu menu;
    const std::vector<OverflowChoice> choices = FillOverflowMenu(menu.Get());
    RECT button = {};
    GetWindowRect(overflowButton.GetHandle(), &button);
    const UINT chosen = kiln::qwin::TrackPopup(menu.Get(), POINT{button.left, button.bottom}, handle,
                                               TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON);
    // Zero means the menu was dismissed; the upper bound keeps the lookup inside the vector.
    if (chosen > 0 && chosen <= choices.size()) RunOverflowChoice(choices[chosen - 1]);
}

bool FormatToolbar::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Owner-drawn combos ask their parent for item sizes and for drawing, with the control id in
    // wParam; ScaleY(20) is also the per-entry height Arrange reserves for the open list.
    if (msg == WM_MEASUREITEM && ColorListOf(static_cast<int>(wParam))) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(ScaleY(20));
        *result = TRUE;
        return true;
    }
    if (msg == WM_DRAWITEM && ColorListOf(static_cast<int>(wParam))) {
        DrawColorItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        *result = TRUE;
        return true;
    }
    return QControl::OnMessage(msg, wParam, lParam, result);
}

// An itemID of -1 means nothing is selected, so the list's label is drawn in grey; otherwise a
// swatch and the colour's name are drawn.
void FormatToolbar::DrawColorItem(const DRAWITEMSTRUCT& item) const {
    const ColorList* list = ColorListOf(static_cast<int>(item.CtlID));
    const HDC dc = item.hDC;
    // Only items in the open list are highlighted; the closed box, flagged ODS_COMBOBOXEDIT, keeps
    // the window colour.
    const bool selected = (item.itemState & ODS_SELECTED) && !(item.itemState & ODS_COMBOBOXEDIT);
    RECT area = item.rcItem;
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // ETO_OPAQUE with no text just fills the area with the background colour set above.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    const wchar_t* text = list->label;
    COLORREF textColor = GetSysColor(COLOR_GRAYTEXT);
    // The count check keeps an item id from indexing past the colour table.
    if (item.itemID != static_cast<UINT>(-1) && item.itemID < list->count) {
        const ColorCommand& color = list->colors[item.itemID];
        RECT swatch = {area.left + 3, area.top + 3, area.left + 3 + ScaleX(16), area.bottom - 3};
        QBrush fill(CreateSolidBrush(color.color));
        QBrush frame(CreateSolidBrush(RGB(90, 90, 90)));
        FillRect(dc, &swatch, fill.Get());
        FrameRect(dc, &swatch, frame.Get());
        text = color.name;
        textColor = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        area.left = swatch.right;
    }
    area.left += 5;
    SetTextColor(dc, textColor);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &item.rcItem);
}

// OnPaint fills the whole client area itself, so the separate erase step is skipped.
bool FormatToolbar::OnEraseBackground(QGraphics&) {
    return true;
}

// Drawn in layers into an off-screen buffer: the background, then the hot button's fill and frame,
// then the icons, then the focus cue.
bool FormatToolbar::OnPaint(QPaintGraphics& graphics) {
    RECT client;
    GetClientRect(handle, &client);
    QMemoryGraphics buffer(graphics, client);
    buffer.FillSolidRect(client, PartColor(UiPart::Toolbar));
    if (hot >= 0) {
        QBrush border(CreateSolidBrush(PartColor(UiPart::HotBorder)));
        buffer.FillSolidRect(buttons[hot].rect, PartColor(UiPart::HotFill));
        FrameRect(buffer, &buttons[hot].rect, border.Get());
    }
    if (images.Get()) {
        // The icons are drawn for a light toolbar: on a dark high-contrast
        // one each sits on a plate of the text colour, or the blue and navy
        // ones vanish.
        if (kiln::qwin::IsHighContrast()) {
            for (int i = 0; i < shownButtons; ++i) {
                RECT plate = buttons[i].rect;
                InflateRect(&plate, -ScaleX(3), -ScaleY(3));
                buffer.FillSolidRect(plate, PartColor(UiPart::ToolbarText));
            }
        }
        // Large icons sit two pixels further in, centred in their larger buttons.
        const int nudge = scaleX > 1.0 ? 2 : 0;
        for (int i = 0; i < shownButtons; ++i) {
            const Button& button = buttons[i];
            ImageList_Draw(images.Get(), button.image, buffer, button.rect.left + ScaleX(4) + nudge,
                           button.rect.top + ScaleY(4) + nudge, ILD_TRANSPARENT);
        }
    }
    // A negative result draws no cue.
    const int focused = GetFocusedButton();
    if (focused >= 0 && focused < shownButtons) {
        RECT cue = buttons[focused].rect;
        InflateRect(&cue, -ScaleX(2), -ScaleY(2));
        DrawFocusRect(buffer, &cue);
    }
    return true;
}

// Only shown buttons are hit-tested, so a point over a list, the overflow button or empty space
// gives -1.
int FormatToolbar::ButtonAt(POINT point) const {
    for (int i = 0; i < shownButtons; ++i) {
        if (PtInRect(&buttons[i].rect, point)) return i;
    }
    return -1;
}

// A button acts on the press itself, not on the release.
bool FormatToolbar::OnLButtonDown(UINT keys, POINT* point) {
    // The tooltip gets mouse messages for the buttons only through this relay, so it is told of
    // the click as well.
    RelayToTooltip(WM_LBUTTONDOWN, keys, *point);
    const int at = ButtonAt(*point);
    if (at >= 0) PressButton(at);
    return true;
}

bool FormatToolbar::OnGetObject(WPARAM flags, LPARAM objectId, LRESULT* result) {
    return accessible.Answer(handle, flags, objectId, result);
}

kiln::qstd::QString FormatToolbar::AccessibleName() const {
    return L"Formatting";
}

long FormatToolbar::AccessibleRole() const {
    return ROLE_SYSTEM_TOOLBAR;
}

int FormatToolbar::AccessiblePartCount() const {
    return kButtonCount;
}

// A button is named by its tooltip, the words a sighted user reads for it.
kiln::qwin::AccessiblePart FormatToolbar::AccessiblePartAt(int index) const {
    kiln::qwin::AccessiblePart part;
    part.name = buttons[index].tooltip;
    part.rect = buttons[index].rect;
    part.state = STATE_SYSTEM_FOCUSABLE | (index == hot ? STATE_SYSTEM_HOTTRACKED : 0) |
                 (index == GetFocusedButton() ? STATE_SYSTEM_FOCUSED : 0);
    // Behind the overflow button it is still there, and still pressed by its action.
    if (index >= shownButtons) {
        part.state = STATE_SYSTEM_INVISIBLE;
        part.rect = RECT{};
    }
    part.defaultAction = L"Press";
    return part;
}

bool FormatToolbar::DoAccessibleAction(int index) {
    PressButton(index);
    return true;
}

void FormatToolbar::RelayToTooltip(UINT msg, UINT keys, POINT point) const {
    if (!tooltip) return;
    // The MSG fields in order: window, message, key state, client point packed as lParam, message
    // time, and point.
    MSG relayed = {handle, msg, keys, MAKELPARAM(point.x, point.y), static_cast<DWORD>(GetMessageTime()), point};
    SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

bool FormatToolbar::OnMouseMove(UINT keys, POINT* point) {
    QControl::OnMouseMove(keys, point);
    RelayToTooltip(WM_MOUSEMOVE, keys, *point);
    const int at = ButtonAt(*point);
    // Only the button that lost the highlight and the one that gained it are repainted.
    if (at != hot) {
        if (hot >= 0) InvalidateRect(handle, &buttons[hot].rect, FALSE);
        if (at >= 0) InvalidateRect(handle, &buttons[at].rect, FALSE);
        hot = at;
    }
    return true;
}

bool FormatToolbar::OnMouseLeave() {
    hot = -1;
    return QControl::OnMouseLeave();
}

bool FormatToolbar::OnCommand(int id, int code, HWND control) {
    // The overflow button reports through WM_COMMAND; only a click opens the menu, and any other
    // notification from it is consumed.
    if (id == kOverflowButton) {
        if (code == BN_CLICKED) ShowOverflowMenu();
        return true;
    }
    if (ColorListOf(id)) {
        // Chosen, even again, the colour is applied; moving through the list is not choosing.
        if (code != CBN_SELENDOK || showingFormat) return true;
        const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
        if (selected == CB_ERR) return true;
        const int command = static_cast<int>(SendMessageW(control, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        SendMessageW(owner.GetHandle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
        return true;
    }
    int command = 0;
    switch (id) {
    case kFontCombo: command = IDC_FONT_FACE; break;
    case kSizeCombo: command = IDC_FONT_SIZE; break;
    case kLineSpacingCombo: command = IDC_LINE_SPACING; break;
    default: return false;
    }
    // While ShowCaretFormat fills the combos, their notifications must not go back to the owner as
    // a change of format.
    if (showingFormat) return true;
    QString text;
    // A choice from the list sends the selected item's text; typing sends the edit field's text,
    // so a value the list lacks can be entered. Any other notification sends nothing.
    if (code == CBN_SELCHANGE || code == CBN_CLOSEUP) {
        const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
        if (selected != CB_ERR) text = ComboItemText(control, selected);
    } else if (code == CBN_EDITCHANGE) {
        const int length = GetWindowTextLengthW(control);
        if (length > 0) GetWindowTextW(control, text.GetBuffer(length), length + 1);
    } else {
        return true;
    }
    // The text travels where a control handle would; it lives for the call.
    SendMessageW(owner.GetHandle(), WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(text.c_str()));
    return true;
}

// Sets each combo to the caret's value while showingFormat makes OnCommand ignore the
// notifications this causes. An empty value clears both the selection and the edit field, so the
// cue text shows.
void FormatToolbar::ShowCaretFormat(const CaretFormat& format) {
    showingFormat = true;
    // Holds references into format, which stay valid for the length of this call.
    const struct {
        int combo;
        const QString& text;
    } shown[] = {{kFontCombo, format.face}, {kSizeCombo, format.size}, {kLineSpacingCombo, format.lineSpacing}};
    for (const auto& value : shown) {
        const HWND combo = GetCombo(value.combo);
        const LRESULT item = value.text.IsEmpty()
                                 ? CB_ERR
                                 : SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(value.text.c_str()));
        // CB_ERR as the index clears the selection.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        // A value the list does not hold (a size of 13 points) is shown all the same.
        if (item == CB_ERR) SetWindowTextW(combo, value.text.c_str());
    }
    const struct {
        int combo;
        COLORREF color;
    } colors[] = {{kTextColorCombo, format.textColor}, {kBackColorCombo, format.backColor}};
    for (const auto& value : colors) {
        const ColorList* list = ColorListOf(value.combo);
        LRESULT item = CB_ERR;
        // A CLR_INVALID colour matches nothing, so the list shows its label; if a colour appears
        // twice in a table, the last entry equal to it is the one selected.
        for (size_t i = 0; i < list->count; ++i) {
            if (value.color != CLR_INVALID && list->colors[i].color == value.color) item = static_cast<LRESULT>(i);
        }
        // A colour the list does not offer shows the list's label.
        SendMessageW(GetCombo(value.combo), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    }
    // Cleared only after every combo is set, so OnCommand forwards the user's changes again.
    showingFormat = false;
}
