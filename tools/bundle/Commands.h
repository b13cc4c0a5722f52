// The three commands of ringfall-bundle. Each returns the exit code; errors are one line
// on stderr.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rf::tool {

// Bad input for a command: printed as one line, exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int Pack(const std::string& src, const std::string& out, bool binary, std::optional<int> key);
int Inspect(const std::string& file);
int Load(const std::string& pkg, const std::vector<std::string>& paths);

}  // namespace rf::tool
