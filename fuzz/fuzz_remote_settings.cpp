// A settings server's answer: any input is taken as an object of typed values or refused with
// a reason, and a refused answer leaves the values as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace RS = rf::RemoteSettings;
    RS::Values values{{"kept", 1}};
    std::string why;
    std::vector<std::string> skipped;
    std::string_view body(reinterpret_cast<const char*>(data), size);
    if (RS::ParseBody(body, values, why, &skipped)) {
        if (!why.empty()) std::abort();
        for (const auto& [key, v] : values)
            if (const float* f = std::get_if<float>(&v); f && !(*f == *f)) std::abort();  // no NaN
    } else {
        if (why.empty() || values.size() != 1 || !values.count("kept")) std::abort();
    }
    return 0;
}
