#include "store/background_save.h"

#include <future>
#include <utility>

#include "store/worker_failure.h"

using kiln::qstd::QError;

namespace store {

BackgroundSave::~BackgroundSave() {
    if (writer.joinable()) writer.join();
}

void BackgroundSave::Start(CardDatabase& database, std::vector<PageContent> pages, int lockWaitMs,
                           Completion complete, std::function<void()> ended) {
    outcomes.assign(pages.size(), PageSaveOutcome());
    // Start returns only once the thread holds the connection: from then on
    // no statement of the owner's can come before the write (a card deleted
    // by the owner before it was written would come back as a conflict).
    std::promise<void> lent;
    std::future<void> taken = lent.get_future();
    writer = std::thread([this, &database, &lent, pages = std::move(pages), lockWaitMs,
                          complete = std::move(complete), ended = std::move(ended)]() mutable {
        {
            const CardDatabase::Loan held(database);
            lent.set_value();
            const int ownersWait = database.busyTimeout();
            database.setBusyTimeout(lockWaitMs);
            SYSTEMTIME now;
            GetLocalTime(&now);
            for (size_t i = 0; i < pages.size(); ++i) {
                PageContent& page = pages[i];
                try {
                    if (complete) complete(page);
                    outcomes[i].result = saveUnlessChangedElsewhere(database, page.cardId, page.loaded, page.title,
                                                                    page.txt, page.rtf, now);
                    outcomes[i].saved = true;
                } catch (const QError& error) {
                    outcomes[i].failure = error;
                } catch (...) {
                    outcomes[i].failure = QError(DescribeCurrentException(), 0);
                }
            }
            database.setBusyTimeout(ownersWait);
        }
        if (ended) ended();
    });
    taken.wait();
}

std::vector<PageSaveOutcome> BackgroundSave::Finish() {
    if (!writer.joinable()) return {};
    writer.join();
    return std::move(outcomes);
}

}  // namespace store
