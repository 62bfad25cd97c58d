/*
 * Decodes base64 text into bytes, and turns the binary vertex and index blocks of subsurfaces into
 * one triangle and edge mesh. The decoder takes the fastest path that fits: AVX2 blocks, then
 * groups of four characters, then single characters around anything that is not base64. On the
 * mesh side, appendSurface() calls appendSubsurface() for each entry, which has SubsurfaceGeometry
 * trim and check the blocks before the mesh is touched. Indices count from the subsurface's own
 * first vertex and are shifted to their place in the shared mesh.
 */
#include "bam/surfacegeometry.h"

#include <QDebug>
#include <QtEndian>

#include <array>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Quor::Ferlo::Bam {

namespace {

// Gives the 6-bit value of an ASCII character, or -1 when it is not base64: 'c' gives 26 + 2 = 28
// and '7' gives 52 + 7 = 59.
constexpr std::array<qint8, 128> base64Table()
{
    std::array<qint8, 128> table{};
    for (auto &entry : table)
        entry = -1;
    for (int i = 0; i < 26; ++i) {
        table[size_t('A' + i)] = qint8(i);
        table[size_t('a' + i)] = qint8(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table[size_t('0' + i)] = qint8(52 + i);
    table[size_t('+')] = 62;
    table[size_t('/')] = 63;
    return table;
}

constexpr std::array<qint8, 128> s_base64 = base64Table();

// Reads a little-endian double and narrows it to float. Going through an integer and memcpy keeps
// this correct on a big-endian host and at an unaligned address.
float floatAt(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return float(value);
}

// The value of each Latin-1 character already shifted to its place in a
// group of four (table[k][c], k = 0..3), with the top bit set for a character
// that is not base64: a whole group is four lookups and an OR.
using Base64GroupTables = std::array<std::array<quint32, 256>, 4>;

constexpr Base64GroupTables base64GroupTables()
{
    Base64GroupTables tables{};
    for (size_t k = 0; k < 4; ++k)
        for (size_t c = 0; c < 256; ++c) {
            // The four values fill bits 0 to 23, so bit 31 is free as the error mark and survives
            // the OR. For "TWFu" the values 19, 22, 5 and 46, shifted by 18, 12, 6 and 0, combine
            // to 0x4D616E, the bytes of "Man".
            const int value = c < 128 ? s_base64[c] : -1;
            tables[k][c] = value < 0 ? 0x80000000u : quint32(value) << (6 * (3 - k));
        }
    return tables;
}

constexpr Base64GroupTables s_base64Groups = base64GroupTables();

#if defined(__GNUC__) && defined(__x86_64__)
// Whole blocks of 32 base64 characters at a time with AVX2 (the method of
// Muła and Lemire: nibble tables check and translate every character, two
// multiply-adds pack the 6-bit values), while the block is all base64. Stops at the first block with
// any other character; the caller goes on from there.
__attribute__((target("avx2"))) void base64DecodeBlocksAvx2(const char *&at, const char *end, char *&to,
                                                            const char *outEnd)
{
    // Each character's low nibble looks up a mask here and its high nibble one in highTable; the
    // two share a bit exactly when the character is not base64. '=' (0x3D) gives 0x1B and 0x02,
    // which share bit 1, while 'A' (0x41) gives 0x11 and 0x04, which share none.
    const __m256i lowTable = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                              0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                              0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highTable = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // Indexed by high nibble, this holds what to add to a character to get its value: '0' is 48 +
    // 4 = 52, 'a' is 97 - 71 = 26.
    const __m256i shiftTable = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                                -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    // Doubles as the nibble mask. The extra bit 5 it lets through does no harm, because the byte
    // shuffle looks at bit 7 and the low four bits alone.
    const __m256i slash = _mm256_set1_epi8(0x2f);
    // The first multiply-add joins two values as a * 64 + b into 12 bits, and the second joins two
    // of those as x * 4096 + y into 24 bits.
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    // Each 32-bit element holds its three bytes in reverse order below a zero byte; this turns
    // them round and packs twelve bytes at the start of each lane.
    const __m256i bytesInOrder = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                                  5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanesTogether = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    // Both bounds are needed: a round reads 32 characters and writes exactly 24 bytes, 16 and then
    // 8, so nothing lands past outEnd.
    while (end - at >= 32 && outEnd - to >= 24) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
        const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(text, 4), slash);
        const __m256i lowNibbles = _mm256_and_si256(text, slash);
        const __m256i high = _mm256_shuffle_epi8(highTable, highNibbles);
        const __m256i low = _mm256_shuffle_epi8(lowTable, lowNibbles);
        // Returns before at and to move, so the caller sees the refused block from its first
        // character.
        if (!_mm256_testz_si256(low, high))
            return;
        // '/' shares high nibble 2 with '+' but needs another shift. The comparison gives -1
        // there, which moves the lookup to entry 1: 47 + 16 = 63, while '+' takes entry 2: 43 + 19
        // = 62.
        const __m256i isSlash = _mm256_cmpeq_epi8(text, slash);
        const __m256i shift = _mm256_shuffle_epi8(shiftTable, _mm256_add_epi8(isSlash, highNibbles));
        const __m256i values = _mm256_add_epi8(text, shift);
        const __m256i merged = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(merged, bytesInOrder), lanesTogether);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + 16), _mm256_extracti128_si256(packed, 1));
        at += 32;
        to += 24;
    }
}

