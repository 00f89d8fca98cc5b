/*
 * Lets a caller that holds only a connection set and query the enciphering file layer of its main
 * database, by sending custom file-control codes through sqlite3_file_control to the file beneath.
 * SQLITE_NOTFOUND means no file handled the code, and setDatabaseKey turns it into SQLITE_MISUSE.
 * The getters turn any failing code into an empty key, 0 or false. Once a key is set, the
 * connection's cached pages are released, and a new, empty file in format 2 gets reserve bytes on
 * each page.
 */
#include "store/cipher/database_key.h"

#include "store/cipher/authenticated_page.h"
#include "store/cipher/cipher_files.h"

namespace {

// False when the file pointer cannot be got or its size cannot be read, so reserve bytes are asked
// for only on a file known to hold nothing.
bool fileIsEmpty(sqlite3* db) {
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
           file->pMethods && file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0;
}

}  // namespace

int setDatabaseKey(sqlite3* db, const CipherKey& key) {
    if (!db) return SQLITE_MISUSE;
    const int rc = sqlite3_file_control(db, "main", kSetKeyControl, const_cast<CipherKey*>(&key));
    if (rc == SQLITE_NOTFOUND) return SQLITE_MISUSE;
    if (rc == SQLITE_OK) {
        // Pages cached under the old key are not to be trusted under the new one.
        sqlite3_db_release_memory(db);
        // A new file in format 2 is made with the bytes it seals pages in kept free.
        if (key.format() == CipherFormat::format2 && fileIsEmpty(db)) {
            int reserve = static_cast<int>(authenticated_page::kReservedBytes);
            sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
        }
    }
    return rc;
}

CipherKey databaseKey(sqlite3* db) {
    CipherKey key;
    if (!db || sqlite3_file_control(db, "main", kGetKeyControl, &key) != SQLITE_OK) return CipherKey();
    return key;
}

uint32_t damagedPage(sqlite3* db) {
    uint32_t page = 0;
    if (!db || sqlite3_file_control(db, "main", kDamagedPageControl, &page) != SQLITE_OK) return 0;
    return page;
}

bool keyWasVerified(sqlite3* db) {
    int verified = 0;
    return db && sqlite3_file_control(db, "main", kKeyVerifiedControl, &verified) == SQLITE_OK && verified != 0;
}

int64_t mappedPagesTaken(sqlite3* db) {
    sqlite3_int64 pages = 0;
    if (!db || sqlite3_file_control(db, "main", kMappedPagesControl, &pages) != SQLITE_OK) return 0;
    return pages;
}
