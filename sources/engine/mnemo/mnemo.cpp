#include "engine/mnemo/mnemo.h"

#include "engine/ferlowindow.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/mnemoprivate.h"
#include "engine/mnemo/sgmnemoframe.h"
#include "engine/mnemo/sgrecords.h"
#include "engine/mnemo/subginerycontrol.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Quor::Ferlo::Engine {

std::atomic<qint64> sceneClockMs{0};

namespace {

// tan(22.5°): half the field of view.
constexpr float halfFieldTangent = 0.41421357f;
// A look that moves by itself (a blink, a fade) moves on this often.
constexpr qint64 animationTickMs = 20;

// A JavaScript array of device ids reaches highlightControls as a list.
void registerIdSetConversion()
{
    static const bool registered = QMetaType::registerConverter<QVariantList, QSet<qint32>>([](const QVariantList &list) {
        QSet<qint32> ids;
        for (const QVariant &value : list)
            ids.insert(value.toInt());
        return ids;
    });
    Q_UNUSED(registered)
}

} // namespace

Mnemo::Mnemo(QQuickItem *parent)
    : QQuickItem(parent)
    , m_animator(new MnemoAnimator(this))
    , m_shadingAnimator(new ShadingAnimator(this))
    , m_d(new MnemoPrivate(this))
{
    qRegisterMetaType<QSet<qint32>>("QSet<qint32>");
    registerIdSetConversion();
    connect(m_animator, &QAbstractAnimation::stateChanged, this, &Mnemo::animatedChanged);
    if (const System::CoreOptions *options = System::CoreOptions::instance()) {
        connect(options, &System::CoreOptions::interfaceV5Changed, this, &Mnemo::repaintAll);
        connect(options, &System::CoreOptions::laEweryWhereChanged, this, &Mnemo::repaintAll);
        connect(options, &System::CoreOptions::devModeChanged, this, &Mnemo::repaintAll);
        connect(options, &System::CoreOptions::useAntialiasingChanged, this, &Mnemo::repaintAll);
        connect(options, &System::CoreOptions::antialiasingSamplesChanged, this, &Mnemo::repaintAll);
    }
    if (const QuorView *view = QuorView::instance())
        connect(view, &QuorView::skinChanged, this, &Mnemo::updateSkin);
    connect(this, &Mnemo::modelsChanged, this, &Mnemo::modelsInstalled);
    setFlag(ItemHasContents);
    updateSkin();
}

// The hardware configurator's selection reaches every control: the chosen
// manager's equipment becomes its target, the rest stand aside. A lock also
// ends it where no selection change says so (the pages forget the manager
// while still logged in, then lock).
void Mnemo::followConfigurator(Logic::BamConfigurator *configurator)
{
    if (configurator == m_configurator)
        return;
    if (m_configurator)
        disconnect(m_configurator, nullptr, this, nullptr);
    m_configurator = configurator;
    if (!configurator)
        return;
    connect(configurator, &Logic::BamConfigurator::engineriesStateChanged, this,
            [this, configurator](int managerId) { updateConfigStates(configurator->logged(), managerId); });
    connect(configurator, &Logic::BamConfigurator::loggedChanged, this, [this, configurator] {
        const bool logged = configurator->logged();
        if (!logged || configurator->managerIdx() >= 0)
            updateConfigStates(logged, configurator->managerIdAt(configurator->managerIdx()));
    });
}

Logic::BamConfigurator *Mnemo::configurator() const
{
    return m_configurator;
}

void Mnemo::updateConfigStates(bool configuring, int managerId)
{
    for (const auto &model : m_d->models) {
        for (MnemoControl *control : model->controls())
            control->updateConfigState(configuring, managerId);
    }
}

Mnemo::~Mnemo()
{
    // The models and layers first: they are QObject children too.
    delete m_d;
    m_d = nullptr;
}

float Mnemo::ctrlsOpacity() const
{
    return m_d->ctrlsOpacity;
}

void Mnemo::setCtrlsOpacity(float opacity)
{
    if (opacity == m_d->ctrlsOpacity)
        return;
    m_d->ctrlsOpacity = opacity;
    emit ctrlsOpacityChanged();
    markDirty();
    update();
    wakePolling();
}

QVector4D Mnemo::innerBounds() const
{
    return m_d->innerBounds;
}