// The block decoder is compiled for AVX2 whatever the rest of the program targets, so it must not
// be called before this has said yes. The answer is kept after the first call.
bool base64HasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

// Latin-1 text may go through the whole-block decoder; other text goes four
// characters at a time.
template<typename Char>
void base64DecodeBlocks(const Char *&, const Char *, char *&, const char *)
{
}

// Where AVX2 is not available this leaves all four arguments as they are, and the caller's groups
// of four take the whole text.
template<>
void base64DecodeBlocks<char>(const char *&at, const char *end, char *&to, const char *outEnd)
{
#if defined(__GNUC__) && defined(__x86_64__)
    if (base64HasAvx2())
        base64DecodeBlocksAvx2(at, end, to, outEnd);
#else
    Q_UNUSED(at)
    Q_UNUSED(end)
    Q_UNUSED(to)
    Q_UNUSED(outEnd)
#endif
}

// Written into a buffer of what the text gives when every character but the
// trailing "=" padding is base64 (the usual case: no copy, no second
// allocation), cut to what it gave otherwise. code gives a character's
// Latin-1 code, 0 for one past Latin-1 (not base64, so skipped like any other).
template<typename Char, typename Code>
QByteArray decodeBase64Text(const Char *begin, qsizetype size, Code code)
{
    // Without padding the size comes out exact: "TWE=" has 3 characters that count, so 3 * 3 / 4 =
    // 2 bytes. The product is formed in 64 bits because three times a large size would overflow an
    // int.
    qsizetype unpadded = size;
    while (unpadded > 0 && code(begin[unpadded - 1]) == size_t('='))
        --unpadded;
    const int capacity = int(qint64(unpadded) * 3 / 4);
    QByteArray out(capacity, Qt::Uninitialized);
    char *to = out.data();
    const char *const outEnd = to + capacity;
    quint32 bits = 0;
    int pending = 0;
    const Char *at = begin;
    const Char *const end = begin + size;
    while (at != end) {
        // Whole groups may be decoded only on a byte boundary; with bits pending, their bytes
        // would be out of step. Four single characters lead back here, as pending runs 6, 4, 2, 0.
        if (pending == 0) {
            base64DecodeBlocks<Char>(at, end, to, outEnd);
            // Whole groups of four base64 characters make three bytes at once.
            while (end - at >= 4) {
                const quint32 group = s_base64Groups[0][code(at[0])] | s_base64Groups[1][code(at[1])]
                                      | s_base64Groups[2][code(at[2])] | s_base64Groups[3][code(at[3])];
                // The group is left unread, and the single step below sorts out which of its
                // characters count.
                if (group & 0x80000000u)
                    break;
                to[0] = char(group >> 16);
                to[1] = char(group >> 8);
                to[2] = char(group);
                to += 3;
                at += 4;
            }
            // The single step reads a character without a check of its own, so a text used up by
            // whole groups has to end here.
            if (at == end)
                break;
        }
        // The last table has a shift of 0, so it gives the plain 6-bit value.
        const quint32 single = s_base64Groups[3][code(*at++)];
        // Line breaks, stray characters and '=' are passed over wherever they stand, and pending
        // is kept across them.
        if (single & 0x80000000u)
            continue;
        // Older bits run off the top harmlessly, since at most 12 are pending at a time.
        bits = (bits << 6) | single;
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            *to++ = char((bits >> pending) & 0xff);
        }
    }
    // Skipped characters leave the buffer partly unwritten, so the uninitialized tail is cut off.
    // Fewer than 8 bits left at the end give no byte.
    if (to != outEnd) {
        out.resize(int(to - out.constData()));
        out.squeeze();
    }
    return out;
}

} // namespace

