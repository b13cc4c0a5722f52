// SHA-1 in plain C++ (FIPS 180-4), for the browser build, which has no OpenSSL. It backs
// rf::Hash::Sha1 there (HashSha1.cpp), so bundle names and checksums are the same as on the
// desktop.
#pragma once

#include <cstddef>

#include "platform/Hash.h"

namespace rf::web {

Hash::Sha1Digest Sha1(const void* data, size_t size);

}  // namespace rf::web