void Mnemo::setInnerBounds(const QVector4D &bounds)
{
    m_d->innerBounds = bounds;
    emit innerBoundsChanged();
    updateProjection();
}

QMatrix4x4 Mnemo::projectionFor(const QSizeF &size, const QVector4D &innerBounds, QRectF *virtualView)
{
    const float w = float(size.width());
    const float h = float(size.height());
    const QVector4D &b = innerBounds;
    const float s = qMin((b.z() - b.x()) / w, (h - 2.0f * qMax(b.y(), b.w())) / h);
    QMatrix4x4 m;
    m.scale(s, s, 1.0f);
    m.translate(b.x() / w, 0.0f, 0.0f);
    QMatrix4x4 projection;
    projection.perspective(45.0f, w / h, 10.0f, 90000.0f);
    if (virtualView)
        *virtualView = QRectF(qreal(b.x()), qreal((h - h * s) / 2), qreal(w * s), qreal(h * s));
    return m * projection;
}

QMatrix4x4 Mnemo::cameraFor(const Logic::Entities::ViewBox &view)
{
    QMatrix4x4 camera;
    camera.lookAt(view.position, view.center, QVector3D(0, 0, 1));
    return camera;
}

void Mnemo::updateProjection()
{
    const float w = float(width());
    const float h = float(height());
    // No size yet: the projection follows when the item gets one.
    if (!(w > 0.0f && h > 0.0f))
        return;
    m_projection = projectionFor(size(), m_d->innerBounds, &m_d->virtualView);
    emit viewPortChanged();
    emit arrChanged();
    markDirty();
    update();
    // Controls outside the old view may show in the new one.
    wakePolling();
}

void Mnemo::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        updateProjection();
}

QRectF Mnemo::virtualView() const
{
    return m_d->virtualView;
}

void Mnemo::setVigettingColor(const QColor &colour)
{
    if (colour == m_vigettingColor)
        return;
    m_vigettingColor = colour;
    emit vigettingColorChanged();
    markDirty();
    update();
}

void Mnemo::setBackgroundColor(const QColor &colour)
{
    if (colour == m_backgroundColor)
        return;
    m_backgroundColor = colour;
    emit backgroundColorChanged();
}

// The resets write through the property system, not the setter: a colour
// animation QML runs on the property (a Behavior) then ends at the skin's
// colour instead of overwriting it with the one it was heading for.
void Mnemo::resetVigettingColor()
{
    const Logic::Skin *skin = currentSkin();
    setProperty("vigettingColor", skin ? skin->application.vignette : QColor());
}

void Mnemo::resetBackgroundColor()
{
    const Logic::Skin *skin = currentSkin();
    setProperty("backgroundColor", skin ? skin->application.background : QColor());
}

bool Mnemo::animated() const
{
    return m_animator->running();
}

void Mnemo::setUseNavigation(bool use)
{
    if (use == m_useNavigation)
        return;
    m_useNavigation = use;
    emit useNavigationChanged();
}

void Mnemo::setVigettingRange(const QVector3D &range)
{
    if (range.x() == m_vigettingRange.x() && range.y() == m_vigettingRange.y() && range.z() == m_vigettingRange.z())
        return;
    m_vigettingRange = range;
    emit vigettingRangeChanged();
    markDirty();
    update();
}

Logic::Entities::Project *Mnemo::project() const
{
    return m_d->project;
}

void Mnemo::setProject(Logic::Entities::Project *project)
{
    QElapsedTimer timer;
    timer.start();
    m_d->setProject(project);
    // The blank node of a scene without a project gives way to the scene's.
    update();
    emit projectChanged();
    updateCanDraw();
    qDebug().noquote() << "mnemo load time " + QString::number(timer.elapsed());
}

void Mnemo::setHighlightControls(const QSet<qint32> &ids)
{
    if (ids == m_highlightControls)
        return;
    m_shadingAnimator->animate(!ids.isEmpty(), ids);
    m_highlightControls = ids;
    emit highlightControlsChanged();
}

const Mnemo::Layers &Mnemo::subgineryControls() const
{
    return m_d->subgineryControls;
}

const Mnemo::Models &Mnemo::models() const
{
    return m_d->models;
}

const Logic::Entities::Arrangement &Mnemo::currentArrangement() const
{
    return m_d->currentArrangement;
}

