#pragma once

#include "bam/attributes/managerattributes.h"
#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrlhardware.h"
#include "zenkot/units/jilbkhardware.h"
#include "zenkot/units/lbkinstances.h"

namespace Quor::Ferlo::Logic::Entities {

// An Obrik (LoRa) network: no units on either side.
class ObrikObject : public ManagerObjTemplate<Bam::ObrikMgrAttributes, void>
{
public:
    static constexpr const char *className = "ObrikObject";

    using ManagerObjTemplate::ManagerObjTemplate;
    int classId() const override;
};

class ObrikCouple : public ManagerCplTemplate<Bam::ObrikMgrAttributes, void>
{
public:
    static constexpr const char *className = "ObrikCouple";

    ObrikCouple(const Bam::Manager *record, const ManagerShell::Providers &providers,
                Synchronizer::IKiroManager *session);
    int classId() const override;
};

// The unit numbers of an Obrik dimmer, in the order both sides hold them:
// time, operating time, position (latitude, longitude, altitude, tilt) and
// environment (illumination, temperature, its minimum and maximum). The
// brightness (01) is not reported here.
inline constexpr std::array<int, 10> obrikDimmerUnits{2, 3, 10, 11, 12, 13, 20, 21, 22, 23};

// The client side of an Obrik dimmer: its reported readings, received while
// somebody uses it, on the one topic below the device ("/#").
class ObrikDmObject : public UnitObjTemplate<ProviderObjTemplate<Bam::ObrikDimmerAttributes, void>>,
                      public Zenkot::JIFRLObrikDevice,
                      public Zenkot::JIFRLObrikTiming,
                      public Zenkot::JIFRLObrikPosition,
                      public Zenkot::JIFRLObrikEnvironment
{
public:
    static constexpr const char *className = "ObrikDmObject";

    ObrikDmObject(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~ObrikDmObject() override;

    int classId() const override;

    Zenkot::FRLFUnit<QDateTime, 1> *time() override { return &m_time; }
    Zenkot::FRLFUnit<uint, 1> *operTime() override { return &m_operTime; }
    Zenkot::FRLFUnit<double, 1> *latitude() override { return &m_latitude; }
    Zenkot::FRLFUnit<double, 1> *longitude() override { return &m_longitude; }
    Zenkot::FRLFUnit<int, 1> *altitude() override { return &m_altitude; }
    Zenkot::FRLFUnit<qint8, 1> *tilt() override { return &m_tilt; }
    Zenkot::FRLFUnit<quint16, 1> *illumination() override { return &m_illumination; }
    Zenkot::FRLFUnit<qint8, 1> *temp() override { return &m_temp; }
    Zenkot::FRLFUnit<qint8, 1> *tempMin() override { return &m_tempMin; }
    Zenkot::FRLFUnit<qint8, 1> *tempMax() override { return &m_tempMax; }
    QString euiAddress() const override;

private:
    Zenkot::FRLFUnit<QDateTime, 1> m_time;
    Zenkot::FRLFUnit<uint, 1> m_operTime;
    Zenkot::FRLFUnit<double, 1> m_latitude;
    Zenkot::FRLFUnit<double, 1> m_longitude;
    Zenkot::FRLFUnit<int, 1> m_altitude;
    Zenkot::FRLFUnit<qint8, 1> m_tilt;
    Zenkot::FRLFUnit<quint16, 1> m_illumination;
    Zenkot::FRLFUnit<qint8, 1> m_temp;
    Zenkot::FRLFUnit<qint8, 1> m_tempMin;
    Zenkot::FRLFUnit<qint8, 1> m_tempMax;
};

// The gateway side of an Obrik dimmer: the same readings, from the type's
// defaults (an invalid time, zeros) until the client sets them. It reports
// no state of its own after a connection.
class ObrikDmCouple : public UnitCplTemplate<ProviderCplTemplate<Bam::ObrikDimmerAttributes, void>>,
                      public Zenkot::JILbkObrikTiming,
                      public Zenkot::JILbkObrikPosition,
                      public Zenkot::JILbkObrikEnvironment
{
public:
    static constexpr const char *className = "ObrikDmCouple";

    ObrikDmCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~ObrikDmCouple() override;

    int classId() const override;

    QDateTime time() const override { return m_time.value; }
    uint operTime() const override { return m_operTime.value; }
    double latitude() const override { return m_latitude.value; }
    double longitude() const override { return m_longitude.value; }
    int altitude() const override { return m_altitude.value; }
    qint8 tilt() const override { return m_tilt.value; }
    quint16 illumination() const override { return m_illumination.value; }
    qint8 temp() const override { return m_temp.value; }
    qint8 tempMin() const override { return m_tempMin.value; }
    qint8 tempMax() const override { return m_tempMax.value; }

private:
    Zenkot::LbkFUnit<QDateTime> m_time;
    Zenkot::LbkFUnit<uint> m_operTime;
    Zenkot::LbkFUnit<double> m_latitude;
    Zenkot::LbkFUnit<double> m_longitude;
    Zenkot::LbkFUnit<int> m_altitude;
    Zenkot::LbkFUnit<qint8> m_tilt;
    Zenkot::LbkFUnit<quint16> m_illumination;
    Zenkot::LbkFUnit<qint8> m_temp;
    Zenkot::LbkFUnit<qint8> m_tempMin;
    Zenkot::LbkFUnit<qint8> m_tempMax;
};

} // namespace Quor::Ferlo::Logic::Entities
