#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

// Stored pages of an enciphered database read many at a call. Each page of a
// scan would otherwise cost a read of its own, and under the emulated system
// each read is a round trip of its own; deciphering stays with the caller,
// page by page, so pages read ahead but never asked for cost only the read.
//
// Only reads in order of page number read ahead: the look-ups of a single
// card read what they need and nothing more. What is held is the file as it
// was while one lock was held; the owner drops it whenever the lock changes
// (another connection may write once it is let go) and on every write and
// truncation through its own handle.
class PageReadAhead {
public:
    // The most pages one call reads.
    static constexpr uint32_t kPages = 32;

    explicit PageReadAhead(uint32_t pageSize) : pageSize(pageSize) {}

    // Copies the stored bytes of page pageNumber into out and returns true
    // when they are held, or when the page follows the one asked for before
    // and a read of it and the pages after it succeeds. False leaves the
    // page for the caller to read alone, as it reads any page the file does
    // not hold whole.
    bool take(sqlite3_file* real, uint32_t pageNumber, unsigned char* out);
    void drop() { count = 0; }

private:
    bool fill(sqlite3_file* real, uint32_t pageNumber);

    const uint32_t pageSize;
    std::vector<unsigned char> pages;
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t lastAsked = 0;
};
