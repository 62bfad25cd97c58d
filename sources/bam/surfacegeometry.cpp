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

} // namespace

QByteArray decodeBase64(const QString &text)
{
    QByteArray out;
    out.reserve(int(qint64(text.size()) * 3 / 4) + 1);
    quint32 bits = 0;
    int pending = 0;
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        const int value = code < 128 ? s_base64[code] : -1;
        if (value < 0)
            continue;
        bits = (bits << 6) | quint32(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.append(char((bits >> pending) & 0xff));
        }
    }
    return out;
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
    : m_vertices(decodeBase64(subsurface.vertices))
    , m_indices(decodeBase64(subsurface.indices))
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
