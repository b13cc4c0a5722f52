// Application paths: the run's installed package (the application data path) and its
// persistent data path, and reads of package files by address.
#pragma once

#include <memory>
#include <string>

#include "platform/Download.h"
#include "platform/Package.h"

namespace rf {
class Services;
}

namespace rf::Application {

// The run's installed package; none until the runner (or a test) installs one.
void InstallPackage(Services& run, std::shared_ptr<Package> pkg);
const std::shared_ptr<Package>& package(Services& run);
// The installed package's path ("" when none): the {0} of package addresses.
std::string dataPath(Services& run);
// The run's data directory (Resources::DataDir).
std::string persistentDataPath(Services& run);

// The path inside the installed package named by address, which is either a download URL
// "jar:file://{dataPath}!/{inner}" or a file path "{dataPath}!{inner}". Empty when the
// address names anything else; then *why (if given) says what is wrong.
std::string PackagePath(Services& run, const std::string& address, std::string* why = nullptr);

// Starts reading the file at address (either form above) from the installed package.
// Addresses outside the installed package fail; nothing else is ever fetched.
std::shared_ptr<Download> StartDownload(Services& run, const std::string& address);

}  // namespace rf::Application
