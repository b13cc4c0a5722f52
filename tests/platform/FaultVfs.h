// An SQLite file system for tests: the real one, made to fail on demand the way a full
// disk, a read-only or unreadable file or a failing disk do.
#pragma once

#include <string>

namespace rf::test {

enum class Fault {
    None,
    DiskFull,      // writes that need new space fail with SQLITE_FULL, growing shared memory too
    WriteError,    // every write fails with an I/O error
    ReadOnlyFile,  // the database opens only for reading, as for a file of mode 0444
    NoAccess,      // the database cannot be opened, as for a file of mode 000
    ReadError,     // reads of the database fail with an I/O error
};

// Sets the fault for the files whose path starts with under; Fault::None heals them. The
// file system is SQLite's default from the start of the test program.
void SetFault(Fault fault, const std::string& under);

// Sets a fault for its lifetime.
struct ScopedFault {
    ScopedFault(Fault fault, const std::string& under) { SetFault(fault, under); }
    ~ScopedFault() { SetFault(Fault::None, ""); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

}  // namespace rf::test
