#include "bam/surfacegeometry.h"

#include <QDebug>
#include <QtEndian>

#include <array>
#include <cstring>

namespace Quor::Ferlo::Bam {

namespace {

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
            const int value = c < 128 ? s_base64[c] : -1;
            tables[k][c] = value < 0 ? 0x80000000u : quint32(value) << (6 * (3 - k));
        }
    return tables;
}

constexpr Base64GroupTables s_base64Groups = base64GroupTables();

// Written into a buffer of the most the text can give, then cut to what it
// gave. code gives a character's Latin-1 code, 0 for one past Latin-1 (not
// base64, so skipped like any other).
template<typename Char, typename Code>
QByteArray decodeBase64Text(const Char *begin, qsizetype size, Code code)
{
    QByteArray out(int(qint64(size) * 3 / 4) + 1, Qt::Uninitialized);
    char *to = out.data();
    quint32 bits = 0;
    int pending = 0;
    const Char *at = begin;
    const Char *const end = begin + size;
    while (at != end) {
        // Whole groups of four base64 characters make three bytes at once.
        while (pending == 0 && end - at >= 4) {
            const quint32 group = s_base64Groups[0][code(at[0])] | s_base64Groups[1][code(at[1])]
                                  | s_base64Groups[2][code(at[2])] | s_base64Groups[3][code(at[3])];
            if (group & 0x80000000u)
                break;
            to[0] = char(group >> 16);
            to[1] = char(group >> 8);
            to[2] = char(group);
            to += 3;
            at += 4;
        }
        if (at == end)
            break;
        const quint32 single = s_base64Groups[3][code(*at++)];
        if (single & 0x80000000u)
            continue;
        bits = (bits << 6) | single;
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            *to++ = char((bits >> pending) & 0xff);
        }
    }
    out.resize(int(to - out.constData()));
    out.squeeze();
    return out;
}

} // namespace

QByteArray decodeBase64(const QString &text)
{
    return decodeBase64Text(text.constData(), text.size(), [](QChar ch) {
        const ushort c = ch.unicode();
        return c < 256 ? size_t(c) : size_t(0);
    });
}

QByteArray decodeBase64(QLatin1String text)
{
    return decodeBase64Text(text.data(), text.size(), [](char ch) { return size_t(uchar(ch)); });
}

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

void SubsurfaceGeometry::vertex(int i, float out[6]) const
{
    Q_ASSERT(i >= 0 && i < m_vertexCount);
    const char *p = m_vertices.constData() + headerSize + qptrdiff(i) * vertexSize;
    for (int k = 0; k < 6; ++k)
        out[k] = floatAt(p + 8 * k);
}

quint16 SubsurfaceGeometry::indexAt(int i) const
{
    return qFromLittleEndian<quint16>(m_indices.constData() + headerSize + qptrdiff(i) * 2);
}

void SubsurfaceGeometry::drop()
{
    m_dropped = true;
    m_vertices.clear();
    m_indices.clear();
    m_vertexCount = m_fillCount = m_edgeStart = m_edgeCount = 0;
}

bool appendSubsurface(const Subsurface &subsurface, SurfaceMesh &mesh, const GeometryOrigin &origin)
{
    const SubsurfaceGeometry geometry(subsurface, origin);
    if (geometry.isDropped())
        return false;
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

int appendSurface(const SurfaceDesc &surface, SurfaceMesh &mesh, const GeometryOrigin &origin)
{
    int taken = 0;
    GeometryOrigin at = origin;
    for (int i = 0; i < surface.subsurfaces.size(); ++i) {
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
