#pragma once

#include <windows.h>

#include <functional>
#include <thread>
#include <vector>

#include "core/qbuffer.h"
#include "core/qerror.h"
#include "core/qstring.h"
#include "store/card_database.h"
#include "store/guarded_save.h"

namespace store {

// One page's content as it was when its save began.
struct PageContent {
    CardId cardId = 0;
    ContentVersion loaded = 0;
    kiln::qstd::QString title;
    kiln::qstd::QString txt;
    kiln::qstd::QBuffer rtf;
};

// How one page's save ended; failure holds the reason when saved is false.
struct PageSaveOutcome {
    bool saved = false;
    GuardedSave result;
    kiln::qstd::QError failure{kiln::qstd::QString(), 0};
};

// Guarded saves written on a thread of their own through the owner's
// connection, lent for the time of the write: streaming a page out of its
// editor has to stay on the window's thread, the write does not. One write
// at a time; the owner takes its outcome with Finish.
class BackgroundSave {
public:
    BackgroundSave() = default;
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;
    ~BackgroundSave();

    // Starts writing the pages, each in a transaction of its own, waiting at
    // most lockWaitMs for another program's lock. ended is called on the
    // writing thread once all are written or have failed. The database must
    // be idle (CardDatabase::isIdle) and outlive the write; nothing may be
    // running already.
    void Start(CardDatabase& database, std::vector<PageContent> pages, int lockWaitMs,
               std::function<void()> ended);
    // A write started and not yet taken by Finish.
    bool IsStarted() const { return writer.joinable(); }
    // Waits for the write to end; the outcomes in the order of the pages.
    std::vector<PageSaveOutcome> Finish();

private:
    std::thread writer;
    std::vector<PageSaveOutcome> outcomes;
};

}  // namespace store
