/*
 * Creates the » push button as a child of the formatting row and answers screen readers for it:
 * the name, menu-button role and "Open" action come from the accessible source members, and a
 * reader's default action clicks the button through a posted message.
 */
#include "app/editor/overflow_button.h"

const wchar_t* const OverflowButton::kName = L"More commands";

bool OverflowButton::Create(HWND parent, int id) {
    // No WS_VISIBLE and a zero rectangle: the button starts hidden and without size until its
    // parent places it.
    if (!CreateEx(0, L"BUTTON", L"\u00BB", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, RECT{0, 0, 0, 0}, parent, id,
                  GetModuleHandleW(nullptr))) {
        return false;
    }
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return Subclass();
}

bool OverflowButton::OnGetObject(WPARAM flags, LPARAM objectId, LRESULT* result) {
    return accessible.Answer(handle, flags, objectId, result);
}

kiln::qstd::QString OverflowButton::AccessibleName() const {
    return kName;
}

long OverflowButton::AccessibleRole() const {
    return ROLE_SYSTEM_BUTTONMENU;
}

kiln::qstd::QString OverflowButton::AccessibleDefaultAction() const {
    return L"Open";
}

bool OverflowButton::DoAccessibleDefaultAction() {
    // Posted: the menu it opens runs a loop of its own, which must not hold
    // up the reader's call.
    PostMessageW(handle, BM_CLICK, 0, 0);
    return true;
}