int Mnemo::currentLocationId() const
{
    return m_d->currentLocationId;
}

void Mnemo::setControlCreators(const MnemoControlCreators &creators)
{
    m_d->creators = creators;
}

bool Mnemo::subgineryLayer(int kind, Layer *layer) const
{
    if (kind < 0 || kind >= int(m_d->subgineryControls.size()) || !m_d->subgineryControls[size_t(kind)])
        return false;
    const SubgineryControl &control = *m_d->subgineryControls[size_t(kind)];
    if (layer) {
        layer->stateValue = control.stateValue();
        layer->opacity = control.opacity();
    }
    return true;
}

void Mnemo::markDirty()
{
    m_d->dirty = true;
}

void Mnemo::repaint()
{
    markDirty();
    update();
}

void Mnemo::repaintAll()
{
    for (const auto &model : m_d->models) {
        for (MnemoControl *control : model->controls())
            control->setChanged();
    }
}

void Mnemo::setWireframe(bool bVal)
{
    m_wireframe = bVal;
    repaint();
}

void Mnemo::updateSkin()
{
    resetVigettingColor();
    resetBackgroundColor();
    m_navigationDirty = true;
    repaintAll();
}

void Mnemo::modelsInstalled()
{
    changeCurrentLocation();
    m_wireframe = false;
    markDirty();
    m_modelsDirty = true;
    m_navigationDirty = true;
    update();
    wakePolling();
}

void Mnemo::applyArrangement(const Logic::Entities::Arrangement &arrangement)
{
    m_d->currentArrangement = arrangement;
    m_view = cameraFor(arrangement.viewBox);
    for (const auto &model : m_d->models) {
        const auto placement = arrangement.models.find(model->id());
        if (placement != arrangement.models.end()) {
            model->setPosition(QVector3D(placement->second.x, placement->second.y, placement->second.z));
            model->setVisibility(placement->second.visibility);
        } else {
            model->setPosition(QVector3D());
            model->setVisibility(0.0f);
        }
    }
    m_placementsDirty = true;
    emit arrChanged();
    markDirty();
    update();
    // Controls of models that were hidden may have changed meanwhile.
    wakePolling();
}

void Mnemo::setCurrentLocation(int id)
{
    // An id the project does not have changes nothing.
    if (!m_d->project || !m_d->project->location(id))
        return;
    m_d->leaveLocation();
    m_d->enterLocation(id);
    updateCanDraw();
    calcLVis();
    emit curLocChanged();
    m_navigationDirty = true;
    markDirty();
    update();
}

void Mnemo::calcLVis()
{
    const Logic::Entities::Arrangement &arrangement = m_d->currentArrangement;
    for (const auto &model : m_d->models) {
        const auto placement = arrangement.models.find(model->id());
        for (MnemoControl *control : model->controls()) {
            const MnemoControl::Anchor &anchor = control->anchor();
            if (!anchor.anchored)
                continue;
            // A model the arrangement does not place is not seen: its labels stay hidden.
            if (placement == arrangement.models.end()) {
                control->setAnchorUnobstructed(false);
                continue;
            }
            const QVector3D offset(placement->second.x, placement->second.y, placement->second.z);
            const QVector3D eye = arrangement.viewBox.position - offset;
            const TriangleTree &tree = model->triangleTree();
            bool seen = !tree.hitsSegment(Segment{eye, anchor.position - eye});
            // A device mounted in a wall (a blind in its window) may have its
            // anchor inside that wall, so the wall stands before the anchor
            // even seen from the room. Such a label shows where the device's
            // body is seen: from the side the device serves, not from the
            // wall's far side nor from behind any other wall. An anchor hidden
            // in the open stays hidden, whatever part of the device shows past
            // the wall. No distance allowance, so it holds whatever unit the
            // model is drawn in.
            QVector3D body;
            if (!seen && control->bodyCentre(tree, &body))
                seen = !tree.hitsSegment(Segment{eye, body - eye});
            control->setAnchorUnobstructed(seen);
        }
    }
    emit lvisChanged();
}

