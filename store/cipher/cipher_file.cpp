/*
 * The base CipherFile forwards every file operation to the underlying file system's file through
 * that file's own method table and returns its result code unchanged, so subclasses override only
 * the calls they change. Memory mapping is the exception: the mapping limit is answered as zero,
 * and fetch never hands out mapped pages. The shared-memory calls first check that the real file's
 * method table is new enough to have them.
 */
#include "store/cipher/cipher_files.h"

// Closes only the real file; the CipherFile object itself is deleted by the layer's xClose after
// this returns.
int CipherFile::close() {
    return real->pMethods->xClose(real);
}

int CipherFile::read(void* buffer, int amount, sqlite3_int64 offset) {
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int CipherFile::write(const void* buffer, int amount, sqlite3_int64 offset) {
    return real->pMethods->xWrite(real, buffer, amount, offset);
}

int CipherFile::truncate(sqlite3_int64 size) {
    return real->pMethods->xTruncate(real, size);
}

int CipherFile::sync(int flags) {
    return real->pMethods->xSync(real, flags);
}

int CipherFile::fileSize(sqlite3_int64* size) {
    return real->pMethods->xFileSize(real, size);
}

int CipherFile::lock(int level) {
    return real->pMethods->xLock(real, level);
}

int CipherFile::unlock(int level) {
    return real->pMethods->xUnlock(real, level);
}

int CipherFile::checkReservedLock(int* reserved) {
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int CipherFile::fileControl(int op, void* argument) {
    // Answered here without reaching the real file: the value written back is the limit the engine
    // then uses.
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        // Mapped reads would bypass the layer; the limit stays at nothing
        // unless the file says otherwise.
        *static_cast<sqlite3_int64*>(argument) = 0;
        return SQLITE_OK;
    }
    return real->pMethods->xFileControl(real, op, argument);
}

int CipherFile::sectorSize() {
    return real->pMethods->xSectorSize(real);
}

int CipherFile::deviceCharacteristics() {
    return real->pMethods->xDeviceCharacteristics(real);
}

// A null page with SQLITE_OK tells SQLite no mapping is available, so it falls back to read, which
// goes through this class or its overrides.
int CipherFile::fetch(sqlite3_int64, int, void** pages) {
    *pages = nullptr;
    return SQLITE_OK;
}

int CipherFile::unfetch(sqlite3_int64, void*) {
    return SQLITE_OK;
}

int CipherFile::shmMap(int region, int regionSize, int extend, void volatile** mapped) {
    // Shared-memory entries exist only from version 2 of sqlite3_io_methods; a real file with an
    // older table or a null entry gets an I/O error for map and lock.
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmMap) return SQLITE_IOERR_SHMMAP;
    return real->pMethods->xShmMap(real, region, regionSize, extend, mapped);
}

int CipherFile::shmLock(int offset, int n, int flags) {
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmLock) return SQLITE_IOERR_SHMLOCK;
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void CipherFile::shmBarrier() {
    // With no real barrier there is nothing to order, so this does nothing.
    if (real->pMethods->iVersion >= 2 && real->pMethods->xShmBarrier) real->pMethods->xShmBarrier(real);
}

int CipherFile::shmUnmap(int deleteFlag) {
    // Unmapping what was never mapped reports success, so closing a file without shared memory
    // does not fail.
    if (real->pMethods->iVersion < 2 || !real->pMethods->xShmUnmap) return SQLITE_OK;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
