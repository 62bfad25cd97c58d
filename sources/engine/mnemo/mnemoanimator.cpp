/*
 * Drives two timed changes of a Mnemo scene: moves between arrangements and fades of its controls'
 * highlight factor. An animated move stores its ends in m_from and m_to and passes through
 * startMove; each tick blends them in updateCurrentTime and hands the result to the scene, and
 * end, run by Qt's finished signal, enters a pending location and announces the change. The ends
 * must be set before the animation starts, because its ticks read them. The shading fade is
 * independent of the moves and writes to the controls directly.
 */
#include "engine/mnemo/mnemoanimator.h"

#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include <limits>

namespace Quor::Ferlo::Engine {

namespace {

bool operReportMode()
{
    const System::SessionSettings *settings = System::SessionSettings::instance();
    return settings && settings->operReportMode();
}

void registerArrangementType()
{
    // Registered under the fully qualified name that setArrangement's slot signature uses, so that
    // Qt finds the type for queued or by-name calls.
    static const int id = qRegisterMetaType<Logic::Entities::Arrangement>("Quor::Ferlo::Logic::Entities::Arrangement");
    Q_UNUSED(id)
}

} // namespace

bool arrangementDiffers(const Logic::Entities::Arrangement &a, const Logic::Entities::Arrangement &b)
{
    const QVector3D va[2] = {a.viewBox.position, a.viewBox.center};
    const QVector3D vb[2] = {b.viewBox.position, b.viewBox.center};
    for (int v = 0; v < 2; ++v) {
        for (int k = 0; k < 3; ++k) {
            // The tolerance is relative, about one part in 100000: 1000 and 1000.005 count as
            // equal, 1000 and 1000.02 do not, and 0 equals only 0. Model placements are not
            // compared.
            if (!qFuzzyCompare(va[v][k], vb[v][k]))
                return true;
        }
    }
    return false;
}

MnemoAnimator::MnemoAnimator(Mnemo *mnemo)
    : QAbstractAnimation(mnemo)
{
    registerArrangementType();
    // finished comes when a run reaches its end, not on an early stop(), so a move stopped midway
    // does not get to end this way.
    connect(this, &QAbstractAnimation::finished, this, &MnemoAnimator::end);
    connect(this, &QAbstractAnimation::stateChanged, this, &MnemoAnimator::runningChanged);
    if (const System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::mnemoAnimatedChanged, this, &MnemoAnimator::calcDuration);
    if (const System::SessionSettings *settings = System::SessionSettings::instance())
        connect(settings, &System::SessionSettings::operReportModeChanged, this, &MnemoAnimator::calcDuration);
    calcDuration();
}

MnemoAnimator::~MnemoAnimator() = default;

Mnemo *MnemoAnimator::scene() const
{
    // Null also while the scene is being destroyed: by the time QObject deletes its children, the
    // parent is no longer a Mnemo.
    return qobject_cast<Mnemo *>(parent());
}

void MnemoAnimator::setCurveType(QEasingCurve::Type type)
{
    if (type == m_curveType)
        return;
    m_curveType = type;
    emit curveTypeChanged();
}

void MnemoAnimator::setInstant(bool instant)
{
    m_instant = instant;
    calcDuration();
}

void MnemoAnimator::calcDuration()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    const bool animated = !options || options->mnemoAnimated();
    // A shortened move still runs as an animation, so end follows it just as it follows a full
    // one.
    m_duration = animated && !m_instant && !operReportMode() ? moveMs : 1;
}

void MnemoAnimator::begin()
{
    if (Mnemo *mnemo = scene())
        mnemo->setProperty("ctrlsOpacity", 0.0f);
}

void MnemoAnimator::end()
{
    Mnemo *mnemo = scene();
    if (mnemo) {
        mnemo->setProperty("ctrlsOpacity", 1.0f);
        // An id the scene's project no longer has changes nothing.
        if (m_toLocationId >= 0)
            mnemo->setCurrentLocation(m_toLocationId);
        mnemo->calcLVis();
        if (m_notifyArrangement)
            emit mnemo->arrChanged();
    }
    // Cleared before stopped is emitted: a receiver may start the next move, whose own request
    // must survive.
    m_toLocationId = -1;
    m_notifyArrangement = false;
    emit stopped();
}

const Logic::Entities::ILocation *MnemoAnimator::currentLocation() const
{
    const RootUIControl *root = RootUIControl::instance();
    const Logic::Entities::Project *project = root ? root->project() : nullptr;
    return project ? project->location(root->currentLocId()) : nullptr;
}

void MnemoAnimator::startMove()
{
    // start() leaves the clock of a running animation alone, so the new target is reached in the
    // time that is left.
    begin();
    // A running move keeps going from where it is, towards the new target.
    start();
}

void MnemoAnimator::setArrangement(Logic::Entities::Arrangement arr, bool animated)
{
    Mnemo *mnemo = scene();
    if (!mnemo || !arrangementDiffers(arr, mnemo->currentArrangement()))
        return;
    if (!animated || operReportMode()) {
        mnemo->applyArrangement(arr);
        return;
    }
    // m_toLocationId is left alone: a location change still under way is entered when this move
    // ends.
    m_from = mnemo->currentArrangement();
    m_to = std::move(arr);
    m_notifyArrangement = false;
    startMove();
}

