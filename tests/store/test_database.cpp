/*
 * Gives each test its own database file in the temporary folder, named after the running test, and
 * small helpers that read one value from a query or turn text into bytes and wide strings for
 * comparison. SetUp sets path and deletes any old file, so it must run before createCards;
 * TearDown closes the connection before deleting the file and its journal.
 */
#include "test_database.h"

#include <windows.h>

#include <cstring>

#include "store/card_operations.h"

using kiln::qstd::QBuffer;
using kiln::qstd::QString;

// The length comes from GetLength(), not from a terminator.
std::wstring wide(const QString& text) {
    return std::wstring(text.c_str(), static_cast<size_t>(text.GetLength()));
}

std::wstring tempPath(const std::wstring& name) {
    wchar_t dir[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, dir);
    // GetTempPathW returns the folder with a trailing backslash and n as its length, so the name
    // can be appended directly.
    return std::wstring(dir, n) + name;
}

void TestDatabaseFile::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vorlen-") + info->test_suite_name() + "-" + info->name() + ".data";
    // Parameterized test names contain '/', which would otherwise be read as a folder separator.
    for (char& c : name) {
        if (c == '/') c = '-';
    }
    path = tempPath(std::wstring(name.begin(), name.end())).c_str();
    DeleteFileW(path);
}

void TestDatabaseFile::TearDown() {
    database.close();
    DeleteFileW(path);
    DeleteFileW((path + L"-journal").c_str());
}

void TestDatabaseFile::createCards() {
    store::createCardDatabase(database, path);
}

CardId TestDatabaseFile::insertRow(CardId id, const wchar_t* title, CardId parent, const wchar_t* txt) {
    CardStatement statement =
        database.prepare("INSERT INTO tab (id, title, parent, position, txt, rtf) VALUES (?, ?, ?, '', ?, '')");
    // With id 0, parameter 1 stays unbound (NULL), so the row takes the next id.
    if (id != 0) statement.bindId(1, id);
    if (title) statement.bindText(2, title);
    statement.bindId(3, parent);
    statement.bindText(4, txt);
    statement.step();
    return database.lastInsertId();
}

sqlite3_int64 queryInt(CardDatabase& database, const char* sql) {
    CardStatement statement = database.prepare(sql);
    EXPECT_EQ(SQLITE_ROW, statement.step()) << sql;
    return statement.getInt64(0);
}

std::wstring queryText(CardDatabase& database, const char* sql) {
    CardStatement statement = database.prepare(sql);
    EXPECT_EQ(SQLITE_ROW, statement.step()) << sql;
    return wide(statement.getText(0));
}

QBuffer bytes(const char* text) {
    QBuffer buffer;
    // strlen leaves out the terminator, so "{\rtf1 x}" becomes 9 bytes.
    buffer.Append(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(std::strlen(text)));
    return buffer;
}

std::string storedContent(CardDatabase& database, CardId id) {
    const QBuffer rtf = store::loadCardContent(database, id);
    return std::string(reinterpret_cast<const char*>(rtf.GetData()), rtf.GetCount());
}
