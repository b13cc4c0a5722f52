/*
 * Opens packages and runs their background reads. StartRead either finishes the read on the spot
 * or queues it for a Reader thread, which calls the virtual ReadFile and settles the Download.
 * That thread uses the package itself, so it must be joined while the derived object still exists.
 * Open tries a directory first, then the registered openers in order.
 */
#include "platform/Package.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/DirectoryPackage.h"

namespace rf {

// One background thread per package, started on the first read; files are read in request
// order and handed back through their Download.
struct Package::Reader {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::string, std::shared_ptr<Download>>> jobs;
    bool stopping = false;
    std::thread thread;

    void Run(const Package* pkg) {
        for (;;) {
            std::pair<std::string, std::shared_ptr<Download>> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                // Jobs are checked before stopping, so queued reads are finished and no Download
                // is left pending at shutdown.
                if (jobs.empty()) return;  // stopping with nothing left
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // The lock is released by now, so StartRead can queue more during a slow read. An
            // exception leaving the thread would end the program, so it becomes a failed Download.
            try {
                job.second->Succeed(pkg->ReadFile(job.first));
            } catch (const std::exception& e) {
                job.second->Fail(e.what());
            }
        }
    }
};

Package::Package(std::string path) : path_(std::move(path)) {}

Package::~Package() {
    // Does nothing if a derived destructor has already joined the thread. This late, ReadFile of
    // the derived class can no longer be called.
    StopReader();
}

void Package::StopReader() {
    if (reader_ && reader_->thread.joinable()) {
        {
            // Set under the mutex, so the reader can't miss it between testing its condition and
            // going to sleep.
            std::lock_guard lock(reader_->mutex);
            reader_->stopping = true;
        }
        reader_->wake.notify_all();
        reader_->thread.join();
    }
}

std::shared_ptr<Download> Package::StartRead(const std::string& inner) {
    auto d = std::make_shared<Download>();
    if (readsAtOnce()) {
        try {
            d->Succeed(ReadFile(inner));
        } catch (const std::exception& e) {
            d->Fail(e.what());
        }
        return d;
    }
    if (!reader_) reader_ = std::make_unique<Reader>();
    {
        std::lock_guard lock(reader_->mutex);
        reader_->jobs.emplace_back(inner, d);
    }
    // The job is queued before the thread starts, so a new reader finds it at once even if the
    // notification comes before it waits.
    if (!reader_->thread.joinable()) reader_->thread = std::thread([this] { reader_->Run(this); });
    reader_->wake.notify_one();
    return d;
}

std::string Package::CheckInnerPath(const std::string& inner) {
    if (inner.empty()) return "an empty file path";
    if (inner.front() == '/')
        return "\"" + inner + "\" is not a path inside the package (leading '/')";
    // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and count as control characters.
    for (unsigned char c : inner)
        if (c < 0x20 || c == 0x7f || c == '\\')
            return "the file path \"" + inner + "\" holds a control character or '\\'";
    size_t start = 0;
    // The <= catches a trailing slash: for "a/" start becomes 2, equal to the size, and the last
    // part is empty. For "a" it also becomes 2, past the size, and the loop ends.
    while (start <= inner.size()) {
        size_t end = inner.find('/', start);
        if (end == std::string::npos) end = inner.size();
        std::string part = inner.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return "the file path \"" + inner + "\" has an empty, \".\" or \"..\" part";
        start = end + 1;
    }
    return {};
}

namespace {
std::vector<Package::Opener>& Openers() {
    static std::vector<Package::Opener> openers;
    return openers;
}
}  // namespace

void Package::AddOpener(Opener opener) {
    auto& all = Openers();
    // Adding the same opener again changes nothing.
    if (std::find(all.begin(), all.end(), opener) == all.end()) all.push_back(opener);
}

std::shared_ptr<Package> Package::Open(const std::string& path) {
    // With an error code these checks don't throw; a path that can't be examined ends in the
    // PackageError below.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::make_shared<DirectoryPackage>(path);
    if (!std::filesystem::is_regular_file(path, ec))
        throw PackageError(path + ": no such package (neither a directory nor a file)");
    for (Opener open : Openers())
        if (std::shared_ptr<Package> pkg = open(path)) return pkg;
    throw PackageError(path + ": not a package this program can read");
}

}  // namespace rf
