/*
 * Converts the raw-history text to and from its base64 zlib form. fill decodes the base64,
 * inflates the stream, cuts the result at a zero byte and reads it as UTF-8; save runs the
 * opposite way through deflate. The two zlib helpers are static and touch no object, and fill
 * assigns the text as its last step, so a failure on the way keeps the old one.
 */
#include "bam/history/cvsstring.h"

#include "app/utilities.h"

#include <QDebug>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace Quor::Ferlo::Bam {

bool CVSString::inflate(const QByteArray &stream, int limit, QByteArray *out, bool *tooLarge)
{
    // Reset before the first return, so the caller never reads a stale flag.
    if (tooLarge)
        *tooLarge = false;
    if (stream.isEmpty() || limit <= 0)
        return false;

    // The zeroed allocator fields make zlib use its default allocation functions.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());

    // Starts at the compressed size and doubles, never past the limit (so
    // never past what an int can count).
    QByteArray buffer;
    // A stream of 10 bytes starts with 64, one of 1000 bytes with 1000, unless the limit is lower.
    int capacity = std::min(std::max(stream.size(), 64), limit);
    int result = Z_OK;
    for (;;) {
        buffer.resize(capacity);
        // resize may have moved the buffer, so the write position is worked out anew from the
        // bytes produced so far.
        z.next_out = reinterpret_cast<Bytef *>(buffer.data()) + z.total_out;
        z.avail_out = uInt(capacity - int(z.total_out));
        result = ::inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR)
            break; // corrupt data or out of memory
        if (z.avail_out > 0) {
            // Output room is left, so the input ran out before the stream ended.
            result = Z_DATA_ERROR;
            break;
        }
        if (capacity >= limit) {
            if (tooLarge)
                *tooLarge = true;
            result = Z_MEM_ERROR;
            break;
        }
        // Comparing with half the limit avoids an int overflow: for a limit of 100, a capacity of
        // 64 exceeds 50 and goes straight to 100.
        capacity = capacity > limit / 2 ? limit : capacity * 2;
    }
    const int produced = int(z.total_out);
    // Reached from each break of the loop, so zlib's state is also freed after a failure.
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        return false;
    buffer.resize(produced);
    *out = buffer;
    return true;
}

QByteArray CVSString::deflate(const QByteArray &bytes)
{
    // The bound covers the worst case, so a single compress2 call has enough room.
    const uLong bound = compressBound(uLong(bytes.size()));
    if (bound > uLong(INT_MAX))
        return QByteArray();
    QByteArray out(int(bound), Qt::Uninitialized);
    // Goes in as the room available and comes back as the bytes written.
    uLongf length = bound;
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(bytes.constData()),
                  uLong(bytes.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return QByteArray();
    out.resize(int(length));
    return out;
}

void CVSString::fill(const QJsonValue &value)
{
    const QByteArray encoded = value.toString().toUtf8();
    const std::string decoded = base64Decode(std::string(encoded.constData(), size_t(encoded.size())));
    if (decoded.size() > size_t(INT_MAX))
        return;
    bool tooLarge = false;
    QByteArray inflated;
    // fromRawData does not copy, so decoded has to outlive this call.
    const bool ok =
        inflate(QByteArray::fromRawData(decoded.data(), int(decoded.size())), maximumInflatedSize, &inflated, &tooLarge);
    if (tooLarge) {
        QMessageLogger(nullptr, 0, nullptr).warning()
            << QStringLiteral("compressed text exceeds %1 bytes, not read").arg(maximumInflatedSize);
        return;
    }
    if (!ok)
        return;
    // For the bytes "ab", zero, "c" end is 2 and the text becomes "ab"; -1 means no zero byte, and
    // the whole buffer is used.
    const int end = inflated.indexOf('\0');
    text = QString::fromUtf8(inflated.constData(), end < 0 ? inflated.size() : end);
}

QJsonValue CVSString::save() const
{
    const QByteArray stream = deflate(text.toUtf8());
    // Tests for null, not for empty: an empty text still compresses to a few bytes and is saved as
    // a string.
    if (stream.isNull())
        return QJsonValue();
    const std::string encoded =
        base64Encode(reinterpret_cast<const unsigned char *>(stream.constData()), unsigned(stream.size()));
    if (encoded.size() > size_t(INT_MAX))
        return QJsonValue();
    return QString::fromLatin1(encoded.data(), int(encoded.size()));
}

} // namespace Quor::Ferlo::Bam
