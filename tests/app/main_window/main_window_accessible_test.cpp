// The main window as a screen reader reads it: each self-drawn window
// answers WM_GETOBJECT, and its parts are named children. Read in this
// process through the window's own answer (ObjectFromLresult), the way the
// accessibility runtime hands it to a reader.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "accessible_reader.h"
#include "app/editor/text_colors.h"
#include "gui_harness.h"
#include "main_window_fixture.h"
#include "resources/command_ids.h"

namespace apptest {
namespace {

// Start, Command and window come from MainWindowTest; this fixture adds nothing of its own.
class AccessibleTest : public MainWindowTest {};

TEST_F(AccessibleTest, EverySelfDrawnWindowHasANamedRoleAndNamedParts) {
    CardFile cards(L"vorlen-accessible-walk.data");
    Start(cards.Path());
    // The search panel is one of the windows read below, so its command runs before the walk.
    Command(IDC_SEARCH_PANEL);
    const FormatToolbar& toolbar = window->GetToolbar();
    std::vector<std::wstring> toolbarNames;
    // The toolbar's tooltips, in button order, become the names its parts must carry.
    for (int i = 0; i < FormatToolbar::kButtonCount; ++i) toolbarNames.push_back(toolbar.GetButton(i).tooltip);
    const struct {
        const char* name;
        HWND window;
        long role;
        std::vector<std::wstring> parts;
        // The role that every part must report; 0 where a window has no parts, since then the part
        // loop never runs.
        long partRole;
        // Empty: the window's own name, whatever it is.
        std::wstring ownName;
    } cases[] = {
        {"caption", window->GetCaptionBar().GetHandle(), ROLE_SYSTEM_TITLEBAR, {L"Minimize", L"Maximize", L"Close"},
         ROLE_SYSTEM_PUSHBUTTON, L""},
        {"menu button", window->GetMenuButton().GetHandle(), ROLE_SYSTEM_BUTTONMENU, {}, 0, L"Main menu"},
        {"toolbar", toolbar.GetHandle(), ROLE_SYSTEM_TOOLBAR, toolbarNames, ROLE_SYSTEM_PUSHBUTTON, L"Formatting"},
        // Its glyph, », is no name a reader can say.
        {"overflow button", toolbar.GetOverflowButton(), ROLE_SYSTEM_BUTTONMENU, {}, 0, L"More commands"},
        {"search panel", window->GetSearchPanel().GetHandle(), ROLE_SYSTEM_PANE, {L"Close search"},
         ROLE_SYSTEM_PUSHBUTTON, L"Search"},
        {"status line", window->GetStatusBar().GetHandle(), ROLE_SYSTEM_STATUSBAR, {}, 0, L""},
        {"tabs", window->GetTabs().GetHandle(), ROLE_SYSTEM_PAGETABLIST, {L"Projects"}, ROLE_SYSTEM_PAGETAB, L""},
        {"welcome page", window->GetWelcomeBrowser().GetNativePage().GetHandle(), ROLE_SYSTEM_DOCUMENT,
         {L"", L""}, ROLE_SYSTEM_LINK, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        Accessible object = AccessibleOf(c.window);
        ASSERT_TRUE(object);
        EXPECT_EQ(RoleOf(*object, CHILDID_SELF), c.role);
        // The tab strip, the caption and the welcome page keep the system's name (their window text).
        if (c.role != ROLE_SYSTEM_PAGETABLIST && c.role != ROLE_SYSTEM_TITLEBAR && c.role != ROLE_SYSTEM_DOCUMENT) {
            EXPECT_FALSE(NameOf(*object, CHILDID_SELF).empty());
        }
        if (!c.ownName.empty()) {
            EXPECT_EQ(NameOf(*object, CHILDID_SELF), c.ownName);
        }
        // Child ids start at 1, because id 0 is CHILDID_SELF, the window itself. The count is
        // asserted first so that no part is looked up past the end. An empty expected name, as for
        // the welcome page's two links, only requires some name.
        ASSERT_EQ(ChildCount(*object), static_cast<long>(c.parts.size()));
        for (size_t i = 0; i < c.parts.size(); ++i) {
            const long id = static_cast<long>(i) + 1;
            const std::wstring name = NameOf(*object, id);
            EXPECT_FALSE(name.empty()) << i;
            if (!c.parts[i].empty()) {
                EXPECT_EQ(name, c.parts[i]) << i;
            }
            EXPECT_EQ(RoleOf(*object, id), c.partRole) << i;
        }
        // Past the last part there is nothing.
        BSTR none = nullptr;
        EXPECT_EQ(object->get_accName(Child(static_cast<long>(c.parts.size()) + 1), &none), E_INVALIDARG);
    }

    // The overflow button's tooltip says what a reader says, and its action
    // opens the menu as a press does: a click, posted to it.
    const HWND more = toolbar.GetOverflowButton();
    Accessible button = AccessibleOf(more);
    ASSERT_TRUE(button);
    EXPECT_EQ(DefaultActionOf(*button, CHILDID_SELF), L"Open");
    wchar_t tip[64] = {};
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = toolbar.GetHandle();
    tool.uId = reinterpret_cast<UINT_PTR>(more);
    tool.lpszText = tip;
    // The tool is found by the toolbar as its owner and the button's handle as its id; 64 is the
    // size of tip in characters.
    SendMessageW(toolbar.GetTooltip(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(tip, L"More commands");
    ASSERT_EQ(button->accDoDefaultAction(Child(CHILDID_SELF)), S_OK);
    MSG click = {};
    // PM_REMOVE takes the queued BM_CLICK off the queue, so the menu is never opened later in the
    // test.
    EXPECT_TRUE(PeekMessageW(&click, more, BM_CLICK, BM_CLICK, PM_REMOVE));
}

TEST_F(AccessibleTest, TabsAreChildrenWithTheActiveOneSelectedAndSwitchedByTheirAction) {
    CardFile cards(L"vorlen-accessible-tabs.data");
    Start(cards.Path());
    CardTreeView& tree = window->GetCardTree();
    // The two selections, the second made between HoldControl(true) and HoldControl(false), must
    // leave two tabs, Projects and then Journal, with the later one selected.
    ASSERT_TRUE(tree.SelectItem(window->RevealCard(cards.projects)));
    HoldControl(true);
    ASSERT_TRUE(tree.SelectItem(window->RevealCard(cards.journal)));
    HoldControl(false);
    Accessible tabs = AccessibleOf(window->GetTabs().GetHandle());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(ChildCount(*tabs), 2);
    EXPECT_EQ(NameOf(*tabs, 1), L"Projects");
    EXPECT_EQ(NameOf(*tabs, 2), L"Journal");
    EXPECT_FALSE(StateOf(*tabs, 1) & STATE_SYSTEM_SELECTED);
    EXPECT_TRUE(StateOf(*tabs, 2) & STATE_SYSTEM_SELECTED);

    // Where a reader says the tab is, a click would find it.
    long x = 0, y = 0, cx = 0, cy = 0;
    ASSERT_EQ(tabs->accLocation(&x, &y, &cx, &cy, Child(1)), S_OK);
    RECT first = window->GetTabs().GetTab(0).rect;
    // accLocation reports screen coordinates, so the tab's rectangle is mapped from the tab
    // strip's client area, its two corners treated as two POINTs.
    MapWindowPoints(window->GetTabs().GetHandle(), nullptr, reinterpret_cast<POINT*>(&first), 2);
    EXPECT_EQ(x, first.left);
    EXPECT_EQ(y, first.top);
    EXPECT_EQ(cx, first.right - first.left);
    VARIANT hit;
    VariantInit(&hit);
    // The hit test aims at the centre of the reported location, and it must name child 1 again.
    ASSERT_EQ(tabs->accHitTest(x + cx / 2, y + cy / 2, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 1);

    ASSERT_EQ(tabs->accDoDefaultAction(Child(1)), S_OK);
    // Child ids start at 1 but tab indices start at 0, so acting on child 1 makes index 0 active;
    // the tree's selection follows to the projects card.
    EXPECT_EQ(window->GetTabs().GetActiveIndex(), 0);
    EXPECT_TRUE(StateOf(*tabs, 1) & STATE_SYSTEM_SELECTED);
    EXPECT_EQ(tree.GetCardId(tree.GetSelectedItem()), cards.projects);

    // A reader that holds the object after the window went gets an error, not a crash.
    window.reset();
    guitest::DrainQuit();
    long count = 0;
    // The call returns RPC_E_DISCONNECTED instead of reaching the destroyed window.
    EXPECT_EQ(tabs->get_accChildCount(&count), RPC_E_DISCONNECTED);
}

// Callbacks are stdcall functions on 32-bit Windows: a lambda does not convert.
HWND nameChanged = nullptr;

// Keeps only name changes of a window's client object itself, not those of its parts. An
// out-of-context hook calls this on the thread that set it, and only while that thread pumps
// messages.
void CALLBACK HearNameChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_CLIENT && child == CHILDID_SELF) nameChanged = hwnd;
}

// FALSE for every message leaves each dialog to default handling; the dialogs are made only so
// their controls can be inspected.
INT_PTR CALLBACK DoNothingDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

TEST_F(AccessibleTest, TheStatusLineIsNamedByItsTextAndAnnouncesEachChange) {
    Start();
    const HWND status = window->GetStatusBar().GetHandle();
    nameChanged = nullptr;
    // Limited to events from this process, on any of its threads.
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                               HearNameChange, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    window->SetStatusText(L"Data saved successfully!");
    // The event only arrives while messages are pumped, so the test pumps until the status window
    // has been heard.
    guitest::PumpUntil([status] { return nameChanged == status; });
    UnhookWinEvent(hook);
    EXPECT_EQ(nameChanged, status);
    Accessible object = AccessibleOf(status);
    ASSERT_TRUE(object);
    // The name only has to contain the status text, not equal it.
    EXPECT_NE(NameOf(*object, CHILDID_SELF).find(L"Data saved successfully!"), std::wstring::npos);
}

TEST_F(AccessibleTest, CaptionButtonsRunTheirActions) {
    Start();
    Accessible caption = AccessibleOf(window->GetCaptionBar().GetHandle());
    ASSERT_TRUE(caption);
    // Part indices from CaptionBar become child ids by adding 1; while the window is maximised,
    // that button's name changes to Restore.
    ASSERT_EQ(caption->accDoDefaultAction(Child(CaptionBar::Maximise + 1)), S_OK);
    EXPECT_TRUE(IsZoomed(window->GetHandle()));
    EXPECT_EQ(NameOf(*caption, CaptionBar::Maximise + 1), L"Restore");
    ASSERT_EQ(caption->accDoDefaultAction(Child(CaptionBar::Maximise + 1)), S_OK);
    EXPECT_FALSE(IsZoomed(window->GetHandle()));
}

TEST_F(AccessibleTest, ColourListsCarryTheTextOfEachItem) {
    Start();
    const HWND colours = window->GetToolbar().GetCombo(FormatToolbar::kTextColorCombo);
    // The list must hold exactly one item for each entry of kTextColors, in the same order, and
    // each item's data must be that entry's id.
    ASSERT_EQ(SendMessageW(colours, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(sizeof(kTextColors) / sizeof(kTextColors[0])));
    for (size_t i = 0; i < sizeof(kTextColors) / sizeof(kTextColors[0]); ++i) {
        wchar_t text[64] = {};
        ASSERT_GT(SendMessageW(colours, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)), 0) << i;
        EXPECT_STREQ(text, kTextColors[i].name);
        EXPECT_EQ(SendMessageW(colours, CB_GETITEMDATA, i, 0), kTextColors[i].id);
    }
}

// A box takes its name from the label just before it in the tab order.
TEST(PasswordDialogs, EveryBoxComesAfterTheLabelThatNamesIt) {
    const struct {
        int dialog;
        std::vector<int> boxes;
    } cases[] = {
        {IDD_ENTER_PASSWORD, {IDC_PASSWORD}},
        {IDD_SET_PASSWORD, {IDC_SET_PASSWORD, IDC_SET_REPEAT_PASSWORD}},
        {IDD_CHANGE_PASSWORD, {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_REPEAT_NEW_PASSWORD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        const HWND dialog = CreateDialogParamW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.dialog), nullptr,
            DoNothingDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        for (int id : c.boxes) {
            // The previous sibling in z-order is the control created just before the box, which in
            // a dialog is also the one before it in the tab order.
            const HWND label = GetWindow(GetDlgItem(dialog, id), GW_HWNDPREV);
            ASSERT_NE(label, nullptr) << id;
            wchar_t className[16] = {}, text[64] = {};
            GetClassNameW(label, className, 16);
            GetWindowTextW(label, text, 64);
            EXPECT_STREQ(className, L"Static") << id;
            EXPECT_NE(wcschr(text, L':'), nullptr) << id << " follows " << std::wstring(text).c_str();
        }
        // A dialog made by CreateDialogParamW stays until it is destroyed, so each one is
        // destroyed before the next is made.
        DestroyWindow(dialog);
    }
}

}  // namespace
}  // namespace apptest
