#pragma once
// The skin archive packed into the executable at build time.
#include <cstddef>

namespace kx {

struct EmbeddedBlob {
    const char *data;
    size_t size;  // 0 when the build had no skin to pack
};

EmbeddedBlob EmbeddedSkin();

} // namespace kx
