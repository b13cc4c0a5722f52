// SHA-1 through OpenSSL's one-shot EVP digest.
#include <openssl/evp.h>

#include <stdexcept>

#include "platform/Hash.h"

namespace rf::Hash {

Sha1Digest Sha1(const void* data, size_t size) {
    Sha1Digest out{};
    unsigned int len = 0;
    if (!EVP_Digest(data, size, out.data(), &len, EVP_sha1(), nullptr) || len != out.size())
        throw std::runtime_error("SHA-1 digest failed");
    return out;
}

std::string ToHex(const Sha1Digest& d) {
    static const char* kDigits = "0123456789abcdef";
    std::string s(d.size() * 2, '0');
    for (size_t i = 0; i < d.size(); ++i) {
        s[2 * i] = kDigits[d[i] >> 4];
        s[2 * i + 1] = kDigits[d[i] & 15];
    }
    return s;
}

}  // namespace rf::Hash
