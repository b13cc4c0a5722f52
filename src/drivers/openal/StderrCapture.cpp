/*
 * Points the descriptor behind standard error at a temporary file, which also catches what C
 * libraries print, and puts it back in Restore, the one way out for both Release and the
 * destructor. Outside Unix, and in the browser, it does nothing.
 */
#include "drivers/openal/StderrCapture.h"

#include <cstdio>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#define RF_CAPTURE_STDERR 1
#endif

namespace rf {

StderrCapture::StderrCapture() {
#ifdef RF_CAPTURE_STDERR
    // Text already buffered belongs to the real stream, so it leaves before the switch.
    std::fflush(stderr);
    FILE* f = std::tmpfile();
    if (!f) return;  // nothing held back, nothing lost
    int saved = dup(STDERR_FILENO);
    if (saved < 0 || dup2(fileno(f), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        std::fclose(f);
        return;
    }
    saved_ = saved;
    file_ = f;
#endif
}

StderrCapture::~StderrCapture() {
    Restore(false);
}

void StderrCapture::Release() {
    Restore(true);
}

void StderrCapture::Restore(bool replay) {
#ifdef RF_CAPTURE_STDERR
    // Nothing was captured, or Release came before the destructor.
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    FILE* f = static_cast<FILE*>(file_);
    file_ = nullptr;
    if (replay) {
        std::rewind(f);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) std::fwrite(buf, 1, n, stderr);
        std::fflush(stderr);
    }
    std::fclose(f);
#else
    (void)replay;
#endif
}

}  // namespace rf
