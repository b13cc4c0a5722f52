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
    sqlite3_file base;
    sqlite3_file* real;
    const char* path;  // SQLite keeps the name alive until xClose
    bool mainDb;
    int shmRegions;  // regions of shared memory mapped so far
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }

bool Hit(const char* path, Fault fault) {
    return g_fault == fault && path && std::strncmp(path, g_under.c_str(), g_under.size()) == 0;
}
bool Hit(sqlite3_file* f, Fault fault) { return Hit(Of(f)->path, fault); }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    if (Of(f)->mainDb && Hit(f, Fault::ReadError)) return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (Hit(f, Fault::WriteError)) return SQLITE_IOERR_WRITE;
    if (Hit(f, Fault::DiskFull)) {
        sqlite3_int64 size = 0;
        Real(f)->pMethods->xFileSize(Real(f), &size);
        if (off + n > size) return SQLITE_FULL;
    }
    return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_int64 now = 0;
    Real(f)->pMethods->xFileSize(Real(f), &now);
    if (size > now && Hit(f, Fault::DiskFull)) return SQLITE_FULL;
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // A full disk cannot back new shared memory: SQLite's unix layer says SHMSIZE.
    if (extend && region >= Of(f)->shmRegions && Hit(f, Fault::DiskFull)) return SQLITE_IOERR_SHMSIZE;
    int rc = Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    if (rc == SQLITE_OK && *out && region >= Of(f)->shmRegions) Of(f)->shmRegions = region + 1;
    return rc;
}
int ShmLock(sqlite3_file* f, int off, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), off, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) {
    Of(f)->shmRegions = 0;
    return Real(f)->pMethods->xShmUnmap(Real(f), del);
}
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), off, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), off, p); }

const sqlite3_io_methods kMethods = {3,        Close,       Read,       Write,   Truncate,          Sync,
                                     FileSize, Lock,        Unlock,     CheckReservedLock,          FileControl,
                                     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
                                     Fetch,    Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->path = name;
    file->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    file->shmRegions = 0;
    if (file->mainDb && Hit(name, Fault::NoAccess)) return SQLITE_CANTOPEN;
    if (file->mainDb && Hit(name, Fault::ReadOnlyFile) && (flags & SQLITE_OPEN_READWRITE))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    if (file->real->pMethods) file->base.pMethods = &kMethods;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void DlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int GetLastError(sqlite3_vfs*, int n, char* msg) { return g_real->xGetLastError(g_real, n, msg); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

void Install() {
    static sqlite3_vfs vfs;
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    vfs = sqlite3_vfs{2,       static_cast<int>(sizeof(File)) + g_real->szOsFile,
                      g_real->mxPathname, nullptr, "fault", nullptr, Open, Delete, Access, FullPathname,
                      DlOpen,  DlError, DlSym, DlClose, Randomness, Sleep, CurrentTime, GetLastError,
                      CurrentTimeInt64, nullptr, nullptr, nullptr};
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
