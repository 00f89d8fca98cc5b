// Character and paragraph formats through the wrapper's two work records.

#include <cwchar>

#include "window/qrichedit.h"
#include "window/palette.h"

namespace kiln {
namespace qwin {

namespace {

// Heights are kept in twips, twenty to a point, so SetFontSize(12) stores 240.
const LONG kTwipsPerPoint = 20;

}  // namespace

// mask tells the control which fields of the shared record to read. The other fields keep whatever
// earlier calls left, and a later call with a wider mask applies them too. Returns whether the
// control reported success.
bool QRichEdit::ApplyCharFormat(DWORD mask, UINT scope) {
    charFormat.dwMask = mask;
    return SendMessageW(handle, EM_SETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&charFormat)) != 0;
}

// The same for paragraphs: the control reads only the masked fields of the record, and applies
// them to every paragraph the selection touches.
bool QRichEdit::ApplyParaFormat(DWORD mask) {
    paraFormat.dwMask = mask;
    return SendMessageW(handle, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paraFormat)) != 0;
}

bool QRichEdit::SetDefaultFormat() {
    // Zeroing the effects both clears the automatic-colour bits, so the colours below take hold,
    // and makes CFM_BOLD in the mask turn bold off.
    charFormat.dwEffects = 0;
    wcsncpy(charFormat.szFaceName, L"Verdana", LF_FACESIZE - 1);
    // 235 twips is 11.75 points.
    charFormat.yHeight = 235;
    charFormat.crTextColor = palette::kCardText;
    charFormat.crBackColor = palette::kWhite;
    return ApplyCharFormat(CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BACKCOLOR, SCF_SELECTION);
}

bool QRichEdit::SetTextColor(COLORREF color) {
    charFormat.crTextColor = color;
    // A colour only shows when the automatic-colour effect is off.
    charFormat.dwEffects &= ~static_cast<DWORD>(CFE_AUTOCOLOR);
    return ApplyCharFormat(CFM_COLOR, SCF_SELECTION);
}

bool QRichEdit::SetBackColor(COLORREF color) {
    charFormat.crBackColor = color;
    charFormat.dwEffects &= ~static_cast<DWORD>(CFE_AUTOBACKCOLOR);
    return ApplyCharFormat(CFM_BACKCOLOR, SCF_SELECTION);
}

bool QRichEdit::SetFontFace(const wchar_t* face) {
    // A face of 31 characters or more is cut to 31, and the next line ends it.
    wcsncpy(charFormat.szFaceName, face, LF_FACESIZE - 1);
    charFormat.szFaceName[LF_FACESIZE - 1] = L'\0';
    return ApplyCharFormat(CFM_FACE, SCF_SELECTION);
}

bool QRichEdit::SetFontSize(int points) {
    charFormat.yHeight = points * kTwipsPerPoint;
    return ApplyCharFormat(CFM_SIZE, SCF_SELECTION);
}

bool QRichEdit::ToggleEffect(DWORD effect) {
    // Flips the record's bit, not the selection's. If the record's bold bit is off, the first
    // ToggleBold makes the selection bold even when it is already bold.
    charFormat.dwEffects ^= effect;
    return ApplyCharFormat(effect, SCF_SELECTION);
}

// The effect bits share their values with their mask bits.
bool QRichEdit::ToggleBold() {
    return ToggleEffect(CFE_BOLD);
}

bool QRichEdit::ToggleItalic() {
    return ToggleEffect(CFE_ITALIC);
}

bool QRichEdit::ToggleUnderline() {
    return ToggleEffect(CFE_UNDERLINE);
}

void QRichEdit::PutColors(COLORREF text, COLORREF back) {
    // Both automatic bits are cleared first so that a previous call's choice does not linger. With
    // CLR_DEFAULT the stored colour stays as it was, but the automatic bit overrides it.
    charFormat.dwEffects &= ~static_cast<DWORD>(CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR);
    if (text == CLR_DEFAULT) {
        charFormat.dwEffects |= CFE_AUTOCOLOR;
    } else {
        charFormat.crTextColor = text;
    }
    if (back == CLR_DEFAULT) {
        charFormat.dwEffects |= CFE_AUTOBACKCOLOR;
    } else {
        charFormat.crBackColor = back;
    }
}

bool QRichEdit::SetDefaultCharFormat(const wchar_t* face, int twips, COLORREF text, COLORREF back) {
    // Effects are zeroed with CFM_BOLD in the mask, so the default format is never bold; PutColors
    // then sets any automatic bits.
    charFormat.dwEffects = 0;
    wcsncpy(charFormat.szFaceName, face, LF_FACESIZE - 1);
    charFormat.yHeight = twips;
    PutColors(text, back);
    return ApplyCharFormat(CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BACKCOLOR, SCF_DEFAULT);
}

bool QRichEdit::SetAllCharFormat(const wchar_t* face, int twips, COLORREF text, COLORREF back) {
    charFormat.dwEffects = 0;
    wcsncpy(charFormat.szFaceName, face, LF_FACESIZE - 1);
    charFormat.yHeight = twips;
    PutColors(text, back);
    return ApplyCharFormat(CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BACKCOLOR, SCF_ALL);
}

bool QRichEdit::SetDefaultColors(COLORREF text, COLORREF back) {
    // Only the colour bits are masked, so the effect bits flipped by the toggles are not applied
    // here.
    PutColors(text, back);
    return ApplyCharFormat(CFM_COLOR | CFM_BACKCOLOR, SCF_DEFAULT);
}

bool QRichEdit::SetAllColors(COLORREF text, COLORREF back) {
    PutColors(text, back);
    return ApplyCharFormat(CFM_COLOR | CFM_BACKCOLOR, SCF_ALL);
}

void QRichEdit::SetBackground(COLORREF color) {
    // A nonzero wParam selects the system colour, and lParam then carries no colour.
    SendMessageW(handle, EM_SETBKGNDCOLOR, color == CLR_DEFAULT, color == CLR_DEFAULT ? 0 : color);
}

bool QRichEdit::SetLineSpacing(int twentieths) {
    paraFormat.dyLineSpacing = twentieths;
    // Rule 5 reads dyLineSpacing as twentieths of a line, so 30 gives one and a half lines.
    paraFormat.bLineSpacingRule = 5;
    return ApplyParaFormat(PFM_LINESPACING);
}

bool QRichEdit::SetSpaceBefore(int twips) {
    paraFormat.dySpaceBefore = twips;
    return ApplyParaFormat(PFM_SPACEBEFORE);
}

bool QRichEdit::SetSpaceAfter(int twips) {
    paraFormat.dySpaceAfter = twips;
    return ApplyParaFormat(PFM_SPACEAFTER);
}

bool QRichEdit::ToggleBullets() {
    // Only the bullet value is tested. Right after ToggleNumbering, the record holds arabic
    // numbering, so this call switches to bullets rather than ending the list.
    paraFormat.wNumbering = (paraFormat.wNumbering & PFN_BULLET) ? 0 : PFN_BULLET;
    return ApplyParaFormat(PFM_NUMBERING);
}

bool QRichEdit::ToggleNumbering() {
    // Likewise, after ToggleBullets this call switches to numbering; calling it twice in a row
    // turns numbering on, then off.
    paraFormat.wNumbering = (paraFormat.wNumbering & PFN_ARABIC) ? 0 : PFN_ARABIC;
    return ApplyParaFormat(PFM_NUMBERING);
}

}  // namespace qwin
}  // namespace kiln