QVector3D Mnemo::labelToScreen(int nModel, int nLabel)
{
    if (!m_d->project)
        return QVector3D();
    const auto model = std::find_if(m_d->models.cbegin(), m_d->models.cend(),
                                    [nModel](const auto &m) { return m->id() == nModel; });
    if (model == m_d->models.cend())
        return QVector3D();
    const MnemoControl *control = (*model)->findControl(nLabel);
    if (!control || !control->anchor().anchored)
        return QVector3D();
    QMatrix4x4 placed;
    placed.translate((*model)->position());
    const QVector4D clip = m_projection * m_view * placed * QVector4D(control->anchor().position, 1.0f);
    // Behind the eye there is no screen position.
    if (!(clip.w() > 0.0f))
        return QVector3D();
    const float x = clip.x() / clip.w();
    const float y = clip.y() / clip.w();
    const float z = clip.z() / clip.w();
    const float w = float(width());
    const float h = float(height());
    return QVector3D(w * (x + 1) / 2, h - h * (y + 1) / 2, z);
}

void Mnemo::boundToControl(int mdlId, int ctrlId, char sig)
{
    const auto model = std::find_if(m_d->models.cbegin(), m_d->models.cend(),
                                    [mdlId](const auto &m) { return m->id() == mdlId; });
    if (model == m_d->models.cend())
        return;
    const MnemoControl *control = (*model)->findControl(ctrlId);
    const MnemoSurface *part = control ? control->part(sig) : nullptr;
    if (!part || part->vertices.isEmpty())
        return;
    QVector3D c;
    for (const Vertex &v : part->vertices)
        c += v.position();
    c /= float(part->vertices.size());
    float farthest = 0.0f;
    for (const Vertex &v : part->vertices)
        farthest = qMax(farthest, (v.position() - c).lengthSquared());
    const float r = std::sqrt(1.0f + farthest);
    const QVector3D target = (*model)->position() + c;
    const float distance = r / halfFieldTangent;
    Logic::Entities::Arrangement framed = m_d->currentArrangement;
    const QVector3D direction = (target - framed.viewBox.position).normalized();
    framed.viewBox.center = target;
    framed.viewBox.position = target - distance * direction;
    m_animator->setArrangement(framed, true);
}

void Mnemo::saveArrangement()
{
    const Logic::Entities::ViewBox &view = m_d->currentArrangement.viewBox;
    const QString text = QStringLiteral("%1/%2/%3/%4/%5/%6")
                             .arg(double(view.position.x()))
                             .arg(double(view.position.y()))
                             .arg(double(view.position.z()))
                             .arg(double(view.center.x()))
                             .arg(double(view.center.y()))
                             .arg(double(view.center.z()));
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
    if (RootUIControl *root = RootUIControl::instance())
        emit root->showMessage(QStringLiteral("Аспект скопирован"), QColor(Qt::white));
}

void Mnemo::changeCurrentLocation()
{
    if (const RootUIControl *root = RootUIControl::instance())
        m_animator->changeLocation(uint(root->currentLocId()));
}

void Mnemo::changeArrangement()
{
    if (!m_animator->running())
        m_animator->nextArrangement();
}

bool Mnemo::resetArrangement()
{
    const RootUIControl *root = RootUIControl::instance();
    const Logic::Entities::Project *project = root ? root->project() : nullptr;
    const Logic::Entities::ILocation *location = project ? project->location(root->currentLocId()) : nullptr;
    if (!location)
        return false;
    const int index = root->currentArr();
    if (index < 0 || index >= int(location->arrangements().size()))
        return false;
    const Logic::Entities::Arrangement &target = location->arrangements()[size_t(index)];
    if (!arrangementDiffers(target, m_d->currentArrangement))
        return false;
    m_animator->setArrangement(target, true);
    return true;
}

MnemoControl *Mnemo::findControl(int devId) const
{
    for (const auto &model : m_d->models) {
        if (MnemoControl *control = model->findControl(devId))
            return control;
    }
    return nullptr;
}

MnemoControl *Mnemo::findControl(int mdlId, int devId) const
{
    for (const auto &model : m_d->models) {
        if (model->id() == mdlId)
            return model->findControl(devId);
    }
    return nullptr;
}

