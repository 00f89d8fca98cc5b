// Reading pages ahead in the enciphering layer, and mapping plain files: a
// connection that scans in order must still read exactly what another
// connection, or its own, wrote since.
#include <gtest/gtest.h>

#include <string>

#include "store/cipher/database_key.h"
#include "test_support.h"

namespace {

constexpr int kCards = 200;
constexpr int kPage = 4096;

struct Kind {
    const char* name;
    const wchar_t* password;
    CipherFormat format;
};

const Kind kKinds[] = {
    {"plain_mapped", nullptr, CipherFormat::format1},
    {"format1", L"Secret12", CipherFormat::format1},
    {"format2", L"Secret12", CipherFormat::format2},
};

// Steps a statement row by row, so that a scan can stop halfway while its
// transaction stays open.
class Rows {
public:
    Rows(Connection& db, const char* sql) { sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() { sqlite3_finalize(statement); }
    // The first column of the next row, or "<end>" / "<error>".
    std::string next() {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) return "<end>";
        if (rc != SQLITE_ROW) return "<error>";
        return reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }

private:
    sqlite3_stmt* statement = nullptr;
};

// Writes the whole file through a handle of its own, past SQLite's locks,
// while SQLite keeps it open.
void overwriteFile(const std::wstring& path, const Bytes& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

class ReadAhead : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        Connection db(path, GetParam().password, nullptr, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      GetParam().format);
        addCards(db, kCards, "first");
    }

    // A connection that reads as the search thread does: the plain file
    // mapped, and a page cache small enough that pages are read again.
    void prepareReader(Connection& reader) {
        ASSERT_EQ(reader.exec("PRAGMA cache_size = 8"), SQLITE_OK) << reader.error();
        if (!GetParam().password) {
            ASSERT_EQ(reader.number("PRAGMA mmap_size = 268435456"), 268435456);
        }
    }

    // Reads the first cards of a scan in order, in a read transaction that
    // ends afterwards.
    void readFirstCards(Connection& reader, int cards) {
        ASSERT_EQ(reader.exec("BEGIN"), SQLITE_OK);
        {
            Rows rows(reader, "SELECT title FROM tab ORDER BY id");
            for (int card = 0; card < cards; ++card) ASSERT_NE(rows.next().front(), '<') << card;
        }
        ASSERT_EQ(reader.exec("COMMIT"), SQLITE_OK);
    }

    ScratchDirectory scratch;
    const std::wstring path = scratch.path(L"cards.data");
};

// The writer changes cards just ahead of where the reader stopped, in
// pages the reader may have read ahead, then cards, pages and the file's
// size itself, round after round.
TEST_P(ReadAhead, ReadsWhatAnotherConnectionWroteBetweenItsTransactions) {
    Connection reader(path, GetParam().password);
    Connection writer(path, GetParam().password);
    prepareReader(reader);
    for (int round = 0; round < 4; ++round) {
        const int stop = 20 + round * 30;
        readFirstCards(reader, stop);
        const std::string ahead = std::to_string(stop + 1) + " AND " + std::to_string(stop + 40);
        ASSERT_EQ(writer.exec("UPDATE tab SET txt = upper(txt), title = 'changed " + std::to_string(round) +
                              "' WHERE id BETWEEN " + ahead),
                  SQLITE_OK)
            << writer.error();
        if (round == 1) addCards(writer, 30, "second");
        if (round == 2) {
            ASSERT_EQ(writer.exec("DELETE FROM tab WHERE id % 3 = 0"), SQLITE_OK);
            ASSERT_EQ(writer.exec("VACUUM"), SQLITE_OK) << writer.error();
        }
        EXPECT_EQ(reader.text("SELECT group_concat(title) FROM tab WHERE id BETWEEN " + ahead),
                  writer.text("SELECT group_concat(title) FROM tab WHERE id BETWEEN " + ahead))
            << "round " << round;
        EXPECT_EQ(cardDigest(reader), cardDigest(writer)) << "round " << round;
    }
    EXPECT_EQ(reader.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(writer.text("PRAGMA integrity_check"), "ok");
}

// The reader's own writes land in pages it may hold read ahead, and its
// small cache makes it read them again from the file.
TEST_P(ReadAhead, ReadsItsOwnWritesAgain) {
    Connection reader(path, GetParam().password);
    prepareReader(reader);
    ASSERT_EQ(reader.exec("BEGIN"), SQLITE_OK);
    {
        Rows rows(reader, "SELECT title FROM tab ORDER BY id");
        for (int card = 0; card < 30; ++card) ASSERT_NE(rows.next().front(), '<');
    }
    ASSERT_EQ(reader.exec("DELETE FROM tab WHERE id > 150"), SQLITE_OK);
    ASSERT_EQ(reader.exec("UPDATE tab SET title = 'own ' || id WHERE id BETWEEN 31 AND 60"), SQLITE_OK);
    ASSERT_EQ(reader.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(reader.text("SELECT group_concat(title) FROM tab WHERE id BETWEEN 31 AND 33"), "own 31,own 32,own 33");
    EXPECT_EQ(reader.number("SELECT count(*) FROM tab"), 150);
    Connection fresh(path, GetParam().password);
    EXPECT_EQ(cardDigest(reader), cardDigest(fresh));
    EXPECT_EQ(reader.text("PRAGMA integrity_check"), "ok");
}

// Within one read transaction a scan in order takes the pages after the one
// it asked for from one read of the file: bytes spoiled on disk behind the
// engine's back after that read are never seen. (No connection could write
// them while the lock is held; the spoiling only shows where pages came from.)
TEST(ReadAheadEnciphered, AScanInOrderReadsManyPagesACall) {
    for (const CipherFormat format : {CipherFormat::format1, CipherFormat::format2}) {
        SCOPED_TRACE(formatName(format));
        ScratchDirectory scratch;
        const std::wstring path = scratch.path(L"cards.data");
        {
            Connection writer(path, L"Secret12", nullptr, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, format);
            addCards(writer, kCards, "first");
        }
        const Bytes stored = readFileBytes(path);
        Connection reader(path, L"Secret12");
        ASSERT_EQ(reader.exec("BEGIN"), SQLITE_OK);
        Rows rows(reader, "SELECT title FROM tab ORDER BY id");
        for (int card = 0; card < 20; ++card) ASSERT_EQ(rows.next(), "first card " + std::to_string(card));
        Bytes spoiled = stored;
        for (size_t at = kPage; at < spoiled.size(); ++at) spoiled[at] = 0x5A;
        overwriteFile(path, spoiled);
        for (int card = 20; card < 30; ++card) EXPECT_EQ(rows.next(), "first card " + std::to_string(card));
        overwriteFile(path, stored);
    }
}

TEST_P(ReadAhead, OnlyAPlainFileIsMapped) {
    Connection reader(path, GetParam().password);
    EXPECT_EQ(reader.number("PRAGMA mmap_size = 268435456"), GetParam().password ? 0 : 268435456);
    EXPECT_EQ(reader.number("SELECT count(*) FROM tab"), kCards);
    EXPECT_EQ(reader.number("SELECT count(*) FROM tab WHERE txt LIKE '%first%'"), kCards);
    if (GetParam().password) {
        EXPECT_EQ(mappedPagesTaken(reader.get()), 0);
    } else {
        EXPECT_GT(mappedPagesTaken(reader.get()), kCards);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadAhead, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
