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

}  // namespace rf::Hash
