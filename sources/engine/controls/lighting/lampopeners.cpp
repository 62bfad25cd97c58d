/*
 * Puts QML items and bars in front of the user for lamp and sensor controls and undoes the scene
 * changes that go with them. The slider methods share one tracked item: open() replaces whatever
 * was there, moveTo() feeds it the finger, and changed() and value() have to be read before
 * release(), which forgets it. openFocusedBar() instead saves the scene's state, changes it and
 * leaves the restore to a handler on the bar's closed signal.
 */
#include "engine/controls/lighting/lampopeners.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/swipehelper.h"

namespace Quor::Ferlo::Engine::Controls {

void fadeSwipeHints()
{
    if (SwipeHelper *helper = SwipeHelper::instance())
        helper->startTracking(true);
}

void openInspector(int devId)
{
    if (QuorView *view = QuorView::instance())
        view->openInspectorBar(devId);
}

void LevelSlider::open(const MnemoControl &control, const QVariant &dimmer, const QPoint &pos)
{
    // Just one item is tracked, so an earlier slider is handed back before its pointer is
    // overwritten. As this precedes the other checks, a failed open leaves no slider open.
    release();
    RootUIControl *root = RootUIControl::instance();
    if (!root)
        return;
    QQuickItem *item = root->createItem(QLatin1String(qmlName), {{QStringLiteral("dimmer"), dimmer},
                                                                  {QStringLiteral("cursor"), pos}});
    if (!item)
        return;
    // Over the scene, so that the scene's input keeps the finger.
    if (Mnemo *scene = control.scene())
        item->setParentItem(scene);
    item->setVisible(true);
    m_item = item;
}

void LevelSlider::moveTo(const MnemoControl &control, const QPoint &pos)
{
    if (!m_item)
        return;
    const Mnemo *scene = control.scene();
    // The item wants the finger in its own coordinates: for an unscaled slider at (100, 50), pos
    // (130, 70) becomes (30, 20).
    const QPointF local = scene ? m_item->mapFromItem(scene, QPointF(pos)) : m_item->mapFromScene(QPointF(pos));
    m_item->setProperty("cursor", local.toPoint());
}

bool LevelSlider::changed() const
{
    return m_item && m_item->property("changed").toBool();
}

uint LevelSlider::value() const
{
    if (!m_item)
        return 0;
    bool ok = false;
    const double value = m_item->property("curVal").toDouble(&ok);
    // A missing or non-numeric curVal, zero and negatives all give 0, so the conversion to uint
    // never sees a negative; 41.6 gives 42.
    return ok && value > 0 ? uint(qRound(value)) : 0;
}

void LevelSlider::release()
{
    if (!m_item)
        return;
    // Cleared before the handover, so that isOpen() is already false and a nested release()
    // returns at once.
    QQuickItem *item = m_item;
    m_item = nullptr;
    releaseSceneItem(item);
}

bool openFocusedBar(MnemoControl &control, const QString &name, const QVariantMap &options)
{
    Mnemo *scene = control.scene();
    if (!scene)
        return false;
    // The bar first: one that cannot be made leaves the highlight and the
    // camera as they were.
    ModalBar *bar = makeModalBar(name, options, QStringLiteral("Lamp %1").arg(control.devId()));
    if (!bar)
        return false;
    // Copied before the next line replaces the set with this one lamp.
    const QSet<qint32> savedHighlight = scene->highlightControls();
    scene->setHighlightControls({control.devId()});
    const MnemoModel *model = control.model();
    scene->boundToControl(model ? model->id() : -1, control.devId(), 'S');
    // Taken while the framing move starts: still the placement before it
    // unless the animator jumps.
    const Logic::Entities::Arrangement savedArrangement = scene->currentArrangement();
    control.setPressed(false);
    // The scene may be gone by the time the bar closes; the guard then turns the restore into
    // nothing.
    const QPointer<Mnemo> guard(scene);
    QObject::connect(bar, &ModalBar::closed, &control, [guard, savedHighlight, savedArrangement] {
        if (!guard)
            return;
        guard->setHighlightControls(savedHighlight);
        // A framing move still under way (a bar closed at once) ends here;
        // otherwise it would carry on past the restore.
        MnemoAnimator *animator = guard->animator();
        if (animator->state() == QAbstractAnimation::Running)
            animator->stop();
        animator->setArrangement(savedArrangement, true);
    });
    bar->open();
    return true;
}

bool openPlainBar(const QString &name, const QVariantMap &options)
{
    ModalBar *bar = makeModalBar(name, options);
    if (!bar)
        return false;
    bar->open();
    return true;
}

} // namespace Quor::Ferlo::Engine::Controls
