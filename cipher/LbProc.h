#pragma once

#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>

// The enciphered stream form: every whole 16-byte block of the plaintext
// enciphered on its own (electronic code book), then one final block holding
// the remaining r bytes (0 to 15), zeros, and r in its byte 15. A plaintext of
// s bytes becomes 16 * (s div 16 + 1) bytes.
//
// Reads from the input's position and writes at the output's position, but
// counts the blocks from the input's whole size: callers set the input to its
// start. A short read raises ECipherException "Invalid file format"; blocks
// written before it stay written.
void RDLEncryptStream(TStream& inStream, TStream& outStream, const void* key, int keySize, bool encrypt);

// The deciphering of the stream form over a buffer held whole: size bytes are
// deciphered in place and the plaintext's length (at the buffer's start) is
// returned. The same checks as RDLEncryptStream: fewer than 16 bytes, or a
// final block counting 16 or more, raise ECipherException "Invalid file
// format"; bytes after the last whole block are ignored.
std::size_t RDLDecryptBuffer(std::uint8_t* data, std::size_t size, const void* key, int keySize);
