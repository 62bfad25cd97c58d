#pragma once

#include <QColor>
#include <QSharedPointer>

// Optional drawing attributes of a surface of a generic object; a null pointer
// means the attribute is absent. Copies share the values.
class QGenericSurface
{
public:
    QGenericSurface() = default;
    virtual ~QGenericSurface() = default;
    QGenericSurface(const QGenericSurface &) = default;
    QGenericSurface &operator=(const QGenericSurface &) = default;

    bool hasFillColor() const { return !m_fillColor.isNull(); }
    bool hasEdgeColor() const { return !m_edgeColor.isNull(); }
    bool hasUseLight() const { return !m_useLight.isNull(); }
    bool hasWriteToDepth() const { return !m_writeToDepth.isNull(); }
    bool hasSignature() const { return !m_signature.isNull(); }

    QSharedPointer<QColor> fillColor() const { return m_fillColor; }
    QSharedPointer<QColor> edgeColor() const { return m_edgeColor; }
    QSharedPointer<bool> useLight() const { return m_useLight; }
    QSharedPointer<bool> writeToDepth() const { return m_writeToDepth; }
    QSharedPointer<char> signature() const { return m_signature; }

    // Each setter takes ownership of a value the caller allocated.
    void setFillColor(QColor *value) { m_fillColor.reset(value); }
    void setEdgeColor(QColor *value) { m_edgeColor.reset(value); }
    void setUseLight(bool *value) { m_useLight.reset(value); }
    void setWriteToDepth(bool *value) { m_writeToDepth.reset(value); }
    void setSignature(char *value) { m_signature.reset(value); }

private:
    QSharedPointer<QColor> m_fillColor;
    QSharedPointer<QColor> m_edgeColor;
    QSharedPointer<bool> m_useLight;
    QSharedPointer<bool> m_writeToDepth;
    QSharedPointer<char> m_signature;
};

Q_DECLARE_METATYPE(QGenericSurface)