void Mnemo::componentComplete()
{
    QQuickItem::componentComplete();
    // The session of the view whose engine made the item: a process may
    // hold more than one, and the process-wide configurator is the last
    // session's.
    const auto *view = qobject_cast<const QuorView *>(qmlEngine(this));
    followConfigurator(view ? (view->session() ? view->session()->bamCfg() : nullptr)
                            : Logic::BamConfigurator::instance());
    if (const RootUIControl *root = RootUIControl::instance()) {
        connect(root, &RootUIControl::currentLocIdChanged, this, &Mnemo::changeCurrentLocation);
        connect(root, &RootUIControl::currentArrChanged, this, &Mnemo::changeArrangement);
    }
    for (QObject *ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto *window = qobject_cast<FerloWindow *>(ancestor))
            connect(window, &FerloWindow::saveArrangement, this, &Mnemo::saveArrangement, Qt::UniqueConnection);
    }
    // An item placed under the window's content item reaches it only this way.
    if (auto *window = qobject_cast<FerloWindow *>(this->window()))
        connect(window, &FerloWindow::saveArrangement, this, &Mnemo::saveArrangement, Qt::UniqueConnection);
    wakePolling();
}

void Mnemo::wakePolling()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &Mnemo::wakePolling, Qt::QueuedConnection);
        return;
    }
    if (!m_pollTimerId)
        m_pollTimerId = startTimer(10, Qt::CoarseTimer);
}

void Mnemo::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Blinking controls wait unseen while the scene is hidden.
    if (change == ItemVisibleHasChanged && value.boolValue)
        wakePolling();
    if (change != ItemSceneChange || !value.window)
        return;
    QQuickWindow *window = value.window;
    // The software backend is known at once; OpenGL only once the scene graph runs.
    m_openGL = QQuickWindow::sceneGraphBackend().isEmpty()
        || QQuickWindow::sceneGraphBackend() == QLatin1String("opengl");
    connect(
        window, &QQuickWindow::sceneGraphInitialized, this,
        [this, window] {
            const QSGRendererInterface *renderer = window->rendererInterface();
            const bool openGL = renderer && renderer->graphicsApi() == QSGRendererInterface::OpenGL;
            QMetaObject::invokeMethod(this, [this, openGL] {
                m_openGL = openGL;
                updateCanDraw();
            }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    updateCanDraw();
}

void Mnemo::updateCanDraw()
{
    bool hasView = true;
    if (const Logic::Entities::Project *project = m_d->project) {
        const Logic::Entities::ILocation *location = project->location(m_d->currentLocationId);
        hasView = !location || !location->arrangements().empty();
    }
    const bool can = m_openGL && hasView;
    if (can == m_canDraw)
        return;
    m_canDraw = can;
    emit canDrawChanged();
}

void Mnemo::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_pollTimerId)
        pollControls();
}

void Mnemo::pollControls()
{
    // A look that moves by itself moves on every animation tick, and only
    // while it is seen: equipment without a value blinks on screen, and a
    // view where none of it shows draws no frame. Such a step redraws only
    // where those controls show.
    const bool animationDue = !m_animationTick.isValid() || m_animationTick.elapsed() >= animationTickMs;
    bool changed = false;
    bool whole = false;
    bool animating = false;
    QRect moved;
    for (const auto &model : m_d->models) {
        if (!(model->visibility() > 0.0f))
            continue;
        for (MnemoControl *control : model->controls()) {
            if (!control->isChanged() && !control->partsChanged())
                continue;
            if (control->isAnimating() && !control->partsChanged()) {
                QRect area;
                // Left changed: showing it (the camera, its layer, the
                // scene) wakes the poll again.
                if (!controlOnScreen(*model, *control, &area))
                    continue;
                animating = true;
                if (!animationDue)
                    continue;
                if (area.isEmpty())
                    whole = true;
                moved |= area;
            } else {
                whole = true;
            }
            control->updateColorsFromScene();
            changed = true;
        }
    }
    if (animating && animationDue)
        m_animationTick.start();
    if (changed) {
        if (whole)
            markDirty();
        else
            m_movedArea |= moved;
        update();
    } else if (!animating && m_pollTimerId) {
        // Nothing moves on screen: the next change wakes the poll again.
        killTimer(m_pollTimerId);
        m_pollTimerId = 0;
    }
}