QByteArray decodeBase64(const QString &text)
{
    return decodeBase64Text(text.constData(), text.size(), [](QChar ch) {
        // The code indexes tables of 256 entries, so a larger one must be mapped into range first.
        const ushort c = ch.unicode();
        return c < 256 ? size_t(c) : size_t(0);
    });
}

QByteArray decodeBase64(QLatin1String text)
{
    // The step through uchar matters where char is signed: 0xE9 would otherwise turn into a huge
    // index.
    return decodeBase64Text(text.data(), text.size(), [](char ch) { return size_t(uchar(ch)); });
}

// Negative numbers mean "not given" and are left out. Model 3, kind "surface", surface 1 and
// subsurface 0 give "model 3 surface 1 subsurface 0".
QString GeometryOrigin::text() const
{
    QStringList parts;
    if (model >= 0)
        parts << QStringLiteral("model %1").arg(model);
    parts << (surface >= 0 ? QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(surface) : QLatin1String(kind));
    if (subsurface >= 0)
        parts << QStringLiteral("subsurface %1").arg(subsurface);
    return parts.join(QLatin1Char(' '));
}

// Trims the blocks to whole vertices, triangles and edges with a warning for each cut, then checks
// the indices still in use. With 11 indices and a fill count of 7, the triangles take indices 0 to
// 5, index 6 is unused, and the edges take 7 to 10.
SubsurfaceGeometry::SubsurfaceGeometry(const Subsurface &subsurface, const GeometryOrigin &origin)
    : m_vertices(subsurface.vertices)
    , m_indices(subsurface.indices)
{
    const auto warn = [&origin](const QString &what) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(origin.text(), what);
    };

    if (m_vertices.size() < headerSize) {
        warn(QStringLiteral("vertex block of %1 bytes has no header; no vertices").arg(m_vertices.size()));
    } else {
        const int bytes = m_vertices.size() - headerSize;
        m_vertexCount = bytes / vertexSize;
        if (bytes % vertexSize)
            warn(QStringLiteral("incomplete vertex of %1 bytes dropped").arg(bytes % vertexSize));
    }

    int indexCount = 0;
    if (m_indices.size() < headerSize) {
        warn(QStringLiteral("index block of %1 bytes has no header; no indices").arg(m_indices.size()));
    } else {
        const int bytes = m_indices.size() - headerSize;
        indexCount = bytes / 2;
        if (bytes % 2)
            warn(QStringLiteral("odd index byte dropped"));
    }

    // The fill part ends at fillCount whether or not its last triangle is
    // whole; the edges follow it.
    int fillEnd = indexCount;
    // Compared unsigned before the cast, so a huge count cannot turn into a negative int. When
    // clamped, all indices belong to the fill part and no edges remain.
    if (subsurface.fillCount > quint32(indexCount))
        warn(QStringLiteral("fill count %1 past the %2 indices; clamped").arg(subsurface.fillCount).arg(indexCount));
    else
        fillEnd = int(subsurface.fillCount);
    m_fillCount = fillEnd - fillEnd % 3;
    if (m_fillCount != fillEnd)
        warn(QStringLiteral("fill count %1 is not whole triangles; cut to %2").arg(fillEnd).arg(m_fillCount));
    m_edgeStart = fillEnd;
    m_edgeCount = indexCount - fillEnd;
    if (m_edgeCount % 2) {
        --m_edgeCount;
        warn(QStringLiteral("odd edge index dropped"));
    }

    // Covers the trimmed ranges only, so an index that was cut off cannot get the subsurface
    // dropped. An empty range passes.
    const auto check = [this, &origin](int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const quint16 index = indexAt(i);
            if (index >= m_vertexCount) {
                qCritical().noquote() << QStringLiteral("%1: index %2 at or past the vertex count %3; subsurface dropped")
                                             .arg(origin.text())
                                             .arg(index)
                                             .arg(m_vertexCount);
                return false;
            }
        }
        return true;
    };
    if (!check(0, m_fillCount) || !check(m_edgeStart, m_edgeCount))
        drop();
}