void MnemoAnimator::resetArrangement(bool animated)
{
    const Logic::Entities::ILocation *location = currentLocation();
    if (!location)
        return;
    // currentLocation found a location, which takes a root UI control, so the instance is not null
    // here.
    const int index = RootUIControl::instance()->currentArr();
    const auto &arrangements = location->arrangements();
    if (index < 0 || index >= int(arrangements.size()))
        return;
    setArrangement(arrangements[size_t(index)], animated);
}

void MnemoAnimator::nextArrangement()
{
    Mnemo *mnemo = scene();
    const Logic::Entities::ILocation *location = currentLocation();
    if (!mnemo || !location)
        return;
    const int index = RootUIControl::instance()->currentArr();
    const auto &arrangements = location->arrangements();
    if (index < 0 || index >= int(arrangements.size()))
        return;
    // No test for a difference: even a move to the view already shown runs, so that arrChanged
    // follows at its end.
    m_from = mnemo->currentArrangement();
    m_to = arrangements[size_t(index)];
    m_notifyArrangement = true;
    startMove();
}

void MnemoAnimator::changeLocation(uint locId)
{
    Mnemo *mnemo = scene();
    const Logic::Entities::Project *project = mnemo ? mnemo->project() : nullptr;
    // Larger ids would turn negative in the cast to int, 4294967295 into -1.
    if (!project || locId > uint(std::numeric_limits<int>::max()))
        return;
    const Logic::Entities::ILocation *target = project->location(int(locId));
    if (!target)
        return;
    const bool fromLocation = project->location(mnemo->currentLocationId()) != nullptr;
    m_toLocationId = target->id();
    // Without arrangements the camera stays where it is.
    m_to = target->arrangements().empty() ? mnemo->currentArrangement() : target->arrangements().front();
    // Without a current location there is no view to come from: both ends are the target, so the
    // camera stands there from the first tick.
    m_from = fromLocation ? mnemo->currentArrangement() : m_to;
    m_notifyArrangement = false;
    startMove();
}

void MnemoAnimator::updateCurrentTime(int currentTime)
{
    Mnemo *mnemo = scene();
    if (!mnemo)
        return;
    // InOutCubic at 125 of 500 ms gives 4 * 0.25^3 = 0.0625, so an x going from 10 to 30 stands at
    // 11.25. Curves that overshoot give p outside 0 to 1, and the blend then runs past its ends.
    const float p = float(QEasingCurve(m_curveType).valueForProgress(m_duration > 0 ? qreal(currentTime) / m_duration : 1.0));
    Logic::Entities::Arrangement r = mnemo->currentArrangement();
    // Only the models of the two ends are placed: one neither places stays
    // hidden, whatever placement an earlier move left it in.
    r.models.clear();
    for (const auto &[id, from] : m_from.models) {
        // A model the target lacks moves home and fades out.
        const Logic::Entities::ModelPlacement &to = m_to.models[id];
        Logic::Entities::ModelPlacement &step = r.models[id];
        step.x = (1 - p) * from.x + p * to.x;
        step.y = (1 - p) * from.y + p * to.y;
        step.z = (1 - p) * from.z + p * to.z;
        step.visibility = from.visibility + (to.visibility - from.visibility) * p;
    }
    // A model only the target places appears where it stands and fades in;
    // otherwise it would stay hidden until the next move.
    for (const auto &[id, to] : m_to.models) {
        // Also skips the default placements that the subscript in the loop above added to m_to.
        if (m_from.models.count(id))
            continue;
        Logic::Entities::ModelPlacement &step = r.models[id];
        step.x = to.x;
        step.y = to.y;
        step.z = to.z;
        step.visibility = to.visibility * p;
    }
    r.viewBox = Logic::Entities::lerpViewBox(m_from, m_to, p);
    mnemo->applyArrangement(r);
}

ShadingAnimator::ShadingAnimator(Mnemo *mnemo)
    : QAbstractAnimation(mnemo)
    , m_mnemo(mnemo)
{
}

int ShadingAnimator::duration() const
{
    return operReportMode() ? 5 : 500;
}

void ShadingAnimator::animate(bool highlight, const QSet<qint32> &ids)
{
    m_highlight = highlight;
    m_ids = ids;
    start();
}

void ShadingAnimator::updateCurrentTime(int currentTime)
{
    const float d = float(currentTime) / float(duration());
    for (const auto &model : m_mnemo->models()) {
        for (MnemoControl *control : model->controls()) {
            // At 125 of 500 ms d is 0.25: a control outside the set has 0.75 while highlighting
            // and 0.25 while the highlight is cleared.
            const float factor = m_ids.contains(control->devId()) ? 1.0f : (m_highlight ? 1.0f - d : d);
            control->setHighlightFactor(factor);
        }
    }
}

} // namespace Quor::Ferlo::Engine
