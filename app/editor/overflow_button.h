#pragma once

#include "window/qaccessible.h"
#include "window/qwindow.h"

// The » at the end of the formatting row: a push button that opens the menu
// of what the row has no room for. Its glyph means nothing read aloud, so a
// screen reader gets the words its tooltip shows.
class OverflowButton : public kiln::qwin::QWindow, private kiln::qwin::AccessibleSource {
public:
    static const wchar_t* const kName;

    // A hidden child of parent that sends BN_CLICKED with id when pressed.
    bool Create(HWND parent, int id);
    bool OnGetObject(WPARAM flags, LPARAM objectId, LRESULT* result) override;

private:
    kiln::qstd::QString AccessibleName() const override;
    long AccessibleRole() const override;
    kiln::qstd::QString AccessibleDefaultAction() const override;
    bool DoAccessibleDefaultAction() override;

    kiln::qwin::QAccessible accessible{*this};
};