bool Mnemo::controlOnScreen(const MnemoModel &model, const MnemoControl &control, QRect *area) const
{
    if (area)
        *area = QRect();
    if (!isVisible() || !(m_d->ctrlsOpacity > 0.0f) || !control.drawsSomething())
        return false;
    QVector3D low, high;
    // Drawn, yet with no known box: seen, anywhere.
    if (!control.movingBounds(&low, &high))
        return true;
    QMatrix4x4 placed;
    placed.translate(model.position());
    const QMatrix4x4 toClip = m_projection * m_view * placed;
    // Where the frame's target shows the box: its pixels, as the partial
    // step scissors them.
    const QSize pixels = MsaaFramebuffer::pixelSize(uint(width()), uint(height()));
    // Outside when every corner lies beyond one and the same clip plane.
    int beyond[6] = {0, 0, 0, 0, 0, 0};
    bool behindEye = false;
    bool projected = false;
    QPointF shownLow, shownHigh;
    for (int corner = 0; corner < 8; ++corner) {
        const QVector4D c = toClip * QVector4D(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                                               corner & 4 ? high.z() : low.z(), 1.0f);
        beyond[0] += c.x() < -c.w();
        beyond[1] += c.x() > c.w();
        beyond[2] += c.y() < -c.w();
        beyond[3] += c.y() > c.w();
        beyond[4] += c.z() < -c.w();
        beyond[5] += c.z() > c.w();
        if (!(c.w() > 0.0f)) {
            behindEye = true;
            continue;
        }
        const QPointF p(pixels.width() * (c.x() / c.w() + 1) / 2, pixels.height() * (1 - c.y() / c.w()) / 2);
        shownLow = projected ? QPointF(qMin(shownLow.x(), p.x()), qMin(shownLow.y(), p.y())) : p;
        shownHigh = projected ? QPointF(qMax(shownHigh.x(), p.x()), qMax(shownHigh.y(), p.y())) : p;
        projected = true;
    }
    if (std::any_of(std::begin(beyond), std::end(beyond), [](int n) { return n == 8; }))
        return false;
    // A box reaching behind the eye has no bounded picture.
    if (area && !behindEye) {
        // Edges and graph points are drawn that wide around the box, and
        // the rasteriser's samples reach a pixel further.
        float lineWidth = control.drawnLineWidth();
        if (control.graph())
            lineWidth = qMax(lineWidth, qMax(SGMnemoFrame3D::graphLineWidth, SGMnemoFrame3D::graphPointSize));
        const int margin = int(std::ceil(lineWidth / 2.0f)) + 2;
        *area = QRectF(shownLow, shownHigh).toAlignedRect().adjusted(-margin, -margin, margin, margin)
                & QRect(QPoint(), pixels);
        if (area->isEmpty())
            return false;
    }
    return true;
}

void Mnemo::setFps(int fps)
{
    m_fps = fps;
    emit fpsChanged();
}

void Mnemo::updateNavigationColours(SGMnemoFrame2D *frame)
{
    const Logic::Skin *skin = currentSkin();
    const QColor colour = skin ? skin->navSurface : QColor();
    auto &records = frame->renderModels();
    const int current = m_d->currentLocationId;
    const size_t count = qMin(records.size(), m_d->models.size());
    for (size_t n = 0; n < count; ++n) {
        if (!records[n])
            continue;
        const std::vector<MnemoNavSurface> &meshes = m_d->models[n]->navigationSurfaces();
        std::vector<SG::Surface> &surfaces = records[n]->navigationSurfaces;
        const bool leadsHere = std::any_of(meshes.cbegin(), meshes.cend(),
                                           [current](const MnemoNavSurface &mesh) { return mesh.locationId() == current; });
        const size_t meshCount = qMin(meshes.size(), surfaces.size());
        for (size_t i = 0; i < meshCount; ++i) {
            const MnemoNavSurface &mesh = meshes[i];
            float alpha;
            if (leadsHere)
                alpha = mesh.locationId() == current && mesh.isHorizontal() ? 1.0f : 0.0f;
            else
                alpha = !mesh.isActive() && mesh.isHorizontal() ? 1.0f : 0.0f;
            QColor fill = colour;
            if (fill.isValid())
                fill.setAlphaF(qreal(alpha));
            surfaces[i].fill = fill;
        }
    }
    m_navigationDirty = false;
}

