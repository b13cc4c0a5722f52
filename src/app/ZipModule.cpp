// The zip part (ringfall-zip.so): zip archives as packages, on libzip.
#include "app/Parts.h"
#include "drivers/zip/ZipPackage.h"

extern "C" void ringfall_open_zip_package(const std::string* path,
                                          std::shared_ptr<rf::Package>* out) {
    *out = rf::ZipPackage::OpenIfZip(*path);
}
