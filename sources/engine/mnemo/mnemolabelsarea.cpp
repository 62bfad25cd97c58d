/*
 * Makes the label controls of a scene's equipment and keeps their balloons at the right spots on
 * the screen. A change of models rebuilds the list of label controls; a change of location marks
 * which of them are presented and lets each make or drop its item. Highlight, subginery and option
 * signals are connected once for the whole area and passed on to the labels they concern.
 * updatePositions projects the anchors through the scene's camera and sets each balloon's place,
 * stacking and visibility.
 */
#include "engine/mnemo/mnemolabelsarea.h"

#include "engine/mnemo/labelcomponents.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "system/coreoptions.h"

#include <QQmlEngine>

#include <algorithm>

namespace Quor::Ferlo::Engine {

MnemoLabelsArea::MnemoLabelsArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    // A balloon that joins the area gets its scale and place at once.
    connect(this, &QQuickItem::childrenChanged, this, &MnemoLabelsArea::updatePositions);
    if (System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::baloonScaleChanged, this, &MnemoLabelsArea::updatePositions);
}

MnemoLabelsArea::~MnemoLabelsArea()
{
    // The children signal would call back into a half-destroyed area.
    disconnect(this, &QQuickItem::childrenChanged, this, &MnemoLabelsArea::updatePositions);
    for (const QMetaObject::Connection &connection : m_sources)
        disconnect(connection);
    // The balloons go before the components they were made from are cleared.
    deleteLabelControls();
    if (m_engine)
        LabelComponents::clear(m_engine);
}

Mnemo *MnemoLabelsArea::scene() const
{
    return qobject_cast<Mnemo *>(parent());
}

void MnemoLabelsArea::componentComplete()
{
    QQuickItem::componentComplete();
    // Too early in the constructor: QML attaches the item's context only after construction. An
    // item made in C++ may have no engine of its own, hence the fallback to the view.
    m_engine = qmlEngine(this);
    if (!m_engine && QuorView::instance())
        m_engine = QuorView::instance();
    LabelComponents::load(m_engine);
    // The scene must be the QObject parent by now; these connections are not tried again later.
    if (Mnemo *mnemo = scene()) {
        connect(mnemo, &Mnemo::modelsChanged, this, &MnemoLabelsArea::modelsChanged);
        connect(mnemo, &Mnemo::arrChanged, this, &MnemoLabelsArea::updatePositions);
        connect(mnemo, &Mnemo::lvisChanged, this, &MnemoLabelsArea::updatePositions);
        connect(mnemo, &Mnemo::curLocChanged, this, &MnemoLabelsArea::updatePresented);
    }
}

void MnemoLabelsArea::deleteLabelControls()
{
    // Taken out first: a release may run code that looks at the list.
    std::vector<MnemoLabelControl *> controls;
    controls.swap(m_labelControls);
    // All releases come before the first delete: each runs the virtual rebind, which the base
    // destructor could no longer reach, while the other listed label controls still exist.
    for (MnemoLabelControl *control : controls)
        control->releaseItem();
    for (MnemoLabelControl *control : controls)
        delete control;
}

void MnemoLabelsArea::modelsChanged()
{
    deleteLabelControls();
    const Mnemo *mnemo = scene();
    if (!mnemo)
        return;
    // One copy serves the whole pass; the default argument of createMnemoLabelControl would lock
    // and copy the table for every control.
    const MnemoLabelControlCreators creators = m_creators ? *m_creators : MnemoLabelControlCreators::global();
    for (const auto &model : mnemo->models()) {
        for (MnemoControl *control : model->controls()) {
            // A new label is not presented yet, so it gets no item until setPresented marks it and
            // updateLabel runs.
            if (MnemoLabelControl *label = createMnemoLabelControl(this, control, creators))
                m_labelControls.push_back(label);
        }
    }
    followSources();
}

