/*
 * Holds one scenario as a plain value that QML can read and write through gadget properties. It is
 * copied from an attribute record or built empty, compared field by field, and declared as a
 * meta-type so that a QVariant can carry it.
 */
#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Quor::Ferlo::Bam {
// A forward declaration is enough because this header only takes a reference to the record.
class Scenario;
}

namespace Quor::Ferlo::Logic::Entities {

// One stored programme of a dynamic light as QML reads it.
class DynamicLightScenario
{
    // A gadget has no signals, so writing a property notifies nobody.
    Q_GADGET
    Q_PROPERTY(uint index READ index WRITE setIndex)
    Q_PROPERTY(uint number READ number WRITE setNumber)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    DynamicLightScenario() = default;
    explicit DynamicLightScenario(const Bam::Scenario &record);

    uint index() const { return m_index; }
    uint number() const { return m_number; }
    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    void setIndex(uint index);
    void setNumber(uint number);
    void setName(const QString &name);
    void setColor(const QColor &color);

    friend bool operator==(const DynamicLightScenario &a, const DynamicLightScenario &b)
    {
        return a.m_index == b.m_index && a.m_number == b.m_number && a.m_name == b.m_name && a.m_color == b.m_color;
    }
    friend bool operator!=(const DynamicLightScenario &a, const DynamicLightScenario &b) { return !(a == b); }

private:
    uint m_index = 0;
    uint m_number = 0;
    QString m_name;
    QColor m_color;
};

} // namespace Quor::Ferlo::Logic::Entities

// Must stand outside the namespaces, since the macro specialises a Qt template.
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Entities::DynamicLightScenario)
