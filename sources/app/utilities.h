#pragma once

#include <QNetworkReply>
#include <QString>
#include <QStringView>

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

// The start of an input refused as it stands, fit for one log line: at most
// shown characters, each outside printable ASCII and the backslash written as
// an escape ("\u000a"), then "..." when the input goes on. Nothing of the
// input can break the line or pass for a part of the log's own text.
QString loggedExcerpt(QStringView text, int shown);
// The same of raw bytes ("\x0a" for a byte); length is the whole input's,
// when bytes is only its start (-1: bytes is the whole).
QString loggedExcerpt(const QByteArray &bytes, int shown, qint64 length = -1);

} // namespace Quor::Ferlo
