#pragma once

#include <cstdint>

/** Writes the MD5 digest (RFC 1321) of length bytes of data into digest[16], in the standard byte
    order (state words A, B, C, D, each little-endian). A negative length counts as 0. */
void md5Digest(uint8_t digest[16], const void* data, int length) noexcept;
