// rf::Hash::Sha1 in the browser build, on the plain C++ SHA-1.
#include "platform/Hash.h"
#include "platform/web/Sha1.h"

namespace rf::Hash {

Sha1Digest Sha1(const void* data, size_t size) { return web::Sha1(data, size); }

}  // namespace rf::Hash
