#pragma once

#include <QColor>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>

#include <array>
#include <cstddef>
#include <vector>

namespace Quor::Ferlo::Engine {

class MnemoSurface;
struct Vertex;

namespace SG {

// One indexed draw of 32-bit indices; the byte offset of the first index is first * 4.
struct DrawRange
{
    qint32 mode = 0;  // GL_TRIANGLES, GL_LINES or GL_POINTS
    qint32 count = 0; // number of indices
    qint32 first = 0; // position of the first index in the index buffer

    qintptr byteOffset() const { return qintptr(first) * qintptr(sizeof(quint32)); }
};

// A vertex array of Vertex records (attribute 0: x, y, z, w; attribute 1:
// the normal; stride 28) with a 32-bit index buffer bound to it. Creating,
// uploading and destroying need the GL context current. Its GL objects are
// made by the first upload of any data: a large site has thousands of
// models without graphs, and each unused array cost the driver kilobytes.
class SGVertexArrayObject : public QOpenGLVertexArrayObject
{
public:
    SGVertexArrayObject();
    ~SGVertexArrayObject() override;

    // Each list is allocated into its buffer only when it is not empty;
    // nothing is created while both are.
    void upload(const std::vector<Vertex> &vertices, const std::vector<quint32> &indices);

    QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
};

// One built-in marker mesh drawn once per marker of a frame by instancing:
// per instance a model matrix (attributes 3-6, stride 68, as QMatrix4x4
// values lie in memory) and a colour (attribute 7, four floats), both with
// divisor 1. The instance lists keep their storage between frames and grow
// only when a frame has more instances than any before.
class BillboardArray : public QOpenGLVertexArrayObject
{
public:
    static constexpr int matrixStride = int(sizeof(QMatrix4x4));
    static constexpr int colourStride = 4 * int(sizeof(float));

    explicit BillboardArray(const MnemoSurface &mesh);
    ~BillboardArray() override;

    void clear() { m_instanceCount = 0; }
    void addInstance(const QMatrix4x4 &matrix, const QColor &colour);
    // Sends the current frame's instances to their buffers.
    void upload();

    quint32 instanceCount() const { return m_instanceCount; }
    // Instances the lists hold storage for (the largest frame so far).
    int storedInstances() const { return int(m_matrices.size()); }
    const DrawRange &fillRange() const { return m_fillRange; }
    const DrawRange &edgeRange() const { return m_edgeRange; }

    QOpenGLBuffer vertexBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
    QOpenGLBuffer matrixBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer colourBuffer{QOpenGLBuffer::VertexBuffer};

private:
    DrawRange m_fillRange;
    DrawRange m_edgeRange; // never drawn
    std::vector<QMatrix4x4> m_matrices;
    std::vector<std::array<float, 4>> m_colours;
    quint32 m_instanceCount = 0;
};

} // namespace SG
} // namespace Quor::Ferlo::Engine