void Mnemo::syncNode(SGMnemoFrame2D *frame)
{
    if (m_modelsDirty) {
        m_d->rebuildRenderModels(*frame);
        // New records start without colours and placements.
        m_navigationDirty = true;
        m_placementsDirty = true;
    }
    auto &records = frame->renderModels();
    const size_t count = qMin(records.size(), m_d->models.size());
    if (m_placementsDirty) {
        for (size_t n = 0; n < count; ++n) {
            const MnemoModel &model = *m_d->models[n];
            if (!records[n]) {
                // A model's record and its GL buffers are made the first
                // time it shows: most models of a large site never do.
                if (!(model.visibility() > 0.0f))
                    continue;
                records[n] = std::make_unique<SG::RenderModel>(model);
                m_navigationDirty = true;
            }
            records[n]->position = model.position();
            records[n]->opacity = model.visibility();
        }
        m_placementsDirty = false;
    }
    if (m_navigationDirty && m_d->project)
        updateNavigationColours(frame);
    for (size_t n = 0; n < count; ++n) {
        if (records[n])
            m_d->models[n]->writeControlStates(*records[n]);
    }
}

QSGNode *Mnemo::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = dynamic_cast<SGMnemoNode *>(oldNode);
    if (!node) {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        // Without OpenGL nothing is drawn (the page shows the outline instead).
        if (!context)
            return nullptr;
        if (!oldNode) {
            m_fpsTimer.start();
            m_frameCount = 0;
            GLint samples = 0;
            context->functions()->glGetIntegerv(GL_MAX_SAMPLES, &samples);
            if (System::SessionSettings *settings = System::SessionSettings::instance())
                settings->setAntialiasingMaxSamples(uint(qMax(0, int(samples))));
        }
        if (!m_d->project) {
            // Without a project the scene is a black rectangle. Its programs
            // and multisampled target wait for the first project, so they do
            // not hold back the window's first frame.
            auto *blank = static_cast<QSGSimpleRectNode *>(oldNode);
            if (!blank)
                blank = new QSGSimpleRectNode(boundingRect(), Qt::black);
            else if (blank->rect() != boundingRect())
                blank->setRect(boundingRect());
            return blank;
        }
        delete oldNode;
        node = new SGMnemoNode;
        // A new node has no records of its own yet.
        m_modelsDirty = true;
    }
    sceneClockMs = m_d->sceneTimer.elapsed();
    SGMnemoFrame2D *frame = node->frame();
    // The target's pixels follow the item's size and the root's scale: after
    // a change of either the frame is drawn whole at the new size.
    const QSize pixels = MsaaFramebuffer::pixelSize(uint(width()), uint(height()));
    const bool resized =
        node->rect() != boundingRect() || QSize(frame->target().width(), frame->target().height()) != pixels;
    const bool wholeDirty = m_d->dirty || m_modelsDirty || m_navigationDirty || m_placementsDirty || resized;
    // Only moving looks changed: their part of the last frame is drawn again.
    const QRect moved = wholeDirty ? QRect() : m_movedArea & QRect(QPoint(), pixels);
    m_movedArea = QRect();
    if (!moved.isEmpty()) {
        syncNode(frame);
        frame->renderFrame(moved);
        if (QQuickWindow *w = window())
            w->resetOpenGLState();
        node->markDirty(QSGNode::DirtyMaterial);
    } else if (wholeDirty) {
        syncNode(frame);
        node->setRect(boundingRect());
        if (m_d->project) {
            frame->setWireframe(m_wireframe);
            frame->setVignette(m_vigettingColor, m_vigettingRange);
            frame->setBackground(m_backgroundColor);
            frame->setCtrlsOpacity(m_d->ctrlsOpacity);
            frame->setArrangement(m_d->currentArrangement);
            frame->setVirtualView(m_d->virtualView);
            frame->setView(m_view);
            frame->setProjection(m_projection);
            frame->renderFrame();
        } else {
            frame->clearFrame();
        }
        if (QQuickWindow *w = window())
            w->resetOpenGLState();
        node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
        m_d->dirty = false;
    }

    ++m_frameCount;
    const qint64 elapsed = m_fpsTimer.elapsed();
    if (elapsed > 200) {
        const int fps = int(qint64(m_frameCount) * 1000 / elapsed);
        m_fpsTimer.restart();
        m_frameCount = 0;
        // Written on the GUI thread, where QML reads it.
        QMetaObject::invokeMethod(this, [this, fps] { setFps(fps); }, Qt::QueuedConnection);
    }
    return node;
}

} // namespace Quor::Ferlo::Engine
