#pragma once

#include "logic/entities/generics/genericobject.h"

#include <QUrl>

namespace Quor::Ferlo::Logic::Entities {

// The url channel of a portal or a dashboard: the project's url while the
// controllers report nothing (or after a reset), their url otherwise, even
// an empty one. Nothing is ever sent from here: opening a url belongs to the
// controls.
template<typename T>
class GLocatorObject : public GGenericObject<T, void>, public Zenkot::JIFRLNetworkLocator
{
public:
    GLocatorObject(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                   Synchronizer::IKiroManager *session, int kind, int urlClass)
        : GGenericObject<T, void>(record, providers, session, kind)
    {
        this->addUnit(m_url, urlClass);
        QObject::connect(&m_url, &IStoredChannel::permanent, &m_url, [this] { urlFallback(); },
                         Qt::DirectConnection);
        urlFallback();
    }

    Zenkot::FRLFUnit<QUrl, 1> *url() override { return &m_url; }

private:
    void urlFallback()
    {
        if (this->desc().url.isValid())
            this->showWhileEmpty(m_url, this->desc().url);
    }

    Zenkot::FRLFUnit<QUrl, 1> m_url;
};

// A doorway to another project or another location. Not a QML element, but
// QML reads its two channels and a cast by either interface finds it.
class PortalObject : public GLocatorObject<Bam::PortalAttributes>, public Zenkot::JIFRLNavigator
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLNetworkLocator Quor::Ferlo::Zenkot::JIFRLNavigator)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *url READ url CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *locationID READ locationID CONSTANT)

public:
    PortalObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    Zenkot::FRLFUnit<int, 1> *locationID() override { return &m_location; }

private:
    // The project's location, -1 without one (0 is a real location).
    int projectLocation() const;

    Zenkot::FRLFUnit<int, 1> m_location;
};

// A web or local page attached to a spot of the scheme.
class DashboardObject : public GLocatorObject<Bam::DashboardAttributes>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DashboardObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLNetworkLocator)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *url READ url CONSTANT)

public:
    DashboardObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
};

} // namespace Quor::Ferlo::Logic::Entities
