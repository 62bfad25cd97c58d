#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/climate/registrations.h"
#include "logic/entities/enginerycouple.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/lbkdatasetfunit.h"
#include "zenkot/units/lbkinstances.h"

#include <QUuid>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

class LoopbackResource;

// The base of the gateway-side air and water kinds, which speak items only:
// their units answer whatever the demo packet setting says and are
// registered under their class ids while the couple has users. They keep
// no on flag (isOn stays false) and post no variables.
class ItemEquipmentCouple : public EngineryCplTemplate<Bam::Attributes, void>
{
public:
    using Base = EngineryCplTemplate<Bam::Attributes, void>;

    ItemEquipmentCouple(const Bam::Enginery *record, const EngineryShell::Providers &providers,
                        Synchronizer::IKiroManager *manager);
    ~ItemEquipmentCouple() override;

    int subscribe() override;
    int unsubscribe() override;

    // Subgineries switch their members; these kinds take no part.
    void switchState(bool, bool, const QUuid &) override {}
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    const Registrations &registrations() const { return m_registered; }

protected:
    // A unit of classId (none for 0) answering through the session: reply
    // mode 0 (acknowledgement 300 ms, state 1200 ms ahead) unless changed.
    // A read-only unit refuses set and reset.
    void addUnit(Zenkot::LbkFUnitBase &unit, int classId, bool readOnly = false);
    // A command unit: acknowledged 10 ms ahead, then handler with the
    // request id (every handled action).
    template<typename F>
    void addCommandUnit(Zenkot::LbkFUnitBase &unit, int classId, F handler)
    {
        addUnit(unit, classId);
        unit.setReplyMode(1);
        unit.setReplyDelay(10);
        unit.setFeedbackHandler([handler](Zenkot::Action::Enum, const QUuid &request) { handler(request); });
    }
    // The chart unit of classId, whose requests the resource answers.
    void addChart(Zenkot::LbkDataSetFUnit &chart, int classId, LoopbackResource *resource);

    // The present state for a new client: a state item of classId (new
    // request id, now, no owner path).
    Zenkot::SynItem *stateItem(int classId, Zenkot::SynDataBase *payload) const;
    // A handled command, announced with the request id's text.
    void announce(const QUuid &request) { emit stateChanged(this, request.toByteArray()); }

    void acquireFirst();

private:
    struct Reader
    {
        int classId;
        Zenkot::JIItemReader *reader;
    };
    QVector<Reader> m_readers;
    Registrations m_registered;
};

} // namespace Quor::Ferlo::Logic::Entities
