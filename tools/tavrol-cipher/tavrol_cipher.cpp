// tavrol-cipher encrypt|decrypt --pass-phrase P
// Reads all of standard input and writes its enciphered text form (encrypt) or
// the text it deciphers to (decrypt) to standard output, with no newline added.
// The component is prepared as the viewer prepares every one: ECB, 128-bit key,
// key generated from the pass phrase. Exit codes: 0 done, 1 the cipher refused
// the input (its message on standard error), 2 bad usage.
#include "cipher/LbClass.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

int Usage()
{
    std::fputs("usage: tavrol-cipher encrypt|decrypt --pass-phrase PHRASE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[2]) != "--pass-phrase")
        return Usage();
    const std::string command = argv[1];
    if (command != "encrypt" && command != "decrypt")
        return Usage();

    std::cin >> std::noskipws;
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());

    TLbRijndael cipher(nullptr);
    cipher.SetCipherMode(cmECB);
    cipher.SetKeySize(ks128);
    cipher.GenerateKey(argv[3]);
    try {
        const std::string output = command == "encrypt" ? cipher.EncryptString(input) : cipher.DecryptString(input);
        std::fwrite(output.data(), 1, output.size(), stdout);
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
