// The bundle tests read zip packages: they use the zip backend's opener, as the program does.
#include "drivers/zip/ZipPackage.h"
#include "platform/Package.h"

namespace {
const bool kZipOpener = (rf::Package::AddOpener(&rf::ZipPackage::OpenIfZip), true);
}  // namespace
