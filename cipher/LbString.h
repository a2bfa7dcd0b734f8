#pragma once

#include "platform/Stream.h"

#include <string>
#include <string_view>

// The enciphered text form: the text's bytes in the stream form of
// RDLEncryptStream, written as Base64. A text of s bytes becomes
// 4 * ceil(16 * (s div 16 + 1) / 3) characters. Texts are taken and returned
// byte for byte.
//
// Deciphering passes on Exception "Invalid Base64 Character" and
// ECipherException "Invalid file format" unchanged.
std::string RDLEncryptStringExA(const std::string& inString, const void* key, int keySize, bool encrypt);

// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) of the
// input from its position to its end, written at the output's position.
void LbEncodeBase64A(TStream& inStream, TStream& outStream);

// Decodes the characters from the input's position to its end, written at the
// output's position, in chunks of 88 characters. Leniencies that stored texts
// may rely on are kept: any character from "+" to "z" that is not in the
// alphabet ("=" among them) counts as the value 127, and a padded group does
// not end the decoding. A character outside "+" to "z", or an incomplete last
// group, raises Exception "Invalid Base64 Character"; the chunk holding it is
// not written, earlier chunks are.
void LbDecodeBase64A(TStream& inStream, TStream& outStream);

// Decodes a text held whole into out (its memory reused), by the rules of
// LbDecodeBase64A; on an error out holds nothing of use.
void LbDecodeBase64Into(std::string_view text, std::string& out);
