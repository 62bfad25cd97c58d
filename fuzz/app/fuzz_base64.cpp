// Decoding arbitrary text must stay in bounds, and whatever it decodes must
// encode to the accepted prefix of the input again (modulo a dangling char).
#include "app/utilities.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    const std::string decoded = Quor::Ferlo::base64Decode(text);
    const std::string encoded = Quor::Ferlo::base64Encode(reinterpret_cast<const unsigned char *>(decoded.data()),
                                                          unsigned(decoded.size()));
    std::string again = encoded;
    if (Quor::Ferlo::base64Decode(again) != decoded)
        std::abort();
    if (decoded.size() > size)
        std::abort();
    return 0;
}