// i must be below the vertex count; the assertion checks this in debug builds only. The six values
// are stored as doubles, 8 bytes apart.
void SubsurfaceGeometry::vertex(int i, float out[6]) const
{
    Q_ASSERT(i >= 0 && i < m_vertexCount);
    const char *p = m_vertices.constData() + headerSize + qptrdiff(i) * vertexSize;
    for (int k = 0; k < 6; ++k)
        out[k] = floatAt(p + 8 * k);
}

// i counts through the whole index block, fill and edge parts alike, and is not checked here.
quint16 SubsurfaceGeometry::indexAt(int i) const
{
    return qFromLittleEndian<quint16>(m_indices.constData() + headerSize + qptrdiff(i) * 2);
}

// With all counts at zero, a loop over dropped geometry does nothing; the flag tells it apart from
// geometry that was empty to begin with.
void SubsurfaceGeometry::drop()
{
    m_dropped = true;
    m_vertices.clear();
    m_indices.clear();
    m_vertexCount = m_fillCount = m_edgeStart = m_edgeCount = 0;
}

// Answers false with the mesh unchanged, as the geometry is checked before anything is appended.
// Geometry that is empty but valid answers true.
bool appendSubsurface(const Subsurface &subsurface, SurfaceMesh &mesh, const GeometryOrigin &origin)
{
    const SubsurfaceGeometry geometry(subsurface, origin);
    if (geometry.isDropped())
        return false;
    // Must be taken before the new vertices go in. With 100 vertices already in the mesh, index 5
    // of this subsurface becomes 105.
    const quint32 base = quint32(mesh.vertices.size());
    mesh.vertices.reserve(mesh.vertices.size() + geometry.vertexCount());
    for (int i = 0; i < geometry.vertexCount(); ++i) {
        float v[6];
        geometry.vertex(i, v);
        mesh.vertices.append({QVector3D(v[0], v[1], v[2]), QVector3D(v[3], v[4], v[5])});
    }
    mesh.triangles.reserve(mesh.triangles.size() + geometry.fillCount());
    for (int i = 0; i < geometry.fillCount(); ++i)
        mesh.triangles.append(base + geometry.fillIndex(i));
    mesh.edges.reserve(mesh.edges.size() + geometry.edgeCount());
    for (int i = 0; i < geometry.edgeCount(); ++i)
        mesh.edges.append(base + geometry.edgeIndex(i));
    return true;
}

// A null or dropped subsurface does not stop the others; the result counts those appended.
int appendSurface(const SurfaceDesc &surface, SurfaceMesh &mesh, const GeometryOrigin &origin)
{
    int taken = 0;
    GeometryOrigin at = origin;
    for (int i = 0; i < surface.subsurfaces.size(); ++i) {
        // The position counts null entries too, so a message names the entry's real place in the
        // list.
        at.subsurface = i;
        const Subsurface *subsurface = surface.subsurfaces.at(i).constData();
        if (!subsurface)
            qWarning().noquote() << QStringLiteral("%1: null entry skipped").arg(at.text());
        else if (appendSubsurface(*subsurface, mesh, at))
            ++taken;
    }
    return taken;
}

} // namespace Quor::Ferlo::Bam
