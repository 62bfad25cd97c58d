/*
 * Runs the page of a combined DALI sensor, either the light or the presence kind, and offers a
 * test command for the latter. componentComplete has to come first: it finds the interfaces, binds
 * the editors and picks the class id of the test target. load then asks for the units of the kind,
 * and set compares the editors with the stored values and sends the differences together.
 * testBrightnessCP sends its request at once, apart from set.
 */
#include "engine/controls/hardware/dalicombisensctrl.h"

#include "logic/entities/hardwareobjects.h"
#include "logic/entities/requestbuilders.h"
#include "zenkot/classid.h"
#include "zenkot/units/jifrldali.h"

namespace Quor::Ferlo::Logic::HardwareControls {

using DaliCombiType = Bam::ProviderType;

// The names are looked up by view enumerator, so both lists must keep the same order.
const std::array<const char *, DaliCombiSensCtrl::ViewCount> &DaliCombiSensCtrl::names()
{
    static const std::array<const char *, ViewCount> list = {
        "tarGroups", "mode", "tuningSpeed", "tarLuminosity", "delay", "sensitivity", "tarBrightness", "curLuminosity"};
    return list;
}

// Each kind exists as a Vantoro and as an Ostrel provider type, and both are handled alike from
// here on.
bool DaliCombiSensCtrl::isCLCtrl() const
{
    return isType({DaliCombiType::VantoroCombiLight, DaliCombiType::OstrelDaliCombiLight});
}

bool DaliCombiSensCtrl::isCPCtrl() const
{
    return isType({DaliCombiType::VantoroCombiPresence, DaliCombiType::OstrelDaliCombiPresence});
}

void DaliCombiSensCtrl::componentComplete()
{
    DaliPvdCtrl::componentComplete();
    auto *shell = m_provider.data();
    // The first interface is common to both kinds and is required; the other two belong to one
    // kind each and may be null.
    m_combiSens = dynamic_cast<Zenkot::JIFRLDaliCombiSens *>(shell);
    m_combiLight = dynamic_cast<Zenkot::JIFRLDaliCombiLight *>(shell);
    m_combiPresence = dynamic_cast<Zenkot::JIFRLDaliCombiPresence *>(shell);
    if (!m_combiSens) {
        // Not a combi sensor: the entity's own rows only.
        ProviderCtrl::updateInfo();
        return;
    }
    watchDiscovery(m_combiSens->discovery());
    const auto &name = names();
    m_views[TarGroups] = bindChannel(name[TarGroups], m_combiSens->targetGroup());
    if (isCLCtrl()) {
        if (!m_combiLight)
            return;
        Zenkot::JIFRLDaliCombiLight *cl = m_combiLight;
        // Binds three neighbouring slots in one call. The current luminosity stands at index 7 of
        // the name list, behind the presence names, so it is bound separately.
        bindViews(&m_views[Mode], {name[Mode], name[TuningSpeed], name[TarLuminosity]},
                  {cl->mode(), cl->tuningSpeed(), cl->targetLuminosity()});
        m_views[CurLuminosity] = bindChannel(name[CurLuminosity], cl->currentLuminosity());
    } else if (isCPCtrl()) {
        if (!m_combiPresence)
            return;
        Zenkot::JIFRLDaliCombiPresence *cp = m_combiPresence;
        bindViews(&m_views[Delay], {name[Delay], name[Sensitivity], name[TarBrightness]},
                  {cp->delay(), cp->sensitivity(), cp->targetLevelRaw()});
    }
    // The test target has a different class id for each of the two presence types. For a light
    // sensor neither branch applies and the id is left as it was.
    if (providerType() == DaliCombiType::VantoroCombiPresence)
        m_testTargetClassId = Zenkot::ClassId::VantoroCombiPresence_TestTarget;
    else if (providerType() == DaliCombiType::OstrelDaliCombiPresence)
        m_testTargetClassId = Zenkot::ClassId::OstrelDaliCombiPresence_TestTarget;
    finishCompletion(true);
}

void DaliCombiSensCtrl::load(bool initial)
{
    if (!m_combiSens)
        return;
    // Discovery and target group are asked for with either kind.
    QVector<int> classIds{m_combiSens->discovery()->classId(), m_combiSens->targetGroup()->classId()};
    if (isCLCtrl() && m_combiLight) {
        Zenkot::JIFRLDaliCombiLight *cl = m_combiLight;
        classIds << cl->mode()->classId() << cl->tuningSpeed()->classId() << cl->targetLuminosity()->classId()
                 << cl->currentLuminosity()->classId();
    } else if (isCPCtrl() && m_combiPresence) {
        Zenkot::JIFRLDaliCombiPresence *cp = m_combiPresence;
        // The target level also in its second form, which no editor shows.
        classIds << cp->delay()->classId() << cp->sensitivity()->classId() << cp->targetLevelRaw()->classId()
                 << cp->targetLevel()->classId();
    } else {
        // Leaves before the assistants are loaded too, so a kind without its interface asks for
        // nothing.
        return;
    }
    requestUnits(classIds);
    loadAssistantes(initial);
}

void DaliCombiSensCtrl::set()
{
    if (!m_combiSens)
        return;
    QVector<Zenkot::SynItem *> bundle;
    if (m_views[TarGroups]) {
        // The predicate tells the helper which value stands for no group, so that it can be told
        // apart from a real group number.
        appendNValIfChanged(m_combiSens->targetGroup()->stored().value, m_views[TarGroups], "value", bundle,
                            unitAddress(m_combiSens->targetGroup()->classId()),
                            [](quint8 group) { return group == noGroup; });
    }
    if (isCLCtrl() && m_combiLight) {
        Zenkot::JIFRLDaliCombiLight *cl = m_combiLight;
        appendEnum<Zenkot::CLMode::Enum>(bundle, m_views[Mode], cl->mode());
        appendEnum<Zenkot::CLTuningSpeed::Enum>(bundle, m_views[TuningSpeed], cl->tuningSpeed(),
                                                QStringLiteral("ts"));
        // Sixteen bits wide, unlike the presence values below: a target of 500 would not fit into
        // a quint8, which ends at 255.
        appendValue<quint16>(bundle, m_views[TarLuminosity], cl->targetLuminosity());
    } else if (isCPCtrl() && m_combiPresence) {
        Zenkot::JIFRLDaliCombiPresence *cp = m_combiPresence;
        appendValue<quint8>(bundle, m_views[Sensitivity], cp->sensitivity());
        appendEnum<Zenkot::CPDelay::Enum>(bundle, m_views[Delay], cp->delay(), QStringLiteral("d"));
        // The target level is written in its raw form only; the second form that load requests has
        // no editor to take a value from.
        appendValue<quint8>(bundle, m_views[TarBrightness], cp->targetLevelRaw());
    }
    sendIfAny(bundle);
}

void DaliCombiSensCtrl::testBrightnessCP()
{
    // A class id of 0 means there is no test target, which makes a separate check of the kind
    // unnecessary.
    if (!m_provider || m_testTargetClassId == 0)
        return;
    QVector<Zenkot::SynItem *> bundle;
    // The bundle holds just the run request, so edits that set has not sent yet are not part of
    // the test.
    Entities::makeRunRequest(bundle, unitAddress(m_testTargetClassId));
    m_provider->send(bundle);
}

} // namespace Quor::Ferlo::Logic::HardwareControls
