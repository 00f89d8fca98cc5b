// A failed save's reason as the user reads it on the status line and in
// the dialog that offers the ways out.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/main_window/save_failure_reason.h"

namespace {

// Each case pairs a failure's words and result code with what the user reads. For the five known
// causes, a plain sentence comes first and the engine's words follow in parentheses, trimmed:
// "database or disk is full " becomes "(database or disk is full)". Other words pass through
// unchanged.
TEST(SaveFailureReason, CommonCausesAreSaidPlainlyAndTheRestAsTheEngineSaidThem) {
    const struct {
        const wchar_t* engineWords;
        // An extended result code such as SQLITE_IOERR_WRITE, or 0 when the failure came from the
        // program rather than the engine.
        int code;
        const wchar_t* expected;
    } cases[] = {
        {L"unable to open database file", SQLITE_CANTOPEN,
         L"The file or its folder cannot be written to, or its drive is no longer there (unable to open database "
         L"file)."},
        {L"disk I/O error", SQLITE_IOERR_WRITE,
         L"The file could not be written: its drive may have been removed or disconnected (disk I/O error)."},
        {L"database or disk is full ", SQLITE_FULL, L"The disk is full (database or disk is full)."},
        {L"attempt to write a readonly database", SQLITE_READONLY_DBMOVED,
         L"The file cannot be written to (attempt to write a readonly database)."},
        {L"database is locked", SQLITE_BUSY,
         L"Another program is using the file; try again in a moment (database is locked)."},
        // Named by the program already: the damaged page.
        {L"The file is damaged: page 7 failed its check.", SQLITE_IOERR_DATA,
         L"The file is damaged: page 7 failed its check."},
        {L"no such table: tab", SQLITE_ERROR, L"no such table: tab"},
        {L"The card was not saved: there is no card with the id 4.", 0,
         L"The card was not saved: there is no card with the id 4."},
    };
    for (const auto& c : cases) {
        // The engine's words are streamed after a failure so that the failing case is named in the
        // output.
        EXPECT_STREQ(SaveFailureReason(kiln::qstd::QError(c.engineWords, c.code)).c_str(), c.expected)
            << c.engineWords;
    }
}

}  // namespace
