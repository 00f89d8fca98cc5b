#pragma once

#include "store/card_database.h"

// How long the window's connection waits for another program's lock, for as
// long as one of these lives; the wait before it is put back afterwards.
//
// The window never waits long: a statement that meets a lock fails after a
// moment instead of leaving the window unanswered while another program
// writes. What the window does by itself (saving, looking for changes) waits
// just long enough for another writer's commit and is tried again later; what
// the user asked for waits a little longer before it says the file is busy.
// Work lent to a thread behind a progress dialog may wait as long as the
// store allows.
class LockWait {
public:
    static constexpr int kBriefMs = 40;
    static constexpr int kCommandMs = 250;

    LockWait(CardDatabase& database, int milliseconds) : database(database), before(database.busyTimeout()) {
        database.setBusyTimeout(milliseconds);
    }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
    ~LockWait() { database.setBusyTimeout(before); }

private:
    CardDatabase& database;
    const int before;
};
