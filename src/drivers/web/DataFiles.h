// The data folder's small files (the quality level the platform keeps, the last remote
// settings) kept in the browser's storage, since the page's file system is gone at every
// reload: Restore puts them back before the run starts, Save stores them again whenever one
// changed. They live as one JSON object {file name: text} under the key "ringfall.files".
#pragma once

#include <string>

#include "drivers/web/TextStorage.h"

namespace rf::web {

class DataFiles {
public:
    static constexpr const char* kKey = "ringfall.files";
    // Files larger than this stay out of the browser's storage, bytes.
    static constexpr size_t kMaxFile = 256 * 1024;

    DataFiles(TextStorage& storage, std::string dir) : storage_(storage), dir_(std::move(dir)) {}

    // Writes the stored files into the folder. Names that are not plain file names, and
    // values that are not text, are skipped with a warning.
    void Restore();
    // Stores the folder's regular files (but for unfinished ".tmp" ones) when they differ
    // from what was stored last; a refused write is logged once per kind and tried again at
    // the next Save.
    void Save();

private:
    TextStorage& storage_;
    std::string dir_;
    std::string stored_;   // the JSON text stored last (or restored)
    std::string failure_;  // the last failure logged
};

}  // namespace rf::web
