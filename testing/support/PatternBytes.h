// Deterministic test bytes. Windows-free.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// Bytes of every value, the same for a seed on every run and every system, and
// different for each seed.
std::string PatternBytes(size_t size, unsigned seed);

}  // namespace testsupport
