/*
 * Demo-model side of the generic kinds: the couples hold the values their channels show and echo
 * what a client sets. Each constructor gives its unit a starting value where the project calls for
 * one, adds it under its class id and calls subscribeFirst() last. Button, selector and regulator
 * report their value through stateItems(). The editor also feeds the demo history, at construction
 * and on each notice from its value unit.
 */
#include "logic/entities/generics/genericcouples.h"

#include "bam/attributes/paramrecords.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

using C = Zenkot::ClassId;

ButtonCouple::ButtonCouple(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : GGenericCouple(record, providers, session, C::Button)
{
    addUnit(m_on, C::Button_On);
    subscribeFirst();
}

QVector<Zenkot::SynItem *> ButtonCouple::stateItems()
{
    return {stateItem<bool>(C::Button_On, m_on.value)};
}

SelectorCouple::SelectorCouple(const Bam::Enginery *record, const Providers &providers,
                               Synchronizer::IKiroManager *session)
    : GGenericCouple(record, providers, session, C::Selector)
{
    // With modes night and day the selector starts at night. The test is needed because first()
    // requires a non-empty list; without modes the unit keeps its default text.
    if (!desc().modes.isEmpty())
        m_mode.value = desc().modes.first()->name;
    addUnit(m_mode, C::Selector_Mode);
    subscribeFirst();
}

QVector<Zenkot::SynItem *> SelectorCouple::stateItems()
{
    // The test is on the descriptor, not on m_mode, so without project modes even a mode set later
    // stays out of the snapshot.
    if (desc().modes.isEmpty())
        return {};
    return {stateItem<QString>(C::Selector_Mode, m_mode.value)};
}

EditorCouple::EditorCouple(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session, const QSharedPointer<HistoryCouple> &history)
    : GGenericCouple(record, providers, session, C::Editor), m_history(history)
{
    addUnit(m_value, C::Editor_Forms);
    // Installed before subscribeFirst(), so the notice is in place once the couple is subscribed.
    m_value.setNotice([this](const Zenkot::SynItem &item) { journal(item); });
    writeHistory();
    subscribeFirst();
}

void EditorCouple::journal(const Zenkot::SynItem &item)
{
    // Without a history the couple still works as an editor and just writes no entries.
    if (!m_history || !m_history->resource())
        return;
    DemoJournalEntry entry;
    entry.engineryId = id();
    entry.classId = C::Editor_Forms;
    entry.tag = item.address() ? item.address()->tag : QString();
    entry.value = m_value.value;
    // The entry gets its own copy of the sender and does not depend on how long the item lives.
    if (item.sender())
        entry.sender = QSharedDataPointer<Auth::Sender>(new Auth::Sender(*item.sender()));
    m_history->resource()->addEntry(entry);
}

void EditorCouple::writeHistory()
{
    if (!m_history || !m_history->resource())
        return;
    const QSharedDataPointer<Auth::Sender> sender = HistoryLbkResource::historyOperator();
    // A form an hour apart, the first one two hours ago.
    QDateTime at = QDateTime::currentDateTime().addSecs(-2 * 3600);
    for (const auto &form : desc().forms) {
        // A skipped form takes no time slot: with loggable A, plain B and loggable C, A is stamped
        // two hours ago and C one hour ago.
        if (!form || !form->loggable || !form->loggable->value)
            continue;
        DemoJournalEntry entry;
        entry.engineryId = id();
        entry.classId = C::Editor_Forms;
        entry.tag = form->name;
        entry.value = QStringLiteral("%1 checked").arg(form->title.isEmpty() ? form->name : form->title);
        entry.time = at;
        entry.sender = sender;
        m_history->resource()->addEntry(entry);
        at = at.addSecs(3600);
    }
}

RegulatorCouple::RegulatorCouple(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session)
    : GGenericCouple(record, providers, session, C::Regulator)
{
    addUnit(m_level, C::Regulator_Level);
    subscribeFirst();
}

QVector<Zenkot::SynItem *> RegulatorCouple::stateItems()
{
    return {stateItem<double>(C::Regulator_Level, m_level.value)};
}

PortalCouple::PortalCouple(const Bam::Enginery *record, const Providers &providers,
                           Synchronizer::IKiroManager *session)
    : GLocatorCouple(record, providers, session, C::Portal, C::Portal_Url, GenericDemo::portalLink)
{
    m_location.addActionFilter({Zenkot::Action::set, Zenkot::Action::reset});
    // The project's own location is not copied: the client shows it.
    if (!desc().locationID)
        m_location.value = -1;
    addUnit(m_location, C::Portal_LocationID);
    subscribeFirst();
}

DashboardCouple::DashboardCouple(const Bam::Enginery *record, const Providers &providers,
                                 Synchronizer::IKiroManager *session)
    : GLocatorCouple(record, providers, session, C::Dashboard, C::Dashboard_Url, GenericDemo::dashboardAddress)
{
    // The base constructor has already added the url unit, so only the subscription is left.
    subscribeFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
