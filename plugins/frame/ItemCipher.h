#pragma once

#include <string>

// The cipher of a gateway plug-in's secret item: AES-128 in ECB mode with the
// stream padding, as Base64 (TLbRijndael's string form). The 16-byte key is
// the machine-wide setting PluginItemKey (32 hex digits); its default is the
// key the plug-ins have always used, so that stored items stay readable.

// Enciphers the text; never fails.
std::string EncipherItem(const std::string& plain);
// Deciphers; false for a text that is not an enciphered item (outside
// Base64, not whole blocks, bad final block).
bool DecipherItem(const std::string& enciphered, std::string* plain);