void MnemoLabelsArea::followSources()
{
    Mnemo *mnemo = scene();
    const RootUIControl *root = RootUIControl::instance();
    System::CoreOptions *options = System::CoreOptions::instance();
    // Null pointers are kept in the list, so a scene, options object or state that appears later
    // makes it differ from m_followed and brings a reconnect.
    std::vector<const QObject *> followed{mnemo, options};
    if (root) {
        for (const SubgineryState *state : root->subgStates())
            followed.push_back(state);
    }
    // A source deleted since drops its connections; one made anew at the
    // same address must not pass for the old one.
    const bool connected = std::all_of(m_sources.cbegin(), m_sources.cend(),
                                       [](const QMetaObject::Connection &c) { return bool(c); });
    if (!m_sources.empty() && connected && followed == m_followed)
        return;
    for (const QMetaObject::Connection &connection : m_sources)
        disconnect(connection);
    m_sources.clear();
    m_followed = followed;
    if (mnemo)
        m_sources.push_back(connect(mnemo, &Mnemo::highlightControlsChanged, this, [this] { updateLabels(-1); }));
    if (root) {
        for (int kind = 0; kind < root->subgStates().size(); ++kind) {
            SubgineryState *state = root->subgStates().at(kind);
            if (!state)
                continue;
            m_sources.push_back(connect(state, &SubgineryState::stateChanged, this, [this, kind] { updateLabels(kind); }));
            m_sources.push_back(connect(state, &SubgineryState::layerChanged, this, [this, kind] { updateLabels(kind); }));
        }
    }
    if (options) {
        m_sources.push_back(
            connect(options, &System::CoreOptions::labelsOnAllLevelsChanged, this, [this] { updateLabels(-1); }));
        m_sources.push_back(connect(options, &System::CoreOptions::languageChanged, this, &MnemoLabelsArea::updateContents));
    }
}

void MnemoLabelsArea::updateLabels(int subginery)
{
    // Every label control with the area as its parent, not only the listed
    // ones; by index over the live list, as an update may change it.
    for (int i = 0; i < children().size(); ++i) {
        // MnemoLabelControl has no Q_OBJECT, so qobject_cast cannot be used for it.
        auto *label = dynamic_cast<MnemoLabelControl *>(children().at(i));
        // A negative number means every label; 3 reaches only the labels of subginery 3.
        if (label && (subginery < 0 || label->subginery() == unsigned(subginery)))
            label->updateLabel();
    }
}

void MnemoLabelsArea::updateContents()
{
    for (int i = 0; i < children().size(); ++i) {
        auto *label = dynamic_cast<MnemoLabelControl *>(children().at(i));
        if (label && label->item())
            label->updateContent();
    }
}

void MnemoLabelsArea::updatePositions()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    // The option is a percentage: 150 scales by 1.5, and without options the scale is 1.
    const qreal scale = (options ? options->baloonScale() : 100.0f) / 100.0;
    for (QQuickItem *child : childItems()) {
        if (qobject_cast<MnemoLabel *>(child))
            child->setScale(scale);
    }
    Mnemo *mnemo = scene();
    if (!mnemo || parentItem() != mnemo)
        return;
    const QMatrix4x4 camera = mnemo->projectionMatrix() * mnemo->viewMatrix();
    const qreal w = width();
    const qreal h = height();
    for (MnemoLabelControl *label : m_labelControls) {
        MnemoLabel *item = label->item();
        const MnemoControl *control = label->control();
        if (!item)
            continue;
        const MnemoModel *model = control ? qobject_cast<MnemoModel *>(control->parent()) : nullptr;
        // Anything short of full visibility, say 0.9, hides the balloon.
        if (!model || model->visibility() != 1.0f) {
            item->setVisible(false);
            continue;
        }
        QMatrix4x4 placed = camera;
        // The anchor is in the model's coordinates, and the model adds only an offset, no turn or
        // scale.
        placed.translate(model->position());
        const QVector4D clip = placed * QVector4D(control->anchor().position, 1.0f);
        // An anchor at or behind the eye (w <= 0) would land mirrored on screen.
        if (clip.w() <= 0.0f) {
            item->setVisible(false);
            continue;
        }
        const QVector3D p = clip.w() == 1.0f ? clip.toVector3D() : clip.toVector3D() / clip.w();
        const qreal x = (qreal(p.x()) + 1.0) * w * 0.5;
        // Item y grows downward and projected y upward, hence the flip: in an area of 800 by 600,
        // p = (0.5, 0.5) gives x = 600 and y = 600 - 450 = 150.
        const qreal y = h - (qreal(p.y()) + 1.0) * h * 0.5;
        const bool inside = x > 0 && y > 0 && x < w && y < h;
        item->setPosition(QPointF(x, y));
        // Nearer labels stack above farther ones.
        item->setZ(1.0 - qreal(p.z()));
        item->setVisible(inside && control->anchor().unobstructed);
    }
}

void MnemoLabelsArea::updatePresented()
{
    for (MnemoLabelControl *label : m_labelControls) {
        const MnemoControl *control = label->control();
        // setPresented only stores the flag, so updateLabel has to follow to act on it. A label
        // whose control is gone counts as not placed.
        label->setPresented(control && control->isPlaced());
        label->updateLabel();
    }
}

} // namespace Quor::Ferlo::Engine
