/*
 * Reads packages from zip archives and writes new ones through libzip. OpenIfZip checks a file's
 * first bytes before constructing a package, whose one archive handle stays open until the
 * destructor. Reading, lookup and listing share that handle and take the mutex for it, while Write
 * works on a handle of its own. Failures are thrown as PackageError with the archive's path in the
 * text.
 */
#include "drivers/zip/ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>

namespace rf {

namespace {

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to e, so it is copied before zip_error_fini releases it.
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

}  // namespace

ZipPackage::ZipPackage(std::string archive) : Package(std::move(archive)) {
    int code = 0;
    // ZIP_CHECKCONS asks for libzip's stricter consistency checks, so contradictory headers fail
    // here rather than at a later read.
    archive_ = zip_open(path().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_)
        throw PackageError(path() + ": not a readable zip archive (" + ZipErrorText(code) + ")");
}

std::shared_ptr<Package> ZipPackage::OpenIfZip(const std::string& path) {
    // A local file header, or the end record of an empty archive.
    char magic[4] = {};
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        size_t n = std::fread(magic, 1, sizeof magic, f);
        std::fclose(f);
        // Too short for a signature: not a zip archive, but no error either, unlike a file that
        // cannot be opened.
        if (n < sizeof magic) return nullptr;
    } else {
        throw PackageError(path + ": cannot read the file");
    }
    if (magic[0] != 'P' || magic[1] != 'K' ||
        !((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6)))
        return nullptr;
    return std::make_shared<ZipPackage>(path);
}

ZipPackage::~ZipPackage() {
    // Has to come before the handle is discarded; the base destructor runs only after this body,
    // when archive_ is already gone.
    StopReader();
    if (archive_) zip_discard(archive_);
}

std::vector<uint8_t> ZipPackage::ReadFile(const std::string& inner) const {
    if (std::string bad = CheckInnerPath(inner); !bad.empty())
        throw PackageError(path() + ": " + bad);
    // Held for the whole read, since the open entry and the error texts depend on the shared
    // handle.
    std::lock_guard lock(mutex_);
    zip_int64_t index = zip_name_locate(archive_, inner.c_str(), 0);
    if (index < 0) throw PackageError(path() + ": no file \"" + inner + "\"");
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip flags which fields it filled in; without ZIP_STAT_SIZE the size means nothing.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        throw PackageError(path() + ": cannot read the entry of \"" + inner + "\"");
    if (st.size > kMaxFileSize)
        throw PackageError(path() + ": \"" + inner + "\" is larger than " +
                           std::to_string(kMaxFileSize) + " bytes");
    zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!f)
        throw PackageError(path() + ": cannot open \"" + inner + "\": " + zip_strerror(archive_));
    // The size in the archive's directory is only a claim: read in chunks and compare.
    std::vector<uint8_t> out;
    // An entry claiming 5 MiB reserves only 1 MiB and grows as bytes really arrive, so a false
    // size costs little memory.
    out.reserve(std::min<size_t>(static_cast<size_t>(st.size), size_t{1} << 20));
    uint8_t chunk[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
        if (n < 0) {
            // Copied before zip_fclose, which frees the entry that owns the text.
            std::string why = zip_file_strerror(f);
            zip_fclose(f);
            throw PackageError(path() + ": \"" + inner + "\" is damaged: " + why);
        }
        if (n == 0) break;
        // Tested before the insert, so out never grows past the stated size.
        if (out.size() + static_cast<size_t>(n) > st.size) {
            zip_fclose(f);
            throw PackageError(path() + ": \"" + inner + "\" holds more bytes than its entry says");
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_fclose(f);
    // For an entry of 100000 bytes, chunks of 65536 and 34464 pass; data ending after the first
    // chunk throws here.
    if (out.size() != st.size) throw PackageError(path() + ": \"" + inner + "\" is cut short");
    return out;
}

bool ZipPackage::Exists(const std::string& inner) const {
    // A malformed path is simply absent here, where ReadFile throws.
    if (!CheckInnerPath(inner).empty()) return false;
    std::lock_guard lock(mutex_);
    return zip_name_locate(archive_, inner.c_str(), 0) >= 0;
}

std::vector<std::string> ZipPackage::List() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        // Names ending in a slash are directories. The test for an empty name comes first, as
        // length - 1 would wrap around on it.
        if (name && *name && name[std::char_traits<char>::length(name) - 1] != '/')
            out.emplace_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void ZipPackage::Write(const std::string& path,
                       const std::map<std::string, std::vector<uint8_t>>& files) {
    // All paths are checked before the archive is opened, so a bad one leaves an existing file
    // untouched.
    for (auto& [inner, bytes] : files)
        if (std::string bad = CheckInnerPath(inner); !bad.empty())
            throw PackageError(path + ": " + bad);
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        throw PackageError(path + ": cannot create the zip archive (" + ZipErrorText(code) + ")");
    for (auto& [inner, bytes] : files) {
        // ZIP_SOURCE_FREE is off: libzip reads the caller's buffer when the archive closes.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // On success the archive takes over src; on failure it is still the caller's and must be
        // freed.
        if (!src || zip_file_add(z, inner.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            std::string why = zip_strerror(z);
            if (src) zip_source_free(src);
            zip_discard(z);
            throw PackageError(path + ": cannot add \"" + inner + "\": " + why);
        }
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves z allocated, so its error text is still readable and z must be
        // discarded.
        std::string why = zip_strerror(z);
        zip_discard(z);
        std::remove(path.c_str());
        throw PackageError(path + ": cannot write the zip archive: " + why);
    }
}

}  // namespace rf
