#pragma once

#include "logic/entities/generics/genericcouple.h"
#include "zenkot/units/jilbklighting.h"

#include <QJsonValue>
#include <QSharedPointer>
#include <QUrl>

namespace Quor::Ferlo::Logic::Entities {

class HistoryCouple;

// Keeps the value it is set to and reports it in the snapshot.
class ButtonCouple : public GGenericCouple<Bam::ButtonAttributes, void>, public Zenkot::JILbkOn
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "ButtonCouple";

    ButtonCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    bool on() const override { return m_on.value; }
    QVector<Zenkot::SynItem *> stateItems() override;

private:
    Zenkot::LbkFUnit<bool> m_on;
};

// Starts at the first mode and keeps whatever mode it is set to.
class SelectorCouple : public GGenericCouple<Bam::SelectorAttributes, void>, public Zenkot::JILbkGenericSelector
{
public:
    static constexpr const char *className = "SelectorCouple";

    SelectorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    QString mode() const override { return m_mode.value; }
    // Nothing without modes.
    QVector<Zenkot::SynItem *> stateItems() override;

private:
    Zenkot::LbkFUnit<QString> m_mode;
};

// One value for every key: the last set wins, whatever its tag. Given the
// demo history, every value set enters the journal under its form with its
// sender, and each loggable form has one value written back at start.
class EditorCouple : public GGenericCouple<Bam::EditorAttributes, void>, public Zenkot::JILbkGenericEditor
{
public:
    static constexpr const char *className = "EditorCouple";

    EditorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session,
                 const QSharedPointer<HistoryCouple> &history = {});

    QJsonValue forms() const override { return m_value.value; }

private:
    void journal(const Zenkot::SynItem &item);
    void writeHistory();

    NoticingJsonFUnit m_value;
    QSharedPointer<HistoryCouple> m_history;
};

// Echoes every level it is set to, from 0.
class RegulatorCouple : public GGenericCouple<Bam::RegulatorAttributes, void>,
                        public Zenkot::JILbkGenericRegulator
{
public:
    static constexpr const char *className = "RegulatorCouple";

    RegulatorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    double level() const override { return m_level.value; }
    QVector<Zenkot::SynItem *> stateItems() override;

private:
    Zenkot::LbkFUnit<double> m_level;
};

// A read-only url: the demo link when the project has no valid url, else
// empty (the client shows the project's own).
template<typename T>
class GLocatorCouple : public GGenericCouple<T, void>, public Zenkot::JILbkNetworkLocator
{
public:
    GLocatorCouple(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                   Synchronizer::IKiroManager *session, int kind, int urlClass, const QString &demoUrl)
        : GGenericCouple<T, void>(record, providers, session, kind)
    {
        m_url.addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
        if (!this->desc().url.isValid())
            m_url.value = QUrl(demoUrl, QUrl::TolerantMode);
        this->addUnit(m_url, urlClass);
    }

    QUrl url() const override { return m_url.value; }

protected:
    Zenkot::LbkFUnit<QUrl> m_url;
};

class PortalCouple : public GLocatorCouple<Bam::PortalAttributes>, public Zenkot::JILbkNavigator
{
public:
    static constexpr const char *className = "PortalCouple";

    PortalCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);

    int locationID() const override { return m_location.value; }

private:
    Zenkot::LbkFUnit<qint32> m_location;
};

class DashboardCouple : public GLocatorCouple<Bam::DashboardAttributes>
{
public:
    static constexpr const char *className = "DashboardCouple";

    DashboardCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
};

} // namespace Quor::Ferlo::Logic::Entities
