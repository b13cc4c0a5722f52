// Holds back what is printed to the standard error stream for a while: sound libraries print
// their failed probes of every device they know (a dozen lines on a machine without a sound
// card), where the game says in one line that it runs silent.
#pragma once

namespace rf {

class StderrCapture {
public:
    StderrCapture();   // from here on, the stream goes to a temporary file
    ~StderrCapture();  // puts the stream back and drops what was held, unless released
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts the stream back and writes what was held to it.
    void Release();

private:
    void Restore(bool replay);
    [[maybe_unused]] int saved_ = -1;        // the stream's own descriptor, while held
    [[maybe_unused]] void* file_ = nullptr;  // the temporary file (a FILE*)
};

}  // namespace rf
