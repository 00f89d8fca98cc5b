#include "app/main_window/save_failure_reason.h"

#include <sqlite3.h>

using kiln::qstd::QError;
using kiln::qstd::QString;

namespace {

struct PlainCause {
    int primaryCode;
    const wchar_t* words;
};

// "unable to open database file" is what a removed drive, a lost share and
// a folder that takes no new file (for the journal) all look like.
const PlainCause kPlainCauses[] = {
    {SQLITE_CANTOPEN, L"The file or its folder cannot be written to, or its drive is no longer there"},
    {SQLITE_READONLY, L"The file cannot be written to"},
    {SQLITE_FULL, L"The disk is full"},
    {SQLITE_IOERR, L"The file could not be written: its drive may have been removed or disconnected"},
    {SQLITE_PERM, L"Access to the file is denied"},
    {SQLITE_BUSY, L"Another program is using the file; try again in a moment"},
};

}  // namespace

QString SaveFailureReason(const QError& failure) {
    QString engineWords = failure.message;
    engineWords.Trim();
    // A damaged page has a message of its own, naming the page.
    if (failure.code == SQLITE_IOERR_DATA) return engineWords;
    for (const PlainCause& cause : kPlainCauses) {
        if ((failure.code & 0xFF) != cause.primaryCode) continue;
        if (engineWords.IsEmpty()) return QString(cause.words) + L".";
        return QString(cause.words) + L" (" + engineWords + L").";
    }
    return engineWords;
}
