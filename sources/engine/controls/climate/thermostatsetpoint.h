#pragma once

#include <QObject>
#include <QPointer>

namespace Quor::Ferlo {
class IStoredChannelProp;
}

namespace Quor::Ferlo::Engine::Controls {

// The set-point of a thermoregulator or of a climate group in degrees
// Celsius, for QML: the unit
// holds hundredths of a kelvin and the project gives the range and the step
// in kelvin. A change goes to the unit, which sends it; celsius follows the
// controller's answer, not the request.
//
// Steps stay within the range; without a value yet they start from the
// middle of the range. Without a device, or for a device without a target,
// nothing can be changed.
class ThermostatSetpoint : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ThermostatSetpoint")
    // A ThermoregulatorObject or a ClimateObject; anything else counts as none.
    Q_PROPERTY(QObject *device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY deviceChanged)
    Q_PROPERTY(double minCelsius READ minCelsius NOTIFY deviceChanged)
    Q_PROPERTY(double maxCelsius READ maxCelsius NOTIFY deviceChanged)
    // A value arrived (valid or not).
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY valueChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY valueChanged)
    Q_PROPERTY(double celsius READ celsius NOTIFY valueChanged)
    Q_PROPERTY(bool canLower READ canLower NOTIFY valueChanged)
    Q_PROPERTY(bool canRaise READ canRaise NOTIFY valueChanged)

public:
    explicit ThermostatSetpoint(QObject *parent = nullptr);
    ~ThermostatSetpoint() override;

    QObject *device() const;
    void setDevice(QObject *device);

    bool hasTarget() const;
    double minCelsius() const;
    double maxCelsius() const;
    bool hasValue() const;
    bool isValid() const;
    double celsius() const;
    bool canLower() const;
    bool canRaise() const;

    // One step down or up from the value (the middle of the range without
    // one), within the range.
    Q_INVOKABLE void lower();
    Q_INVOKABLE void raise();
    // The set-point in degrees Celsius, brought into the range.
    Q_INVOKABLE void setCelsius(double celsius);

signals:
    void deviceChanged();
    void valueChanged();

private:
    // The value in kelvin, or the middle of the range without one.
    double currentKelvin() const;
    void request(double kelvin);

    // What the set-point needs of a device, taken once it is set.
    struct Target
    {
        IStoredChannelProp *unit = nullptr;
        bool hasTarget = false;
        double minKelvin = 0;
        double maxKelvin = 0;
        double step = 0;
    };
    template<typename Device>
    static Target targetOf(Device *device);

    QPointer<QObject> m_device;
    Target m_target;
    QMetaObject::Connection m_updates;
};

} // namespace Quor::Ferlo::Engine::Controls
