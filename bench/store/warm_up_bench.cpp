// Where the background search's warm-up spends its time over 100,000 cards
// of 2 KB, plain and enciphered: the file read with one system call a page
// against many pages a call, the engine's scan of every title and text in
// order of ids (pages and bytes read, with the plain file mapped and not),
// the deciphering alone, the copying into the kept text, a scan at the
// warm-up's lowered thread priority, and the warm-up itself as the search
// thread runs it, in short read transactions, until a first search is
// answered. Figures only; the load of the machine adds to every one.
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_cards.h"
#include "bench_clock.h"
#include "core/qmultibytestr.h"
#include "store/background_search.h"
#include "store/cipher/database_key.h"
#include "store/cipher/page_codec.h"
#include "store/kept_card_texts.h"
#include "store/transaction.h"

using kiln::qstd::QMultiByteStr;
using kiln::qstd::QString;

namespace {

const wchar_t* const kPassword = L"bench-Secret12";
constexpr DWORD kPage = 4096;

void openReading(CardDatabase& database, const QString& path, const wchar_t* password) {
    database.openUtf8(QMultiByteStr(path.c_str(), CP_UTF8).c_str(), false);
    if (password) setDatabaseKey(database.getConnection(), CipherKey(password));
}

// Pages read, from the file or from its mapping.
int cacheMisses(CardDatabase& database) {
    int misses = 0, highest = 0;
    sqlite3_db_status(database.getConnection(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
    return misses + static_cast<int>(mappedPagesTaken(database.getConnection()));
}

// The whole file through ReadFile, chunk bytes a call; the calls made.
double readFile(const QString& path, DWORD chunk, std::vector<unsigned char>* keep, unsigned& calls) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    std::vector<unsigned char> buffer(chunk);
    calls = 0;
    const double start = secondsNow();
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), chunk, &got, nullptr) && got > 0) {
        ++calls;
        if (keep) keep->insert(keep->end(), buffer.begin(), buffer.begin() + got);
    }
    const double took = secondsNow() - start;
    CloseHandle(file);
    return took;
}

// A page a call at an offset of its own, as the engine's reads come.
double readPagesAt(const QString& path, unsigned& calls) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    std::vector<unsigned char> buffer(kPage);
    calls = 0;
    const double start = secondsNow();
    DWORD got = 0;
    for (ULONGLONG offset = 0;; offset += kPage) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        if (!ReadFile(file, buffer.data(), kPage, &got, &at) || got == 0) break;
        ++calls;
    }
    const double took = secondsNow() - start;
    CloseHandle(file);
    return took;
}

struct Scan {
    double seconds = 0;
    int pages = 0;
    size_t bytes = 0;
    int cards = 0;
};

// Every title and text in order of ids, in one read transaction, as a
// fresh connection would; into kept text when given one.
Scan scanAll(const QString& path, const wchar_t* password, bool mapped, KeptCardTexts* kept = nullptr,
             bool twice = false) {
    CardDatabase database;
    openReading(database, path, password);
    database.execute(twice ? "PRAGMA cache_size = -1000000" : "PRAGMA cache_size = -2048");
    if (mapped) database.execute("PRAGMA mmap_size = 2147418112");
    Transaction read(database);
    if (twice) {
        CardStatement all = database.prepare("SELECT id, title, txt FROM tab ORDER BY id");
        while (all.step() == SQLITE_ROW) {
            sqlite3_column_text(all.getHandle(), 1);
            sqlite3_column_text(all.getHandle(), 2);
        }
    }
    Scan scan;
    const int before = cacheMisses(database);
    const double start = secondsNow();
    CardStatement all = database.prepare("SELECT id, title, txt FROM tab ORDER BY id");
    sqlite3_stmt* row = all.getHandle();
    while (all.step() == SQLITE_ROW) {
        const unsigned char* title = sqlite3_column_text(row, 1);
        const size_t titleSize = static_cast<size_t>(sqlite3_column_bytes(row, 1));
        const unsigned char* txt = sqlite3_column_text(row, 2);
        const size_t txtSize = static_cast<size_t>(sqlite3_column_bytes(row, 2));
        if (kept) kept->Put(all.getId(0), {title, titleSize}, {txt, txtSize});
        scan.bytes += titleSize + txtSize;
        ++scan.cards;
    }
    scan.seconds = secondsNow() - start;
    scan.pages = cacheMisses(database) - before;
    read.commit();
    return scan;
}

void printScan(const char* what, const Scan& scan) {
    std::printf("  %-44s %8.1f ms  %6d pages read (%5.1f MB), %5.1f us a page\n", what, scan.seconds * 1000,
                scan.pages, scan.pages * double(kPage) / 1048576.0,
                scan.pages ? scan.seconds * 1e6 / scan.pages : 0.0);
}

Scan scanOnThread(const QString& path, const wchar_t* password, bool mapped, int priority) {
    Scan scan;
    std::thread reader([&] {
        SetThreadPriority(GetCurrentThread(), priority);
        scan = scanAll(path, password, mapped);
    });
    reader.join();
    return scan;
}

