/*
 * Keeps the run's installed package in Services and turns addresses into reads from it.
 * StartDownload passes its address to PackagePath, which strips the package's prefix and checks
 * the rest; only an accepted inner path reaches the package. InstallPackage therefore has to come
 * before the first read.
 */
#include "platform/Application.h"

#include "platform/Resources.h"
#include "platform/Services.h"

namespace rf::Application {

namespace {
struct Installed {
    std::shared_ptr<Package> package;
};
}  // namespace

void InstallPackage(Services& run, std::shared_ptr<Package> pkg) {
    run.Get<Installed>().package = std::move(pkg);
}
const std::shared_ptr<Package>& package(Services& run) {
    return run.Get<Installed>().package;
}
std::string dataPath(Services& run) {
    const std::shared_ptr<Package>& pkg = package(run);
    return pkg ? pkg->path() : std::string();
}
std::string persistentDataPath(Services& run) {
    return Resources::DataDir(run);
}

std::string PackagePath(Services& run, const std::string& address, std::string* why) {
    auto fail = [&](std::string text) {
        if (why) *why = std::move(text);
        return std::string();
    };
    const std::shared_ptr<Package>& pkg = package(run);
    if (!pkg) return fail("no installed package to read \"" + address + "\" from");
    const std::string& root = pkg->path();
    std::string inner;
    const std::string url = "jar:file://" + root + "!/";
    const std::string file = root + "!";
    // With a package at /base.pkg, "/base.pkg!dir/a.txt" leaves "dir/a.txt". The URL prefix also
    // takes in the slash after the "!".
    if (address.compare(0, url.size(), url) == 0)
        inner = address.substr(url.size());
    else if (address.compare(0, file.size(), file) == 0)
        inner = address.substr(file.size());
    else
        return fail("\"" + address + "\" is not an address inside the installed package " + root);
    if (std::string bad = Package::CheckInnerPath(inner); !bad.empty()) return fail(bad);
    return inner;
}

std::shared_ptr<Download> StartDownload(Services& run, const std::string& address) {
    std::string why;
    std::string inner = PackagePath(run, address, &why);
    // An empty path means refusal. The caller still gets a Download, already failed with the
    // reason, and not a null pointer.
    if (inner.empty()) {
        auto d = std::make_shared<Download>();
        d->Fail(why);
        return d;
    }
    return package(run)->StartRead(inner);
}

}  // namespace rf::Application
