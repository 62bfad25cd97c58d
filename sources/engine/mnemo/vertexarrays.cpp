/*
 * Keeps vertex, index and per-instance data in GL buffers, with the attribute layout recorded once
 * in a vertex array. The plain array creates its objects on the first upload that has data and
 * later only refills the buffers. The instanced one uploads its mesh when constructed; after that
 * a frame runs clear(), addInstance() for each marker, then upload(), before the draw. These calls
 * go to the current GL context, which must therefore exist.
 */
#include "engine/mnemo/vertexarrays.h"

#include "engine/mnemo/mnemosurface.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace Quor::Ferlo::Engine::SG {

// The instance matrices are uploaded straight from the vector: sixteen floats
// and QMatrix4x4's kind flags, so each column lies at 16 * column bytes.
static_assert(sizeof(QMatrix4x4) == 68, "instance matrices have a stride of 68 bytes");
// The colours are uploaded from the vector as one block, so no padding may lie between them.
static_assert(sizeof(std::array<float, 4>) == 16, "instance colours have a stride of 16 bytes");

namespace {

QOpenGLExtraFunctions *gl()
{
    return QOpenGLContext::currentContext()->extraFunctions();
}

// Attribute 0 (position, with or without w) and attribute 1 (normal) of the
// bound vertex buffer.
void setVertexAttributes(int positionSize)
{
    // Needs the vertex array and its vertex buffer bound: each pointer call records the buffer
    // bound at that moment. With a positionSize of 3, GL supplies 1 for the missing w.
    QOpenGLExtraFunctions *f = gl();
    f->glVertexAttribPointer(0, positionSize, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    f->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void *>(offsetof(Vertex, nx)));
    f->glEnableVertexAttribArray(0);
    f->glEnableVertexAttribArray(1);
}

void destroyBuffers(std::initializer_list<QOpenGLBuffer *> buffers)
{
    for (QOpenGLBuffer *buffer : buffers)
        buffer->destroy();
}

} // namespace

SGVertexArrayObject::SGVertexArrayObject() = default;

SGVertexArrayObject::~SGVertexArrayObject()
{
    destroyBuffers({&vertexBuffer, &indexBuffer});
    destroy();
}

void SGVertexArrayObject::upload(const std::vector<Vertex> &vertices, const std::vector<quint32> &indices)
{
    if (vertices.empty() && indices.empty())
        return;
    // The layout is recorded just this once. Later uploads give the same buffers new contents, so
    // the recorded pointers stay valid.
    if (!isCreated()) {
        create();
        vertexBuffer.create();
        indexBuffer.create();
        bind();
        vertexBuffer.bind();
        setVertexAttributes(4);
        indexBuffer.bind(); // the binding belongs to the vertex array
        // The vertex array is released first, so that unbinding buffers afterwards cannot alter
        // it.
        release();
        vertexBuffer.release();
    }
    // Binding the index buffer changes the bound vertex array, so this one must be bound before
    // the index upload and not some other.
    bind();
    if (!vertices.empty()) {
        vertexBuffer.bind();
        vertexBuffer.allocate(vertices.data(), int(vertices.size() * sizeof(Vertex)));
        vertexBuffer.release();
    }
    if (!indices.empty()) {
        indexBuffer.bind();
        indexBuffer.allocate(indices.data(), int(indices.size() * sizeof(quint32)));
    }
    release();
}

BillboardArray::BillboardArray(const MnemoSurface &mesh)
{
    const int indexCount = mesh.fillIndices.size();
    // A mesh of 36 indices gives a fill range of 36 from 0 and an empty edge range that starts at
    // 36.
    m_fillRange = {GL_TRIANGLES, indexCount, 0};
    m_edgeRange = {GL_LINES, 0, indexCount};

    create();
    for (QOpenGLBuffer *buffer : {&vertexBuffer, &indexBuffer, &matrixBuffer, &colourBuffer})
        buffer->create();
    bind();
    QOpenGLExtraFunctions *f = gl();

    vertexBuffer.bind();
    vertexBuffer.allocate(mesh.vertices.constData(), int(mesh.vertices.size() * sizeof(Vertex)));
    setVertexAttributes(3);

    indexBuffer.bind();
    indexBuffer.allocate(mesh.fillIndices.constData(), int(indexCount * sizeof(quint32)));

    matrixBuffer.bind();
    for (int column = 0; column < 4; ++column) {
        // A matrix attribute takes four locations, one per column: column 2 goes to location 5, 32
        // bytes into the matrix.
        const GLuint location = GLuint(3 + column);
        f->glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, matrixStride,
                                 reinterpret_cast<const void *>(qintptr(column) * 4 * sizeof(float)));
        f->glEnableVertexAttribArray(location);
        // Divisor 1 moves on once per instance; without it each vertex would read another matrix.
        f->glVertexAttribDivisor(location, 1);
    }

    colourBuffer.bind();
    f->glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, colourStride, nullptr);
    f->glEnableVertexAttribArray(7);
    f->glVertexAttribDivisor(7, 1);

    release();
    colourBuffer.release();
}

BillboardArray::~BillboardArray()
{
    destroyBuffers({&vertexBuffer, &indexBuffer, &matrixBuffer, &colourBuffer});
    destroy();
}

void BillboardArray::addInstance(const QMatrix4x4 &matrix, const QColor &colour)
{
    const std::array<float, 4> rgba{float(colour.redF()), float(colour.greenF()), float(colour.blueF()), float(colour.alphaF())};
    // clear() resets only the count, so slots left from earlier frames are overwritten before the
    // lists grow. Both lists grow together and share one index.
    if (m_instanceCount < m_matrices.size()) {
        m_matrices[m_instanceCount] = matrix;
        m_colours[m_instanceCount] = rgba;
    } else {
        m_matrices.push_back(matrix);
        m_colours.push_back(rgba);
    }
    ++m_instanceCount;
}

void BillboardArray::upload()
{
    if (!m_matrices.empty()) {
        matrixBuffer.bind();
        // Sends only the slots filled since clear(): with ten stored and three in use, 3 * 68 =
        // 204 bytes. The lists may hold stale entries beyond that.
        matrixBuffer.allocate(m_matrices.data(), int(m_instanceCount) * matrixStride);
        matrixBuffer.release();
    }
    if (!m_colours.empty()) {
        colourBuffer.bind();
        colourBuffer.allocate(m_colours.data(), int(m_instanceCount) * colourStride);
        colourBuffer.release();
    }
}

} // namespace Quor::Ferlo::Engine::SG