// The copying alone: every card's title and text put into kept text from
// values already in memory.
double timeKeeping(int cards) {
    const std::string text(benchcards::kTextBytes, 'x');
    const std::string title = "Card 100000";
    KeptCardTexts kept;
    kept.Reserve(size_t(cards) * (text.size() + title.size()));
    const double start = secondsNow();
    for (int id = 1; id <= cards; ++id) {
        kept.Put(id, {reinterpret_cast<const unsigned char*>(title.data()), title.size()},
                 {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    }
    return secondsNow() - start;
}

// Deciphering alone: every stored page, already in memory, through the
// codec under the file's own key.
void timeDeciphering(const QString& path) {
    CardDatabase database;
    openReading(database, path, kPassword);
    CardStatement count = database.prepare("SELECT count(*) FROM tab");
    count.step();
    const CipherKey key = databaseKey(database.getConnection());
    std::vector<unsigned char> stored;
    unsigned calls = 0;
    readFile(path, 1 << 20, &stored, calls);
    const size_t pages = stored.size() / kPage;
    auto codec = std::make_unique<PageCodec>();
    codec->setReadKey(key);
    size_t failed = 0;
    const double start = secondsNow();
    for (size_t page = 1; page < pages; ++page) {
        if (codec->decipherPage(stored.data() + page * kPage, static_cast<uint32_t>(page + 1)) != PageCodec::Check::ok) {
            ++failed;
        }
    }
    const double took = secondsNow() - start;
    std::printf("  deciphering alone (format %d), %zu pages:      %8.1f ms  %5.1f us a page%s\n",
                static_cast<int>(key.format()), pages - 1, took * 1000, took * 1e6 / double(pages - 1),
                failed ? " (some pages failed their check)" : "");
}

// As the window's search thread warms up: short read transactions at low
// priority, until a search asked for at once is answered.
void timeWarmUp(const char* label, const QString& path, const wchar_t* password) {
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const QString key = password ? QString(password) : QString();
    {
        BackgroundSearch search([ready] { SetEvent(ready); });
        const double start = secondsNow();
        search.WarmUp(path, key);
        search.Request(path, key, L"needle");
        SearchOutcome outcome;
        while (!search.TakeLatest(outcome)) WaitForSingleObject(ready, 1000);
        std::printf("  %s warm-up and first search:  %8.1f ms  %6d pages read, %u found%s\n", label,
                    (secondsNow() - start) * 1000, outcome.pagesRead, outcome.results.GetCount(),
                    outcome.fromKeptText ? "" : " (not from the kept text)");
    }
    CloseHandle(ready);
}

void measure(const char* label, const QString& path, const wchar_t* password) {
    std::printf("%s:\n", label);
    unsigned calls = 0;
    double took = readFile(path, kPage, nullptr, calls);
    std::printf("  the file by ReadFile, a page a call:           %8.1f ms  %6u calls, %5.1f us a call\n",
                took * 1000, calls, took * 1e6 / calls);
    took = readPagesAt(path, calls);
    std::printf("  the same at an offset each, as the engine reads: %6.1f ms  %6u calls, %5.1f us a call\n",
                took * 1000, calls, took * 1e6 / calls);
    took = readFile(path, 32 * kPage, nullptr, calls);
    std::printf("  the file by ReadFile, 32 pages a call:         %8.1f ms  %6u calls, %5.1f us a page\n",
                took * 1000, calls, took * 1e6 / (calls * 32.0));
    const Scan unmapped = scanAll(path, password, false);
    printScan(password ? "scan in order of ids" : "scan in order of ids, read page by page", unmapped);
    std::printf("    %d cards, %.1f MB of titles and texts\n", unmapped.cards, unmapped.bytes / 1048576.0);
    if (!password) printScan("scan in order of ids, mapped", scanAll(path, password, true));
    printScan("scan again, every page in the engine's cache", scanAll(path, password, false, nullptr, true));
    if (password) timeDeciphering(path);
    KeptCardTexts kept;
    kept.Reserve(unmapped.bytes);
    printScan("scan, kept as the warm-up keeps it", scanAll(path, password, !password, &kept));
    printScan("scan on a thread at normal priority", scanOnThread(path, password, !password, THREAD_PRIORITY_NORMAL));
    printScan("scan on a thread below normal priority",
              scanOnThread(path, password, !password, THREAD_PRIORITY_BELOW_NORMAL));
    timeWarmUp(label, path, password);
    std::fflush(stdout);
}

}  // namespace

int main() {
    wchar_t dir[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, dir);
    const QString plainPath = (std::wstring(dir, n) + L"vorlen-warm-up-bench.data").c_str();
    const QString cipheredPath = (std::wstring(dir, n) + L"vorlen-warm-up-bench-enciphered.data").c_str();
    benchcards::makePlainAndEnciphered(plainPath, cipheredPath, kPassword);
    std::printf("copying 100,000 titles and texts into kept text alone: %.1f ms\n",
                timeKeeping(benchcards::cardCount()) * 1000);
    measure("plain", plainPath, nullptr);
    measure("enciphered", cipheredPath, kPassword);
    DeleteFileW(plainPath.c_str());
    DeleteFileW(cipheredPath.c_str());
    return 0;
}
