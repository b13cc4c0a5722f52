// Where the program's messages and traces go: a C stream (stderr, stdout or a file it opens)
// or a string a test reads. It stands in for std::ostream, whose library code (streams and
// locales) would cost the browser build about 35 KB of Brotli.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace rf {

class TextOut {
public:
    virtual ~TextOut() = default;
    virtual void Write(std::string_view text) = 0;
    virtual void Flush() {}

    TextOut& operator<<(std::string_view text) {
        Write(text);
        return *this;
    }
    TextOut& operator<<(char c) {
        Write(std::string_view(&c, 1));
        return *this;
    }
    // Whole numbers in decimal, as std::to_string writes them.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>) TextOut&
    operator<<(T n) {
        Write(std::to_string(n));
        return *this;
    }
};

// Keeps what is written (the tests read a run's messages from it).
class StringOut final : public TextOut {
public:
    void Write(std::string_view text) override { text_ += text; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// Writes to a C stream: one it is given (stderr, stdout), left open, or a file it opens.
class FileOut final : public TextOut {
public:
    explicit FileOut(std::FILE* file = nullptr) : file_(file) {}
    FileOut(const FileOut&) = delete;
    FileOut& operator=(const FileOut&) = delete;
    ~FileOut() override;

    // Creates or empties the file at path and writes there from now on; false when it cannot
    // (errno says why).
    bool Open(const std::string& path);
    // Closes the file Open opened; false when a write or the close failed.
    bool Close();
    void Write(std::string_view text) override;
    void Flush() override;

private:
    std::FILE* file_;
    bool owned_ = false;
    bool failed_ = false;
};

}  // namespace rf
