#pragma once

#include <cstdint>

/** Base64 (RFC 4648 alphabet, "=" padding, no line breaks) on caller-owned character buffers. */

/** Writes the text and a terminating zero; returns the characters written including the zero.
    The destination holds at least 4 * ceil(length / 3) + 1 characters. A negative length counts
    as 0. */
int base64EncodeToBuffer(char* destination, const void* data, int length) noexcept;

/** Decodes a zero-terminated text whose length is a multiple of 4; returns the byte count
    (length / 4 * 3 less one for each "=" among the last two characters) or 0, writing nothing,
    for any other length. Characters outside the alphabet read as 0. The destination holds at
    least the returned count. */
int base64DecodeFromText(uint8_t* destination, const char* text) noexcept;
