#include "platform/Application.h"

#include "platform/Resources.h"

namespace rf::Application {

namespace {
std::shared_ptr<Package>& Installed() {
    static std::shared_ptr<Package> pkg;
    return pkg;
}
}  // namespace

void InstallPackage(std::shared_ptr<Package> pkg) {
    Installed() = std::move(pkg);
}
const std::shared_ptr<Package>& package() {
    return Installed();
}
std::string dataPath() {
    return Installed() ? Installed()->path() : std::string();
}
std::string persistentDataPath() {
    return Resources::DataDir();
}

std::string PackagePath(const std::string& address, std::string* why) {
    auto fail = [&](std::string text) {
        if (why) *why = std::move(text);
        return std::string();
    };
    if (!Installed()) return fail("no installed package to read \"" + address + "\" from");
    const std::string& root = Installed()->path();
    std::string inner;
    const std::string url = "jar:file://" + root + "!/";
    const std::string file = root + "!";
    if (address.compare(0, url.size(), url) == 0)
        inner = address.substr(url.size());
    else if (address.compare(0, file.size(), file) == 0)
        inner = address.substr(file.size());
    else
        return fail("\"" + address + "\" is not an address inside the installed package " + root);
    if (std::string bad = Package::CheckInnerPath(inner); !bad.empty()) return fail(bad);
    return inner;
}

std::shared_ptr<Download> StartDownload(const std::string& address) {
    std::string why;
    std::string inner = PackagePath(address, &why);
    if (inner.empty()) {
        auto d = std::make_shared<Download>();
        d->Fail(why);
        return d;
    }
    return Installed()->StartRead(inner);
}

}  // namespace rf::Application
