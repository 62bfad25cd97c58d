#pragma once

#include <QMatrix4x4>
#include <QVector3D>
#include <QVector>

namespace Quor::Ferlo::Engine {

// A current matrix that draw code transforms step by step, and a stack of
// saved ones, as the fixed-function matrix stack had. Every transform
// post-multiplies (the last one applies first to a vertex) and keeps
// QMatrix4x4's kind flags, so products of translations and scales stay cheap.
// Every push is balanced by one pop.
class MatrixStack
{
public:
    QMatrix4x4 &top() { return m_current; }
    const QMatrix4x4 &top() const { return m_current; }
    bool isEmpty() const { return m_saved.isEmpty(); }

    void push() { m_saved.append(m_current); }
    void pop();

    void multiply(const QMatrix4x4 &matrix) { m_current *= matrix; }
    void translate(const QVector3D &offset) { m_current.translate(offset); }
    void translate(float x, float y, float z) { m_current.translate(x, y, z); }
    void scale(float factor) { m_current.scale(factor); }
    // Degrees about z.
    void rotate(float angle) { m_current.rotate(angle, 0, 0, 1); }
    // Degrees about x.
    void rotateX(float angle) { m_current.rotate(angle, 1, 0, 0); }
    void rotate(float angle, const QVector3D &axis) { m_current.rotate(angle, axis); }

private:
    QVector<QMatrix4x4> m_saved;
    QMatrix4x4 m_current;
};

} // namespace Quor::Ferlo::Engine
