/*
 * Binds the editors of a DALI-2 instance page to the units of its provider, asks for their values
 * and gathers the edits into one bundle of write items. componentComplete casts the provider to
 * its interfaces and fills m_views; load, set and doCancel build on those pointers. The View
 * enumerators tie editor names and bound views together by index. Values without an editor, such
 * as the instance index, bypass m_views and reach the page as info rows.
 */
#include "engine/controls/hardware/dali2instancectrl.h"

#include "logic/entities/hardwareobjects.h"
#include "zenkot/flagsdata.h"
#include "zenkot/units/jifrldali.h"

#include <QByteArray>

namespace Quor::Ferlo::Logic::HardwareControls {

using Dali2KindType = Bam::ProviderType;

// The order has to match the View enum, because name[X] looks an editor up by its enumerator:
// EventFilter is 9 and finds "eventFilter" at index 9. A forgotten name would still compile, shift
// the later ones and leave a null pointer at the end.
const std::array<const char *, Dali2InstanceCtrl::ViewCount> &Dali2InstanceCtrl::names()
{
    static const std::array<const char *, ViewCount> list = {
        "operationMode", "groupsGrid",  "groups0",         "groups1",           "groups2",
        "resolution",    "enabledCheckBox", "eventScheme", "eventPriority",     "eventFilter",
        "currentPresence", "currentLuminocity", "lastEvent", "deadTime",        "reportTime",
        "holdTime",      "hysteresis",  "hysteresisMin",   "shortTime",         "shortTimeMin",
        "doubleTime",    "doubleTimeMin", "repeatTime",    "stuckTime"};
    return list;
}

// The kind comes from the provider's type, not from the interface casts, so callers test the
// matching pointer as well before they use it.
bool Dali2InstanceCtrl::isLSCtrl() const
{
    return isType({Dali2KindType::DaliLightSensor, Dali2KindType::OstrelDaliLightSensor});
}

bool Dali2InstanceCtrl::isPSCtrl() const
{
    return isType({Dali2KindType::DaliPresenceSensor, Dali2KindType::OstrelDaliPresenceSensor});
}

bool Dali2InstanceCtrl::isPBCtrl() const
{
    return isType({Dali2KindType::DaliPushButton});
}

void Dali2InstanceCtrl::componentComplete()
{
    DaliPvdCtrl::componentComplete();
    auto *shell = m_provider.data();
    // These casts reach sideways from the shell to interfaces the provider may or may not
    // implement. A failed cast gives null, and a null shell gives null for all five, which ends in
    // the branch below.
    m_desc = dynamic_cast<Zenkot::JIFRLDali2Desc *>(shell);
    m_instance = dynamic_cast<Zenkot::JIFRLDali2Instance *>(shell);
    m_lightSensor = dynamic_cast<Zenkot::JIFRLDali2LightSensor *>(shell);
    m_presenceSensor = dynamic_cast<Zenkot::JIFRLDali2PresenceSensor *>(shell);
    m_pushButton = dynamic_cast<Zenkot::JIFRLDali2PushButton *>(shell);
    // Both interfaces are needed. If just one is found, it is dropped too, so that later checks
    // see the provider as no instance at all.
    if (!m_desc || !m_instance) {
        // Not a DALI-2 instance: the entity's own rows only.
        m_desc = nullptr;
        m_instance = nullptr;
        // The qualified name calls this class's version directly and passes by any override
        // further down the hierarchy.
        ProviderCtrl::updateInfo();
        return;
    }
    const auto &name = names();
    Zenkot::JIFRLDali2Instance *in = m_instance;
    // The first argument is the first slot of a run, so the names and units must follow the enum
    // order without gaps. Starting at DeadTime, which is 13, three names take the slots 13, 14 and
    // 15.
    bindViews(&m_views[OperationMode], {name[OperationMode], name[GroupsGrid]},
              {m_desc->operationMode(), m_desc->groups()});
    // This unit has no editor, so its changes go to a slot that writes an info row.
    connect(m_desc->instancesNumber(), &QMutable::changed, this, &Dali2InstanceCtrl::updateInstancesNumber);
    bindViews(&m_views[Groups0], {name[Groups0], name[Groups1], name[Groups2], name[Resolution]},
              {in->group0(), in->group1(), in->group2(), in->resolution()});
    watchDiscovery(in->discovery());
    bindViews(&m_views[EnabledCheckBox], {name[EnabledCheckBox], name[EventScheme], name[EventPriority]},
              {in->enabled(), in->eventScheme(), in->eventPriority()});
    connect(in->instanceIndex(), &QMutable::changed, this, &Dali2InstanceCtrl::updateInstanceIndex);
    connect(in->instanceType(), &QMutable::changed, this, &Dali2InstanceCtrl::updateInstanceType);
    connect(in->featureTypes(), &QMutable::changed, this, &Dali2InstanceCtrl::updateFeatureTypes);

    // A kind without its interface keeps the common editors only.
    if (isLSCtrl()) {
        if (!m_lightSensor)
            return;
        Zenkot::JIFRLDali2LightSensor *ls = m_lightSensor;
        // EventFilter (9) and CurrentLuminocity (11) are not neighbours in the enum, so they are
        // bound one by one. Slots that belong to other kinds keep the null they were initialised
        // with.
        m_views[EventFilter] = bindChannel(name[EventFilter], ls->eventFilter());
        m_views[CurrentLuminocity] = bindChannel(name[CurrentLuminocity], ls->currentLuminosity());
        bindViews(&m_views[DeadTime], {name[DeadTime], name[ReportTime]}, {ls->deadTime(), ls->reportTime()});
        bindViews(&m_views[Hysteresis], {name[Hysteresis], name[HysteresisMin]},
                  {ls->hysteresis(), ls->hysteresisMin()});
    } else if (isPSCtrl()) {
        if (!m_presenceSensor)
            return;
        Zenkot::JIFRLDali2PresenceSensor *ps = m_presenceSensor;
        // Here the two slots, 9 and 10, are adjacent and can be bound as one run.
        bindViews(&m_views[EventFilter], {name[EventFilter], name[CurrentPresence]},
                  {ps->eventFilter(), ps->currentPresence()});
        bindViews(&m_views[DeadTime], {name[DeadTime], name[ReportTime], name[HoldTime]},
                  {ps->deadTime(), ps->reportTime(), ps->holdTime()});
    } else if (isPBCtrl()) {
        if (!m_pushButton)
            return;
        Zenkot::JIFRLDali2PushButton *pb = m_pushButton;
        m_views[EventFilter] = bindChannel(name[EventFilter], pb->eventFilter());
        m_views[LastEvent] = bindChannel(name[LastEvent], pb->lastEvent());
        bindViews(&m_views[ShortTime],
                  {name[ShortTime], name[ShortTimeMin], name[DoubleTime], name[DoubleTimeMin], name[RepeatTime],
                   name[StuckTime]},
                  {pb->shortTime(), pb->shortTimeMin(), pb->doubleTime(), pb->doubleTimeMin(), pb->repeatTime(),
                   pb->stuckTime()});
    }
    finishCompletion(false);
}

void Dali2InstanceCtrl::load(bool initial)
{
    if (!m_desc || !m_instance)
        return;
    Zenkot::JIFRLDali2Instance *in = m_instance;
    // The list covers the units shown as info rows as well as those with editors; the units of the
    // kind are added below.
    QVector<int> classIds =
        unitClassIds({m_desc->operationMode(), m_desc->groups(), m_desc->instancesNumber(), in->discovery(),
                      in->group0(), in->group1(), in->group2(), in->resolution(), in->enabled(), in->eventScheme(),
                      in->eventPriority(), in->instanceIndex(), in->instanceType(), in->featureTypes()});
    if (isLSCtrl() && m_lightSensor) {
        Zenkot::JIFRLDali2LightSensor *ls = m_lightSensor;
        classIds << ls->eventFilter()->classId() << ls->deadTime()->classId() << ls->reportTime()->classId()
                 << ls->hysteresis()->classId() << ls->hysteresisMin()->classId()
                 << ls->currentLuminosity()->classId();
    } else if (isPSCtrl() && m_presenceSensor) {
        Zenkot::JIFRLDali2PresenceSensor *ps = m_presenceSensor;
        classIds << ps->eventFilter()->classId() << ps->deadTime()->classId() << ps->reportTime()->classId()
                 << ps->holdTime()->classId() << ps->currentPresence()->classId();
    } else if (isPBCtrl() && m_pushButton) {
        Zenkot::JIFRLDali2PushButton *pb = m_pushButton;
        classIds << pb->eventFilter()->classId() << pb->shortTime()->classId() << pb->shortTimeMin()->classId()
                 << pb->doubleTime()->classId() << pb->doubleTimeMin()->classId() << pb->repeatTime()->classId()
                 << pb->stuckTime()->classId();
    } else {
        // A kind without its interface is not asked for.
        classIds.clear();
    }
    // For a kind without its interface the list is empty by now, but the assistants still get
    // their load call.
    requestUnits(classIds);
    loadAssistantes(initial);
}

// A template because each kind's filter has its own flags type, which is taken from the unit's
// stored value. The whole mask is written, not just the changed bits: with 5 stored and 7 in the
// editor, one item carrying 7 is added; with 5 in both, none is.
template<typename Unit>
void Dali2InstanceCtrl::appendFilter(QVector<Zenkot::SynItem *> &bundle, Unit *unit) const
{
    Engine::StoredChannelView *view = m_views[EventFilter];
    // The slot stays null if the filter was not bound, and then there is nothing to compare.
    if (!view || !unit)
        return;
    bool ok = false;
    const int edited = view->value().toInt(&ok);
    const int current = int(unit->stored().value);
    // toInt returns 0 when it fails, so without the check of ok an unreadable editor value would
    // be sent as an empty mask and clear the filter.
    if (!ok || edited == current)
        return;
    using Flags = std::decay_t<decltype(unit->stored().value)>;
    using E = typename Flags::enum_type;
    // QFlag carries the plain integer into the QFlags constructor, which otherwise accepts only
    // values of the enum.
    auto *data = new Zenkot::FlagsData<E>(Flags(QFlag(edited)));
    bundle.append(WriteBack::makeSetItem(unitAddress(unit->classId()), data));
}

// Collects the edits of all editors first and hands them over in a single bundle at the end.
// Resolution is bound to a view but has no line here, so it is shown and not written.
void Dali2InstanceCtrl::set()
{
    if (!m_desc || !m_instance)
        return;
    QVector<Zenkot::SynItem *> bundle;
    Zenkot::JIFRLDali2Instance *in = m_instance;
    appendValue<quint8>(bundle, m_views[OperationMode], m_desc->operationMode());
    // The view goes straight into changedFlags, hence the null check. The comparison runs over the
    // 32 device groups, which are separate from the three instance groups below.
    if (m_views[GroupsGrid]) {
        appendIdxValIfAny(DaliEditors::changedFlags(m_views[GroupsGrid], deviceGroupCount), bundle,
                          unitAddress(m_desc->groups()->classId()));
    }
    appendValue<quint8>(bundle, m_views[Groups0], in->group0());
    appendValue<quint8>(bundle, m_views[Groups1], in->group1());
    appendValue<quint8>(bundle, m_views[Groups2], in->group2());
    appendValue<bool>(bundle, m_views[EnabledCheckBox], in->enabled());
    appendEnum<Zenkot::EventScheme::Enum>(bundle, m_views[EventScheme], in->eventScheme());
    appendValue<quint8>(bundle, m_views[EventPriority], in->eventPriority());
    // The same pairs of kind and interface as in load; a kind without its interface still sends
    // the common values collected above.
    if (isLSCtrl() && m_lightSensor) {
        Zenkot::JIFRLDali2LightSensor *ls = m_lightSensor;
        appendFilter(bundle, ls->eventFilter());
        appendValue<quint8>(bundle, m_views[DeadTime], ls->deadTime());
        appendValue<quint8>(bundle, m_views[ReportTime], ls->reportTime());
        appendValue<quint8>(bundle, m_views[Hysteresis], ls->hysteresis());
        appendValue<quint8>(bundle, m_views[HysteresisMin], ls->hysteresisMin());
    } else if (isPSCtrl() && m_presenceSensor) {
        Zenkot::JIFRLDali2PresenceSensor *ps = m_presenceSensor;
        appendFilter(bundle, ps->eventFilter());
        appendValue<quint8>(bundle, m_views[DeadTime], ps->deadTime());
        appendValue<quint8>(bundle, m_views[HoldTime], ps->holdTime());
        appendValue<quint8>(bundle, m_views[ReportTime], ps->reportTime());
    } else if (isPBCtrl() && m_pushButton) {
        // The minimum short and double times and the last event are bound for display and are left
        // out here; only the filter and the four settable times are written.
        Zenkot::JIFRLDali2PushButton *pb = m_pushButton;
        appendFilter(bundle, pb->eventFilter());
        appendValue<quint8>(bundle, m_views[ShortTime], pb->shortTime());
        appendValue<quint8>(bundle, m_views[DoubleTime], pb->doubleTime());
        appendValue<quint8>(bundle, m_views[RepeatTime], pb->repeatTime());
        appendValue<quint8>(bundle, m_views[StuckTime], pb->stuckTime());
    }
    sendIfAny(bundle);
}

// Restores the info rows from the values the units hold. The isEmpty checks keep a value that has
// not arrived yet from showing up as a default, and true is passed because the slots ignore calls
// with false. The base call stands outside the condition, so it also runs for a provider that is
// no DALI-2 instance.
void Dali2InstanceCtrl::doCancel()
{
    if (m_desc && m_instance) {
        if (!m_desc->instancesNumber()->stored().isEmpty())
            updateInstancesNumber(true);
        if (!m_instance->instanceIndex()->stored().isEmpty())
            updateInstanceIndex(true);
        if (!m_instance->instanceType()->stored().isEmpty())
            updateInstanceType(true);
        if (!m_instance->featureTypes()->stored().isEmpty())
            updateFeatureTypes(true);
    }
    DaliPvdCtrl::doCancel();
}

// Does nothing until the change is settled, so the row keeps its last text meanwhile. m_desc needs
// no check here: the connection is made only after both interfaces were found, and doCancel tests
// them before calling.
void Dali2InstanceCtrl::updateInstancesNumber(bool settled)
{
    if (!settled)
        return;
    setInfo("barInspectorDaliInstancesNumber", int(m_desc->instancesNumber()->stored().value));
    emit infoChanged();
}

void Dali2InstanceCtrl::updateInstanceIndex(bool settled)
{
    if (!settled)
        return;
    setInfo("barInspectorDaliInstanceIndex", int(m_instance->instanceIndex()->stored().value));
    emit infoChanged();
}

void Dali2InstanceCtrl::updateInstanceType(bool settled)
{
    if (!settled)
        return;
    setInfo("barInspectorDaliInstanceType", int(m_instance->instanceType()->stored().value));
    emit infoChanged();
}

// Shows the list as one row of text made from its raw bytes.
void Dali2InstanceCtrl::updateFeatureTypes(bool settled)
{
    if (!settled)
        return;
    const QVector<quint8> &types = m_instance->featureTypes()->stored().value;
    // The constructor copies exactly size() bytes, so a zero inside the list does not cut it
    // short: the types 1, 0 and 6 give an array of three bytes. An empty list gives an empty
    // array.
    setInfo("barInspectorDaliFeatureTypes",
            bytesToText(QByteArray(reinterpret_cast<const char *>(types.constData()), types.size())));
    emit infoChanged();
}

} // namespace Quor::Ferlo::Logic::HardwareControls
