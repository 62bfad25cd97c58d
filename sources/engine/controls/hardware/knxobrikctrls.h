#pragma once

#include "engine/controls/hardware/entitybases.h"

#include <QVector>

namespace Quor::Ferlo {
class IStoredChannel;
}

namespace Quor::Ferlo::Zenkot {
class JIFRLObrikEnvironment;
class JIFRLObrikPosition;
class JIFRLObrikTiming;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::HardwareControls {

// A KNX device: the group addresses it has (state; control for dimmers,
// relays and motors; stop for motors), then the three common rows.
class KnxPvdCtrl : public ProviderCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "KnxPvdCtrl")

public:
    using ProviderCtrl::ProviderCtrl;

protected:
    void componentComplete() override;
    void updateInfo() override;
};

// A KNX line: its bus topic and poll rate.
class KnxMgrCtrl : public ManagerCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "KnxMgrCtrl")

public:
    using ManagerCtrl::ManagerCtrl;

protected:
    void componentComplete() override;
    void updateInfo() override;
};

// An Obrik device: its EUI-64 address. Not a page of its own.
class ObrikPvdCtrl : public ProviderCtrl
{
public:
    using ProviderCtrl::ProviderCtrl;

protected:
    void updateInfo() override;
};

// An Obrik dimmer: besides the device rows, the ten readings it reports,
// each shown once its unit holds a value and kept current while the page
// lives. load() asks the device for all ten.
class ObrikDimmerCtrl : public ObrikPvdCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ObrikDimmerCtrl")

public:
    explicit ObrikDimmerCtrl(QQuickItem *parent = nullptr);
    ~ObrikDimmerCtrl() override;

protected:
    void componentComplete() override;
    void load(bool initial) override;
    void doCancel() override;

private slots:
    void updateTime(bool settled);
    void updateOperTime(bool settled);
    void updateLatitude(bool settled);
    void updateLongitude(bool settled);
    void updateAltitude(bool settled);
    void updateTilt(bool settled);
    void updateIllumination(bool settled);
    void updateTemp(bool settled);
    void updateTempMin(bool settled);
    void updateTempMax(bool settled);

private:
    using Update = void (ObrikDimmerCtrl::*)(bool);
    struct Reading
    {
        Quor::Ferlo::IStoredChannel *unit;
        Update update;
    };
    // The ten readings in the order the page takes them up; empty without
    // the three interfaces.
    QVector<Reading> readings() const;

    Zenkot::JIFRLObrikTiming *m_timing = nullptr;
    Zenkot::JIFRLObrikPosition *m_position = nullptr;
    Zenkot::JIFRLObrikEnvironment *m_environment = nullptr;
};

// An Obrik network: its connection and location settings; the EUI row shows
// the network's broadcast address.
class ObrikMgrCtrl : public ManagerCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ObrikMgrCtrl")

public:
    using ManagerCtrl::ManagerCtrl;

protected:
    void componentComplete() override;
    void updateInfo() override;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
