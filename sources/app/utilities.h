#pragma once

#include <QNetworkReply>
#include <QString>

#include <string>

namespace Quor::Ferlo {

// CRC-32 of IEEE 802.3 (ZIP, PNG). A length of 0 or less gives 0.
unsigned int crc32(const char *bytes, int length);

// The int whose only set bit is bit n; n >= 31 gives the bit pattern 0x80000000.
int pow2Round(unsigned int n);

// Standard Base64 (RFC 4648) with padding, no line breaks.
std::string base64Encode(const unsigned char *bytes, unsigned int length);
// Decodes up to the end, the first "=" or the first character outside the
// alphabet; the rest is ignored and nothing is reported.
std::string base64Decode(const std::string &text);

// Key of the error in QNetworkReply::NetworkError; a null string for a value without one.
QString networkErrorName(QNetworkReply::NetworkError error);

} // namespace Quor::Ferlo
