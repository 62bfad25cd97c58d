#pragma once

#include "bam/entitykinds.h"
#include "bam/recordoptions.h"
#include "engine/controls/hardware/entitybases.h"
#include "engine/controls/hardware/writeback.h"
#include "engine/storedchannelview.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/units/frlfunit.h"
#include "zenkot/units/idxval.h"

#include <QVariantMap>
#include <QVector>

#include <initializer_list>

namespace Quor::Ferlo::Logic::HardwareControls {

class DaliRawAssistante;
class VantoroAssistante;

// One set item of an IdxValVectorData<T> holding pairs, in their order;
// nothing (and the address released) when there are none.
template<typename T>
void appendIdxValIfAny(const QVector<IdxVal<T>> &pairs, QVector<Zenkot::SynItem *> &bundle,
                       Zenkot::Address *address)
{
    if (pairs.isEmpty()) {
        WriteBack::releaseAddress(address);
        return;
    }
    bundle.append(WriteBack::makeSetItem(address, Zenkot::makeIdxValVectorData<T>(pairs, pairs.size())));
}

namespace DaliEditors {

// What an editor of several entries (scenes, groups) holds at index:
// {"cur": the device's, "val": the edit}; empty without such an editor.
QVariantMap entryInfo(QObject *editor, int index);
// The entries 0..count-1 whose edit differs from the device's, as pairs
// of the edited value (a scene's low byte, a group's flag).
QVector<IdxVal<quint8>> changedLevels(QObject *editor, int count);
QVector<IdxVal<bool>> changedFlags(QObject *editor, int count);

} // namespace DaliEditors

// The class ids of units, in order.
QVector<int> unitClassIds(std::initializer_list<const Zenkot::JIItemReader *> units);

// The base of the DALI device pages: the bus-address row, the device's
// discovery mode (the page's "discovery", "discoveryIsValid" and
// "askDiscovery"), the assistants that show what the device says about
// itself, and what the pages share to bind and save their editors.
class DaliPvdCtrl : public ProviderCtrl
{
    Q_OBJECT

public:
    explicit DaliPvdCtrl(QQuickItem *parent = nullptr);
    ~DaliPvdCtrl() override;

    // The project record's type; Unknown without a provider.
    Bam::ProviderType::Enum providerType() const;
    bool isType(std::initializer_list<Bam::ProviderType::Enum> types) const;

    // Null until the page completes over a device of its kind; the Vantoro
    // one only on pages whose kinds include Vantoro devices.
    VantoroAssistante *vantoroAssistante() const { return m_vantoroAssistante; }
    DaliRawAssistante *rawAssistante() const { return m_rawAssistante; }

public slots:
    // Sends the switch even when the mode already is on.
    void setDiscovery(bool on);

protected:
    void updateInfo() override;
    // Every bound editor back to its channel's value.
    void doCancel() override;

    // The end of a completion once the editors are bound: the rows, the
    // assistants (withVantoro adds Vantoro's), the editors at their
    // channels' values and, when the page asks for it, the first load.
    void finishCompletion(bool withVantoro);
    // Asks the assistants that apply to the device.
    void loadAssistantes(bool initial);

    // The unit whose changes the page's discovery properties follow.
    void watchDiscovery(Zenkot::FRLFUnit<bool, 1> *unit);
    // Discovery as the unit holds it, then every bound editor back to its
    // channel's value.
    void refreshEditors();

    // Binds names[i] to units[i] into views[i]; a null unit leaves its view
    // unbound.
    void bindViews(Engine::StoredChannelView **views, std::initializer_list<const char *> names,
                   std::initializer_list<IStoredChannel *> units);

    // The write-back helpers over the unit's current value; a page without
    // the editor (null view) or a missing unit adds nothing.
    template<typename T, typename Unit>
    void appendValue(QVector<Zenkot::SynItem *> &bundle, Engine::StoredChannelView *view, Unit *unit) const
    {
        if (view && unit)
            appendIfChanged<T>(unit->stored().value, view, "value", bundle, unitAddress(unit->classId()));
    }
    template<typename E, typename Unit>
    void appendEnum(QVector<Zenkot::SynItem *> &bundle, Engine::StoredChannelView *view, Unit *unit,
                    const QString &keyPrefix = QString()) const
    {
        if (view && unit)
            appendEnumIfChanged<E>(unit->stored().value, view, "value", bundle, unitAddress(unit->classId()),
                                   keyPrefix);
    }
    // One get item per class id, in order, in one bundle; none for none.
    void requestUnits(const QVector<int> &classIds);
    // Hands the bundle to the provider when it holds an item.
    void sendIfAny(QVector<Zenkot::SynItem *> &bundle);
    Zenkot::Address *unitAddress(int classId) const;

private slots:
    void updateDiscovery(bool settled);

private:
    Zenkot::FRLFUnit<bool, 1> *m_discovery = nullptr;
    VantoroAssistante *m_vantoroAssistante = nullptr;
    DaliRawAssistante *m_rawAssistante = nullptr;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
