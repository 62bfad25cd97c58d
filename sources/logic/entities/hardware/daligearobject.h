#pragma once

#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardware/daligearparts.h"
#include "logic/entities/hardware/dalikinds.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrldali.h"

namespace Quor::Ferlo::Logic::Entities {

// The client side of a DALI-1 control gear with attribute record T: the
// units every gear has (types, discovery, levels, scenes, groups, fade and
// curve), as the controllers report them. It sends nothing: its setters
// store a scan's values locally. The concrete kind gives the units their
// class ids.
template<typename T>
class DaliPvdObject : public UnitObjTemplate<ProviderObjTemplate<T, void>>,
                      public Zenkot::JIFRLDaliTypeInfo,
                      public Zenkot::JIFRLDaliLighting
{
public:
    DaliPvdObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : UnitObjTemplate<ProviderObjTemplate<T, void>>(record, session)
    {
        this->units().addInOrder(DaliGearUnit::lighting, m_types, m_discovery, m_currentLevelRaw,
                                 m_physicalMinLevelRaw, m_minLevelRaw, m_maxLevelRaw, m_powerOnLevelRaw,
                                 m_systemFailureLevelRaw, m_sceneLevelsRaw, m_groups, m_fadeTime, m_fadeRate,
                                 m_dimmingCurve);
    }

    Zenkot::FRLValVectorFUnit<quint8, 0> *types() override { return &m_types; }
    Zenkot::FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    Zenkot::FRLFUnit<quint8, 0> *currentLevelRaw() override { return &m_currentLevelRaw; }
    Zenkot::FRLFUnit<quint8, 0> *physicalMinLevelRaw() override { return &m_physicalMinLevelRaw; }
    Zenkot::FRLFUnit<quint8, 0> *minLevelRaw() override { return &m_minLevelRaw; }
    Zenkot::FRLFUnit<quint8, 0> *maxLevelRaw() override { return &m_maxLevelRaw; }
    Zenkot::FRLFUnit<quint8, 0> *powerOnLevelRaw() override { return &m_powerOnLevelRaw; }
    Zenkot::FRLFUnit<quint8, 0> *systemFailureLevelRaw() override { return &m_systemFailureLevelRaw; }
    Zenkot::FRLIdxValVectorFUnit<quint8, 0> *sceneLevelsRaw() override { return &m_sceneLevelsRaw; }
    Zenkot::FRLIdxValVectorFUnit<bool, 0> *groups() override { return &m_groups; }
    Zenkot::FRLEnumFUnit<Zenkot::FadeTime::Enum, 0> *fadeTime() override { return &m_fadeTime; }
    Zenkot::FRLEnumFUnit<Zenkot::FadeRate::Enum, 0> *fadeRate() override { return &m_fadeRate; }
    Zenkot::FRLEnumFUnit<Zenkot::DMCurve::Enum, 0> *dimmingCurve() override { return &m_dimmingCurve; }

private:
    Zenkot::FRLValVectorFUnit<quint8, 0> m_types;
    Zenkot::FRLFUnit<bool, 1> m_discovery;
    Zenkot::FRLFUnit<quint8, 0> m_currentLevelRaw;
    Zenkot::FRLFUnit<quint8, 0> m_physicalMinLevelRaw;
    Zenkot::FRLFUnit<quint8, 0> m_minLevelRaw;
    Zenkot::FRLFUnit<quint8, 0> m_maxLevelRaw;
    Zenkot::FRLFUnit<quint8, 0> m_powerOnLevelRaw;
    Zenkot::FRLFUnit<quint8, 0> m_systemFailureLevelRaw;
    Zenkot::FRLIdxValVectorFUnit<quint8, 0> m_sceneLevelsRaw;
    Zenkot::FRLIdxValVectorFUnit<bool, 0> m_groups;
    Zenkot::FRLEnumFUnit<Zenkot::FadeTime::Enum, 0> m_fadeTime;
    Zenkot::FRLEnumFUnit<Zenkot::FadeRate::Enum, 0> m_fadeRate;
    Zenkot::FRLEnumFUnit<Zenkot::DMCurve::Enum, 0> m_dimmingCurve;
};

// A plain DALI or Ostrel DALI gear (dimmer, relay, tunable white, RGBWAF,
// emergency), client side: the common units, the identity texts, the
// binding, and the part of its type. A received BindingGroup or
// BindingDevice moves its own bus address at once. Built for a type that is
// not such gear it has class id 0, no unit ids and no part.
class JointDaliDmRlObject : public DaliPvdObject<Bam::DefaultDaliPvdAttributes>,
                            public Zenkot::JIFRLDaliDevice,
                            public Zenkot::JIFRLOstrelDaliInfo,
                            public Zenkot::JIFRLOstrelDaliBinder
{
public:
    static constexpr const char *className = "JointDaliDmRlObject";

    JointDaliDmRlObject(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~JointDaliDmRlObject() override;

    int classId() const override { return m_classId; }

    Zenkot::FRLFUnit<QString, 0> *gtin() override { return &m_gtin; }
    Zenkot::FRLFUnit<QString, 0> *gtinOem() override { return &m_gtinOem; }
    Zenkot::FRLFUnit<QString, 0> *serial() override { return &m_serial; }
    Zenkot::FRLFUnit<QString, 0> *serialOem() override { return &m_serialOem; }
    Zenkot::FRLFUnit<QString, 0> *firmwareVersion() override { return &m_firmwareVersion; }
    Zenkot::FRLFUnit<QString, 0> *hardwareVersion() override { return &m_hardwareVersion; }
    Zenkot::FRLEnumFUnit<Bam::BusBinding::Enum, 0> *binding() override { return &m_binding; }
    Zenkot::FRLFUnit<quint8, 0> *bindingGroup() override { return &m_bindingGroup; }
    Zenkot::FRLFUnit<quint8, 0> *bindingDevice() override { return &m_bindingDevice; }
    Zenkot::BusAddress busAddress() const override;

    Zenkot::JIFRLDaliEL *emergency() override { return m_emergency; }
    Zenkot::JIFRLDaliTW *tunableWhite() override { return m_tunableWhite; }
    Zenkot::JIFRLDaliRGBWAF *rgbwaf() override { return m_rgbwaf; }

private:
    Zenkot::FRLFUnit<QString, 0> m_gtin;
    Zenkot::FRLFUnit<QString, 0> m_gtinOem;
    Zenkot::FRLFUnit<QString, 0> m_serial;
    Zenkot::FRLFUnit<QString, 0> m_serialOem;
    Zenkot::FRLFUnit<QString, 0> m_firmwareVersion;
    Zenkot::FRLFUnit<QString, 0> m_hardwareVersion;
    Zenkot::FRLEnumFUnit<Bam::BusBinding::Enum, 0> m_binding;
    Zenkot::FRLFUnit<quint8, 0> m_bindingGroup;
    Zenkot::FRLFUnit<quint8, 0> m_bindingDevice;
    int m_classId = 0;
    // Owned; also QObject children, deleted before the units above.
    JointDaliELObject *m_emergency = nullptr;
    JointDaliTWObject *m_tunableWhite = nullptr;
    JointDaliRGBWAFObject *m_rgbwaf = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
