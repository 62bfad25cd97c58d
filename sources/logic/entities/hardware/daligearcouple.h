#pragma once

#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardware/daligearparts.h"
#include "logic/entities/hardware/dalikinds.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/units/ilbkprovidercouple.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/lbkinstances.h"

namespace Quor::Ferlo::Logic::Entities {

// The gateway side of a DALI-1 control gear with attribute record T: the
// units every gear has, answering the client's items as the device would.
// Values change only when an item sets them. The concrete kind gives the
// units their start values, class ids and writer.
template<typename T>
class DaliPvdCouple : public UnitCplTemplate<ProviderCplTemplate<T, void>>,
                      public Zenkot::ILbkProviderCouple,
                      public Zenkot::JILbkDaliTypeInfo,
                      public Zenkot::JILbkDaliLighting
{
public:
    DaliPvdCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : UnitCplTemplate<ProviderCplTemplate<T, void>>(record, session)
    {
        this->units().addInOrder(DaliGearUnit::lighting, m_types, m_discovery, m_currentLevelRaw,
                                 m_physicalMinLevelRaw, m_minLevelRaw, m_maxLevelRaw, m_powerOnLevelRaw,
                                 m_systemFailureLevelRaw, m_sceneLevelsRaw, m_groups, m_fadeTime, m_fadeRate,
                                 m_dimmingCurve);
    }

    Bam::ProviderType::Enum providerType() const override { return this->record().type; }
    QByteArray types() const override
    {
        return QByteArray(reinterpret_cast<const char *>(m_types.values.constData()), m_types.values.size());
    }
    bool discovery() const override { return m_discovery.value; }
    quint8 currentLevelRaw() const override { return m_currentLevelRaw.value; }
    quint8 physicalMinLevelRaw() const override { return m_physicalMinLevelRaw.value; }
    quint8 minLevelRaw() const override { return m_minLevelRaw.value; }
    quint8 maxLevelRaw() const override { return m_maxLevelRaw.value; }
    quint8 powerOnLevelRaw() const override { return m_powerOnLevelRaw.value; }
    quint8 systemFailureLevelRaw() const override { return m_systemFailureLevelRaw.value; }
    QVector<IdxVal<quint8>> sceneLevelsRaw() const override { return m_sceneLevelsRaw.values; }
    QVector<IdxVal<bool>> groups() const override { return m_groups.values; }
    Zenkot::FadeTime::Enum fadeTime() const override { return m_fadeTime.value; }
    Zenkot::FadeRate::Enum fadeRate() const override { return m_fadeRate.value; }
    Zenkot::DMCurve::Enum dimmingCurve() const override { return m_dimmingCurve.value; }

protected:
    // The simulated gear's values: device type 6, levels
    // 85/85/85/254/255/255 (plain assignments: nothing is sent).
    void startAsSimulatedGear()
    {
        m_types.values = {6};
        for (auto *level : {&m_currentLevelRaw, &m_physicalMinLevelRaw, &m_minLevelRaw})
            level->value = 85;
        m_maxLevelRaw.value = 254;
        m_powerOnLevelRaw.value = 255;
        m_systemFailureLevelRaw.value = 255;
    }

    Zenkot::quint8LbkValVectorFUnit<1> m_types;
    Zenkot::LbkFUnit<bool> m_discovery;
    Zenkot::LbkFUnit<quint8> m_currentLevelRaw;
    Zenkot::LbkFUnit<quint8> m_physicalMinLevelRaw;
    Zenkot::LbkFUnit<quint8> m_minLevelRaw;
    Zenkot::LbkFUnit<quint8> m_maxLevelRaw;
    Zenkot::LbkFUnit<quint8> m_powerOnLevelRaw;
    Zenkot::LbkFUnit<quint8> m_systemFailureLevelRaw;
    Zenkot::quint8LbkIdxValVectorFUnit<16> m_sceneLevelsRaw;
    Zenkot::boolLbkIdxValVectorFUnit<16> m_groups;
    Zenkot::LbkEnumFUnit<Zenkot::FadeTime::Enum> m_fadeTime;
    Zenkot::LbkEnumFUnit<Zenkot::FadeRate::Enum> m_fadeRate;
    Zenkot::LbkEnumFUnit<Zenkot::DMCurve::Enum> m_dimmingCurve;
};

// Gear of attribute record T that starts as the simulated gear.
template<typename T>
class SimulatedDaliPvdCouple : public DaliPvdCouple<T>
{
public:
    SimulatedDaliPvdCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : DaliPvdCouple<T>(record, session)
    {
        this->startAsSimulatedGear();
    }
};

// A plain DALI or Ostrel DALI gear as the demo plays it: device type 6,
// levels 85/85/85/254/255/255, the simulated identity, its project binding,
// and the part of its type. A set of BindingGroup or BindingDevice moves its
// own bus address at once; its short address stays unset (255) whatever
// comes. Registered from construction on.
class JointDaliDmRlCouple : public DaliPvdCouple<Bam::DefaultDaliPvdAttributes>,
                            public Zenkot::JILbkDaliDevice,
                            public Zenkot::JILbkOstrelDaliInfo,
                            public Zenkot::JILbkOstrelDaliBinder
{
public:
    static constexpr const char *className = "JointDaliDmRlCouple";

    JointDaliDmRlCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~JointDaliDmRlCouple() override;

    using IEntity::address;

    int classId() const override { return m_classId; }
    // The binding as state items: Binding, then BindingGroup or BindingDevice.
    QVector<Zenkot::SynItem *> stateItems() override;

    Zenkot::BusAddress busAddress() const override;
    QString gtin() const override { return m_gtin.value; }
    QString gtinOem() const override { return m_gtinOem.value; }
    QString serial() const override { return m_serial.value; }
    QString serialOem() const override { return m_serialOem.value; }
    QString firmwareVersion() const override { return m_firmwareVersion.value; }
    QString hardwareVersion() const override { return m_hardwareVersion.value; }
    quint8 address() const override { return m_address.value; }
    Bam::BusBinding::Enum binding() const override { return m_binding.value; }
    quint8 bindingGroup() const override { return m_bindingGroup.value; }
    quint8 bindingDevice() const override { return m_bindingDevice.value; }

    const Zenkot::JILbkDaliEL *emergency() const override { return m_emergency; }
    const Zenkot::JILbkDaliTW *tunableWhite() const override { return m_tunableWhite; }
    const Zenkot::JILbkDaliRGBWAF *rgbwaf() const override { return m_rgbwaf; }

private:
    Zenkot::LbkFUnit<QString> m_gtin;
    Zenkot::LbkFUnit<QString> m_gtinOem;
    Zenkot::LbkFUnit<QString> m_serial;
    Zenkot::LbkFUnit<QString> m_serialOem;
    Zenkot::LbkFUnit<QString> m_firmwareVersion;
    Zenkot::LbkFUnit<QString> m_hardwareVersion;
    // No class id, writer or registration: no item reaches it.
    Zenkot::LbkNValFUnit<quint8> m_address;
    Zenkot::LbkEnumFUnit<Bam::BusBinding::Enum> m_binding;
    Zenkot::LbkFUnit<quint8> m_bindingGroup;
    Zenkot::LbkFUnit<quint8> m_bindingDevice;
    int m_classId = 0;
    // Owned; also QObject children, deleted before the units above.
    JointDaliELCouple *m_emergency = nullptr;
    JointDaliTWCouple *m_tunableWhite = nullptr;
    JointDaliRGBWAFCouple *m_rgbwaf = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
