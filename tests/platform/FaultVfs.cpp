/*
 * Wraps SQLite's default file system in one named "fault" that passes calls on to the real one,
 * unless the current fault covers the file in question. Open places a wrapper in front of the real
 * file, and from then on SQLite reaches that file through kMethods. Some of these methods ask Hit
 * first, and the rest forward unchanged. Hit reads the globals at the time of the call, so
 * SetFault also changes how files that are already open behave.
 */
#include "platform/FaultVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace rf::test {

namespace {

Fault g_fault = Fault::None;
std::string g_under;
sqlite3_vfs* g_real = nullptr;

// Our file: the real one follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite only knows the sqlite3_file pointer, and Of casts it
    // straight to File.
    sqlite3_file base;
    sqlite3_file* real;
    const char* path;  // SQLite keeps the name alive until xClose
    bool mainDb;
    int shmRegions;  // regions of shared memory mapped so far
};

File* Of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}
sqlite3_file* Real(sqlite3_file* f) {
    return Of(f)->real;
}

bool Hit(const char* path, Fault fault) {
    // A plain prefix test, so a fault set under "/tmp/t/a.db" also covers "/tmp/t/a.db-wal" and
    // "/tmp/t/a.db-journal". Files without a name, as SQLite opens for temporary data, are not
    // hit.
    return g_fault == fault && path && std::strncmp(path, g_under.c_str(), g_under.size()) == 0;
}
bool Hit(sqlite3_file* f, Fault fault) {
    return Hit(Of(f)->path, fault);
}

// The real file's method M, called with the same arguments.
template <auto M>
struct Same;
template <class R, class... A, R (*sqlite3_io_methods::*M)(sqlite3_file*, A...)>
struct Same<M> {
    // M's type supplies the return and argument types, so one template fits each forwarded method.
    // The table is read from the real file at the call, since files of one file system may have
    // different ones.
    static R Call(sqlite3_file* f, A... a) { return (Real(f)->pMethods->*M)(Real(f), a...); }
};
// The real file system's method M, called with the same arguments.
template <auto M>
struct SameVfs;
template <class R, class... A, R (*sqlite3_vfs::*M)(sqlite3_vfs*, A...)>
struct SameVfs<M> {
    static R Call(sqlite3_vfs*, A... a) { return (g_real->*M)(g_real, a...); }
};

int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    // Only the main database is affected; reads of its journal or WAL still reach the real file.
    if (Of(f)->mainDb && Hit(f, Fault::ReadError)) return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (Hit(f, Fault::WriteError)) return SQLITE_IOERR_WRITE;
    if (Hit(f, Fault::DiskFull)) {
        sqlite3_int64 size = 0;
        Real(f)->pMethods->xFileSize(Real(f), &size);
        // Overwriting space the file already has still works on a full disk. With 8192 bytes in
        // the file, 4096 bytes at offset 4096 end at 8192 and pass, while the same write at 8192
        // would end at 12288 and fails.
        if (off + n > size) return SQLITE_FULL;
    }
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_int64 now = 0;
    Real(f)->pMethods->xFileSize(Real(f), &now);
    // Truncate can also lengthen a file, and only that needs space; shrinking must go on working
    // on a full disk.
    if (size > now && Hit(f, Fault::DiskFull)) return SQLITE_FULL;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // A full disk cannot back new shared memory: SQLite's unix layer says SHMSIZE.
    if (extend && region >= Of(f)->shmRegions && Hit(f, Fault::DiskFull))
        return SQLITE_IOERR_SHMSIZE;
    int rc = Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    // Without extend the call may succeed and leave *out null when the region does not exist yet,
    // so only a region really handed out counts. Once region 0 is mapped the count is 1: region 0
    // can be asked for again on a full disk, but extending to region 1 fails.
    if (rc == SQLITE_OK && *out && region >= Of(f)->shmRegions) Of(f)->shmRegions = region + 1;
    return rc;
}
int ShmUnmap(sqlite3_file* f, int del) {
    Of(f)->shmRegions = 0;
    return Real(f)->pMethods->xShmUnmap(Real(f), del);
}

using M = sqlite3_io_methods;
// Version 3 tells SQLite that the table goes on past the basic methods to the shared memory and
// the xFetch entries. The order is that of the fields in sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,
                                     Same<&M::xClose>::Call,
                                     Read,
                                     Write,
                                     Truncate,
                                     Same<&M::xSync>::Call,
                                     Same<&M::xFileSize>::Call,
                                     Same<&M::xLock>::Call,
                                     Same<&M::xUnlock>::Call,
                                     Same<&M::xCheckReservedLock>::Call,
                                     Same<&M::xFileControl>::Call,
                                     Same<&M::xSectorSize>::Call,
                                     Same<&M::xDeviceCharacteristics>::Call,
                                     ShmMap,
                                     Same<&M::xShmLock>::Call,
                                     Same<&M::xShmBarrier>::Call,
                                     ShmUnmap,
                                     Same<&M::xFetch>::Call,
                                     Same<&M::xUnfetch>::Call};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    // SQLite calls xClose after a failed open too if pMethods is set, so it stays null until the
    // real file has its own methods. The early return for NoAccess relies on this, as no real file
    // exists then.
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->path = name;
    file->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->shmRegions = 0;
    if (file->mainDb && Hit(name, Fault::NoAccess)) return SQLITE_CANTOPEN;
    // The flags are decided once, here, so a connection opened before the fault keeps its write
    // access. CREATE goes as well, since SQLite allows it only together with READWRITE.
    if (file->mainDb && Hit(name, Fault::ReadOnlyFile) && (flags & SQLITE_OPEN_READWRITE))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}

void Install() {
    static sqlite3_vfs vfs;
    // A second run would find this file system as the default and take it for the real one, and
    // each call would then forward to itself.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    using V = sqlite3_vfs;
    // SQLite keeps the pointer it is given, hence the static. It allocates szOsFile bytes per
    // file, which must hold File and the real file behind it.
    vfs = sqlite3_vfs{2,
                      static_cast<int>(sizeof(File)) + g_real->szOsFile,
                      g_real->mxPathname,
                      nullptr,
                      "fault",
                      nullptr,
                      Open,
                      SameVfs<&V::xDelete>::Call,
                      SameVfs<&V::xAccess>::Call,
                      SameVfs<&V::xFullPathname>::Call,
                      SameVfs<&V::xDlOpen>::Call,
                      SameVfs<&V::xDlError>::Call,
                      SameVfs<&V::xDlSym>::Call,
                      SameVfs<&V::xDlClose>::Call,
                      SameVfs<&V::xRandomness>::Call,
                      SameVfs<&V::xSleep>::Call,
                      SameVfs<&V::xCurrentTime>::Call,
                      SameVfs<&V::xGetLastError>::Call,
                      SameVfs<&V::xCurrentTimeInt64>::Call,
                      nullptr,
                      nullptr,
                      nullptr};
    sqlite3_vfs_register(&vfs, 1);
}

// Registered when the test program starts, so that every connection goes through it, also
// one opened before a fault is set.
const bool g_installed = (Install(), true);

}  // namespace

void SetFault(Fault fault, const std::string& under) {
    g_fault = fault;
    g_under = under;
}

}  // namespace rf::test
