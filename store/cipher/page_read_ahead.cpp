#include "store/cipher/page_read_ahead.h"

#include <algorithm>
#include <cstring>

bool PageReadAhead::take(sqlite3_file* real, uint32_t pageNumber, unsigned char* out) {
    const bool inOrder = lastAsked != 0 && pageNumber == lastAsked + 1;
    lastAsked = pageNumber;
    const bool held = pageNumber >= first && pageNumber - first < count;
    if (!held && !(inOrder && fill(real, pageNumber))) return false;
    std::memcpy(out, pages.data() + size_t(pageNumber - first) * pageSize, pageSize);
    return true;
}

// Reads only pages the file holds whole: a short or torn last page is the
// caller's to judge, as when no page is read ahead.
bool PageReadAhead::fill(sqlite3_file* real, uint32_t pageNumber) {
    count = 0;
    sqlite3_int64 fileSize = 0;
    if (real->pMethods->xFileSize(real, &fileSize) != SQLITE_OK) return false;
    const sqlite3_int64 start = sqlite3_int64(pageNumber - 1) * pageSize;
    const sqlite3_int64 whole = fileSize > start ? (fileSize - start) / pageSize : 0;
    const uint32_t wanted = static_cast<uint32_t>(std::min<sqlite3_int64>(whole, kPages));
    // One page is read as well alone.
    if (wanted < 2) return false;
    pages.resize(size_t(kPages) * pageSize);
    if (real->pMethods->xRead(real, pages.data(), static_cast<int>(wanted * pageSize), start) != SQLITE_OK) {
        return false;
    }
    first = pageNumber;
    count = wanted;
    return true;
}
