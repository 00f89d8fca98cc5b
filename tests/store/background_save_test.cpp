// Pages written on a thread of their own through the owner's connection:
// the owner's statements never land inside the write, and each page's
// outcome comes back in its order.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "store/background_save.h"
#include "store/card_operations.h"
#include "test_database.h"

using kiln::qstd::QBuffer;
using kiln::qstd::QString;
using Clock = std::chrono::steady_clock;

namespace {

class BackgroundSaveTest : public TestDatabaseFile {
protected:
    void SetUp() override {
        TestDatabaseFile::SetUp();
        createCards();
        first = insertRow(0, L"First", 0);
        second = insertRow(0, L"Second", 0);
        other.openFile(path);
    }
    void TearDown() override {
        other.close();
        TestDatabaseFile::TearDown();
    }

    store::PageContent page(CardId card, const char* rtf) {
        store::PageContent content;
        content.cardId = card;
        content.loaded = store::readStoredCard(database, card).version;
        content.title = L"Page";
        content.txt = QString(rtf, -1, CP_UTF8);
        content.rtf = bytes(rtf);
        return content;
    }

    CardDatabase other;
    CardId first = 0;
    CardId second = 0;
};

TEST_F(BackgroundSaveTest, EachPageComesBackInItsOrderWrittenOrWithItsReason) {
    std::vector<store::PageContent> pages;
    pages.push_back(page(first, "{\\rtf1 first}"));
    pages.push_back(page(second, "{\\rtf1 second}"));
    // Changed elsewhere after the page loaded it: the page becomes a card of its own.
    other.saveCardContent(L"theirs", bytes("{\\rtf1 theirs}"), second);
    std::atomic<int> ended{0};
    store::BackgroundSave save;
    // The text is made on the writing thread.
    const auto complete = [](store::PageContent& content) { content.txt = L"completed " + content.txt; };
    save.Start(database, std::move(pages), 40, complete, [&] { ++ended; });
    EXPECT_TRUE(save.IsStarted());
    const std::vector<store::PageSaveOutcome> outcomes = save.Finish();
    EXPECT_FALSE(save.IsStarted());
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].saved);
    EXPECT_FALSE(outcomes[0].result.conflict);
    EXPECT_EQ(storedContent(database, first), "{\\rtf1 first}");
    EXPECT_EQ(wide(store::loadCardText(database, first)), L"completed {\\rtf1 first}");
    EXPECT_TRUE(outcomes[1].saved);
    EXPECT_TRUE(outcomes[1].result.conflict);
    EXPECT_EQ(storedContent(database, second), "{\\rtf1 theirs}");
    EXPECT_EQ(storedContent(database, outcomes[1].result.cardId), "{\\rtf1 second}");

    // Another program's lock outlasts the wait: the reason is the lock.
    other.execute("BEGIN IMMEDIATE");
    pages.clear();
    pages.push_back(page(first, "{\\rtf1 locked out}"));
    save.Start(database, std::move(pages), 40, nullptr, nullptr);
    const std::vector<store::PageSaveOutcome> locked = save.Finish();
    other.execute("ROLLBACK");
    ASSERT_EQ(locked.size(), 1u);
    EXPECT_FALSE(locked[0].saved);
    EXPECT_EQ(locked[0].failure.code & 0xFF, SQLITE_BUSY);
    EXPECT_EQ(storedContent(database, first), "{\\rtf1 first}");
    EXPECT_TRUE(database.isIdle());
}

// The owner renames a card while the write waits for another program's
// lock and then gives up: the rename waits for the write's end, so the
// write's rollback cannot take it along.
TEST_F(BackgroundSaveTest, TheOwnersStatementsWaitForTheWriteToEnd) {
    const std::string before = storedContent(database, first);
    other.execute("BEGIN IMMEDIATE");
    std::vector<store::PageContent> pages;
    pages.push_back(page(first, "{\\rtf1 waiting}"));
    std::atomic<bool> ended{false};
    store::BackgroundSave save;
    save.Start(database, std::move(pages), 300, nullptr, [&] { ended = true; });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        other.execute("ROLLBACK");
    });
    store::renameCard(database, second, L"Renamed meanwhile");
    EXPECT_TRUE(ended);
    releaser.join();
    const std::vector<store::PageSaveOutcome> outcomes = save.Finish();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].saved);
    const std::string title = "select title from tab where id = " + std::to_string(second);
    EXPECT_EQ(queryText(other, title.c_str()), L"Renamed meanwhile");
    EXPECT_EQ(storedContent(other, first), before);
}

TEST_F(BackgroundSaveTest, TheConnectionIsIdleOnlyWithNoStatementAndNoTransaction) {
    EXPECT_TRUE(database.isIdle());
    {
        CardStatement statement = database.prepare("select count(*) from tab");
        EXPECT_FALSE(database.isIdle());
    }
    EXPECT_TRUE(database.isIdle());
    database.execute("BEGIN");
    EXPECT_FALSE(database.isIdle());
    database.execute("ROLLBACK");
    EXPECT_TRUE(database.isIdle());
}

}  // namespace
