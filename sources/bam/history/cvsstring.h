#pragma once

#include "bam/history/chartrecords.h"
#include "json/jsonitem.h"

#include <QByteArray>
#include <QString>

// The raw-history text of a chart answer. In JSON it is one string: base64
// (standard alphabet, "=" padded) of a zlib stream (RFC 1950) of the text's
// UTF-8 bytes, with no length stored. The text is the server's; it is handed
// on, never parsed here.
namespace Quor::Ferlo::Bam {

class CVSString : public JsonGeneric, public XChartRecords<CVSString>
{
public:
    // The largest text inflated from JSON. A stream that would inflate further
    // is refused with a warning: a small answer must not claim gigabytes.
    static constexpr int maximumInflatedSize = 64 * 1024 * 1024;

    // Reads the text from a base64 zlib string. Anything else (no string, not
    // base64, no complete zlib stream, empty) leaves the text as it was,
    // without a message; only an over-long stream is reported. The text ends
    // at the first zero byte of the inflated data.
    void fill(const QJsonValue &value) override;
    // The text compressed at the default level as a base64 string; JSON null
    // when it cannot be compressed.
    QJsonValue save() const override;

    // Inflates one complete zlib stream into out. False when the stream is not
    // complete and valid, or would inflate beyond limit bytes (tooLarge).
    static bool inflate(const QByteArray &stream, int limit, QByteArray *out, bool *tooLarge = nullptr);
    // One zlib stream at the default level; a null array on failure.
    static QByteArray deflate(const QByteArray &bytes);

    QString text;
};

} // namespace Quor::Ferlo::Bam
