/*
 * Shared base of the DALI provider pages: it binds editors to stored channels, requests units,
 * sends bundles and mirrors the identification state. A derived page binds its views and names its
 * discovery unit, then calls finishCompletion, which shows the stored values and may trigger the
 * first load. Free helpers compare an editor's current and edited entries to find what changed.
 */
#include "engine/controls/hardware/dalipvdctrl.h"

#include "engine/controls/hardware/daliassistantes.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/requestbuilders.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/jifrldali.h"

#include <QMetaObject>
#include <algorithm>

namespace Quor::Ferlo::Logic::HardwareControls {

namespace DaliEditors {

QVariantMap entryInfo(QObject *editor, int index)
{
    QVariant info;
    // The direct connection runs the call at once, which a returned value requires. A missing
    // editor or method gives an empty map.
    if (!editor
        || !QMetaObject::invokeMethod(editor, "info", Qt::DirectConnection, Q_RETURN_ARG(QVariant, info),
                                      Q_ARG(QVariant, QVariant(index)))) {
        return {};
    }
    return info.toMap();
}

// An empty entry reads as 0 for both values and so counts as unchanged; a missing editor therefore
// yields no pairs.
QVector<IdxVal<quint8>> changedLevels(QObject *editor, int count)
{
    QVector<IdxVal<quint8>> pairs;
    for (int i = 0; i < count; ++i) {
        const QVariantMap info = entryInfo(editor, i);
        const quint8 current = quint8(info.value(QStringLiteral("cur")).toInt());
        const quint8 edited = quint8(info.value(QStringLiteral("val")).toInt());
        if (current != edited)
            pairs.append({quint8(i), edited});
    }
    return pairs;
}

QVector<IdxVal<bool>> changedFlags(QObject *editor, int count)
{
    QVector<IdxVal<bool>> pairs;
    for (int i = 0; i < count; ++i) {
        const QVariantMap info = entryInfo(editor, i);
        const bool edited = info.value(QStringLiteral("val")).toBool();
        // Flag 2 going from true to false gives {2, false}, so removals are reported as well as
        // additions.
        if (info.value(QStringLiteral("cur")).toBool() != edited)
            pairs.append({quint8(i), edited});
    }
    return pairs;
}

} // namespace DaliEditors

QVector<int> unitClassIds(std::initializer_list<const Zenkot::JIItemReader *> units)
{
    QVector<int> classIds;
    classIds.reserve(int(units.size()));
    // Pointers are used unchecked, so callers must pass existing units.
    for (const Zenkot::JIItemReader *unit : units)
        classIds.append(unit->classId());
    return classIds;
}

DaliPvdCtrl::DaliPvdCtrl(QQuickItem *parent) : ProviderCtrl(parent) {}

DaliPvdCtrl::~DaliPvdCtrl() = default;

Bam::ProviderType::Enum DaliPvdCtrl::providerType() const
{
    // Without a provider the type is Unknown, so callers need no check of their own.
    return m_provider ? Bam::ProviderType::Enum(m_provider->record().type) : Bam::ProviderType::Unknown;
}

bool DaliPvdCtrl::isType(std::initializer_list<Bam::ProviderType::Enum> types) const
{
    return m_provider && std::find(types.begin(), types.end(), providerType()) != types.end();
}

void DaliPvdCtrl::setDiscovery(bool on)
{
    if (!m_provider || !m_discovery)
        return;
    QVector<Zenkot::SynItem *> bundle;
    // Only sends the request; the page's properties follow later, when the unit's change signal
    // reaches updateDiscovery.
    Entities::makeDiscoveryRequest(on, bundle, unitAddress(m_discovery->classId()));
    m_provider->send(bundle);
}

void DaliPvdCtrl::updateInfo()
{
    const auto *device = dynamic_cast<const Zenkot::JIFRLDaliDevice *>(m_provider.data());
    if (device) {
        const Zenkot::BusAddress bus = device->busAddress();
        // A broadcast has no number to show, so its row is empty; the other bindings show their
        // group or device address.
        switch (bus.binding) {
        case Bam::BusBinding::Broadcast:
            setInfo("barInspectorDaliBroadcast", QString());
            break;
        case Bam::BusBinding::Group:
            setInfo("barInspectorDaliGroup", int(bus.address));
            break;
        case Bam::BusBinding::Device:
            setInfo("barInspectorDaliAddress", int(bus.address));
            break;
        }
    }
    ProviderCtrl::updateInfo();
}

void DaliPvdCtrl::watchDiscovery(Zenkot::FRLFUnit<bool, 1> *unit)
{
    // Dropping the old connection first keeps a replaced unit from updating the page and a
    // repeated call from delivering twice.
    if (m_discovery)
        disconnect(m_discovery, &QMutable::changed, this, &DaliPvdCtrl::updateDiscovery);
    m_discovery = unit;
    if (m_discovery)
        connect(m_discovery, &QMutable::changed, this, &DaliPvdCtrl::updateDiscovery);
}

void DaliPvdCtrl::doCancel()
{
    refreshEditors();
}

void DaliPvdCtrl::finishCompletion(bool withVantoro)
{
    updateInfo();
    if (withVantoro)
        m_vantoroAssistante = new VantoroAssistante(this);
    m_rawAssistante = new DaliRawAssistante(this);
    // Stored values are shown before new ones are requested. The assistantes must exist by then,
    // because load can reach them through loadAssistantes.
    doCancel();
    if (initialGet())
        load(true);
}

void DaliPvdCtrl::loadAssistantes(bool initial)
{
    if (m_vantoroAssistante && m_vantoroAssistante->applicable())
        m_vantoroAssistante->load(initial);
    if (m_rawAssistante && m_rawAssistante->applicable())
        m_rawAssistante->load(initial);
}

void DaliPvdCtrl::refreshEditors()
{
    // Passing true treats the stored mode as settled, so a pending mark is cleared along with the
    // edits.
    updateDiscovery(true);
    for (Engine::StoredChannelView *view : views())
        view->refresh();
}

void DaliPvdCtrl::bindViews(Engine::StoredChannelView **views, std::initializer_list<const char *> names,
                            std::initializer_list<IStoredChannel *> units)
{
    // Names and units are paired by position. A null unit still uses up its slot, which keeps the
    // later views at their enum index; the caller's array must have room for every name.
    Q_ASSERT(names.size() == units.size());
    auto unit = units.begin();
    for (const char *name : names) {
        *views++ = *unit ? bindChannel(name, *unit) : nullptr;
        ++unit;
    }
}


void DaliPvdCtrl::requestUnits(const QVector<int> &classIds)
{
    if (m_provider && !classIds.isEmpty())
        m_provider->requestValues(classIds.constData(), classIds.size());
}

void DaliPvdCtrl::sendIfAny(QVector<Zenkot::SynItem *> &bundle)
{
    if (bundle.isEmpty())
        return;
    // With no provider to pass the items to, they are deleted here. Clearing the list in both
    // cases leaves the caller no pointers to use again.
    if (m_provider)
        m_provider->send(bundle);
    else
        qDeleteAll(bundle);
    bundle.clear();
}

Zenkot::Address *DaliPvdCtrl::unitAddress(int classId) const
{
    // Needs a provider; setDiscovery, for one, checks for it before calling.
    return m_provider->address(classId, true);
}

void DaliPvdCtrl::updateDiscovery(bool settled)
{
    if (!m_discovery)
        return;
    // A change still pending says only that: the mode shown stays.
    setProperty("askDiscovery", !settled);
    if (!settled)
        return;
    // Validity is published beside the value, so the page can tell an unknown mode from one that
    // is off.
    setProperty("discoveryIsValid", m_discovery->stored().isValid());
    setProperty("discovery", m_discovery->stored().value);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
