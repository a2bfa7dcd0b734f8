#pragma once

#include "cipher/LbCipher.h"

#include <cstddef>
#include <cstdint>

// AES on the processor's own AES instructions (x86-64 AES-NI). The rest of the
// system reaches it only through EncryptRDLBlocks, which picks it at run time.

// Whether the processor has the AES instructions (CPUID leaf 1, ECX bit 25);
// false on every other processor.
bool AesNiPresent();

// Enciphers or deciphers, by the context's direction, count consecutive blocks
// in place; the same bytes as the table form. Only where AesNiPresent.
void AesNiBlocks(const TRDLContext& context, std::uint8_t* blocks, std::size_t count);
