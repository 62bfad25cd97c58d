#pragma once

#include "engine/mnemo/scenelinks.h"
#include "logic/entities/arrangement.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSet>
#include <QVector3D>
#include <QVector4D>

#include <atomic>
#include <memory>
#include <vector>

namespace Quor::Ferlo::Logic {
class BamConfigurator;
}

namespace Quor::Ferlo::Logic::Entities {
class Project;
}

namespace Quor::Ferlo::Engine {

class MnemoAnimator;
class MnemoControl;
class MnemoModel;
class MnemoPrivate;
class ShadingAnimator;
class SubgineryControl;
struct MnemoControlCreators;

// Milliseconds since the first scene item was made, written at every sync
// of a scene; the controls' marker animations read it between syncs.
extern std::atomic<qint64> sceneClockMs;

// The building on screen: the QML item "Mnemo" that shows the project's
// models through an off-screen GL frame, keeps the camera on the root UI
// control's current location and arrangement (with eased moves through its
// animator), fades the subginery layers, polls its controls for changes
// every 10 ms (a look that moves by itself, every 20 ms while it is seen),
// decides which labels walls hide, projects label anchors to
// the screen, frames one control, and copies the camera placement.
//
// Invariants: the model set holds the models and layers; the item is their
// QObject parent. Every change only sets flags and schedules an update; the
// render thread reads the item only in updatePaintNode (the GUI thread
// waits then) and draws from its own records.
// Threads: GUI thread, except updatePaintNode (scene-graph thread).
class Mnemo : public QQuickItem, public ISubgineryLayers
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "Mnemo")
    Q_PROPERTY(float ctrlsOpacity READ ctrlsOpacity WRITE setCtrlsOpacity NOTIFY ctrlsOpacityChanged)
    Q_PROPERTY(QVector4D innerBounds READ innerBounds WRITE setInnerBounds NOTIFY innerBoundsChanged)
    Q_PROPERTY(QRectF virtualView READ virtualView NOTIFY viewPortChanged)
    Q_PROPERTY(QColor vigettingColor READ vigettingColor WRITE setVigettingColor RESET resetVigettingColor
                   NOTIFY vigettingColorChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor RESET resetBackgroundColor
                   NOTIFY backgroundColorChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY animatedChanged)
    Q_PROPERTY(bool useNavigation READ useNavigation WRITE setUseNavigation NOTIFY useNavigationChanged)
    Q_PROPERTY(QVector3D vigettingRange READ vigettingRange WRITE setVigettingRange NOTIFY vigettingRangeChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::MnemoAnimator *animator READ animator CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::Project *project READ project WRITE setProject NOTIFY projectChanged)
    Q_PROPERTY(QSet<qint32> highlightControls READ highlightControls WRITE setHighlightControls
                   NOTIFY highlightControlsChanged)
    Q_PROPERTY(int fps READ fps NOTIFY fpsChanged)
    // Whether the building can be drawn here: the window renders with OpenGL
    // and the shown location has a view to draw it from. The page shows the
    // project's outline where it cannot.
    Q_PROPERTY(bool canDraw READ canDraw NOTIFY canDrawChanged)

public:
    using Models = std::vector<std::shared_ptr<MnemoModel>>;
    using Layers = std::vector<std::shared_ptr<SubgineryControl>>;

    explicit Mnemo(QQuickItem *parent = nullptr);
    ~Mnemo() override;

    float ctrlsOpacity() const;
    void setCtrlsOpacity(float opacity);
    QVector4D innerBounds() const;
    // Rebuilds the projection at every write; on an item without size it
    // waits for the size.
    void setInnerBounds(const QVector4D &bounds);
    QRectF virtualView() const;
    QColor vigettingColor() const { return m_vigettingColor; }
    void setVigettingColor(const QColor &colour);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &colour);
    Q_INVOKABLE void resetVigettingColor();
    // A control changed: its colours are brought up to date on the next poll
    // (within 10 ms). The poll runs only while controls change, so a still
    // scene wakes nothing. Callable from any thread.
    void wakePolling();
    bool polling() const { return m_pollTimerId != 0; }
    void resetBackgroundColor();
    bool animated() const;
    bool useNavigation() const { return m_useNavigation; }
    void setUseNavigation(bool use);
    QVector3D vigettingRange() const { return m_vigettingRange; }
    void setVigettingRange(const QVector3D &range);
    MnemoAnimator *animator() const { return m_animator; }
    ShadingAnimator *shadingAnimator() const { return m_shadingAnimator; }
    Logic::Entities::Project *project() const;
    // Rebuilds the scene; returns once every model is built (they are
    // installed by a queued call).
    void setProject(Logic::Entities::Project *project);
    QSet<qint32> highlightControls() const { return m_highlightControls; }
    void setHighlightControls(const QSet<qint32> &ids);
    int fps() const { return m_fps; }
    bool canDraw() const { return m_canDraw; }

    const Layers &subgineryControls() const;
    const Models &models() const;
    const Logic::Entities::Arrangement &currentArrangement() const;
    int currentLocationId() const;
    QMatrix4x4 projectionMatrix() const { return m_projection; }
    QMatrix4x4 viewMatrix() const { return m_view; }
    bool wireframe() const { return m_wireframe; }
    MnemoPrivate *modelSet() const { return m_d; }

    // The projection a scene item of this size draws with, within its inner
    // bounds (x left, y top, z right, w bottom), and the part of the item it
    // draws into; the camera of a view (+Z up). What is on screen where
    // follows from these alone.
    static QMatrix4x4 projectionFor(const QSizeF &size, const QVector4D &innerBounds, QRectF *virtualView = nullptr);
    static QMatrix4x4 cameraFor(const Logic::Entities::ViewBox &view);

    // The hardware configurator the scene's controls follow: the one of the
    // session whose view made the scene, or the process-wide one for a scene
    // no view made. Chosen when the item is complete; null without either.
    Logic::BamConfigurator *configurator() const;

    // The control table the next builds use (the process-wide one by default).
    void setControlCreators(const MnemoControlCreators &creators);

    // One step of a camera move, or a jump: the arrangement becomes current.
    void applyArrangement(const Logic::Entities::Arrangement &arrangement);
    // Leaves the current location and enters id with its first arrangement.
    virtual void setCurrentLocation(int id);

    // ISubgineryLayers
    bool subgineryLayer(int kind, Layer *layer) const override;

    Q_INVOKABLE void arrangement() {}
    // Moves (animated) to the current location's arrangement of the root UI
    // control's index; false without project, location or such arrangement,
    // or when the camera is there already.
    Q_INVOKABLE bool resetArrangement();
    Q_INVOKABLE Quor::Ferlo::Engine::MnemoControl *findControl(int devId) const;
    // Searches only the first model with that id.
    Q_INVOKABLE Quor::Ferlo::Engine::MnemoControl *findControl(int mdlId, int devId) const;

signals:
    void lvisChanged();
    void arrChanged();
    void ctrlsOpacityChanged();
    void viewPortChanged();
    void curLocChanged();
    void vigettingColorChanged();
    void backgroundColorChanged();
    void animatedChanged();
    void vigettingRangeChanged();
    void projectChanged();
    void innerBoundsChanged();
    void modelsChanged();
    void highlightControlsChanged();
    void useNavigationChanged();
    void fpsChanged();
    void useVigettingChanged();
    void canDrawChanged();
    void releaseInput();
    void playTouch();

public slots:
    void repaint();
    void repaintAll();
    // Window position (x, y from the top left) and depth of a label anchor;
    // (0, 0, 0) without project, model, control or anchor, or behind the eye.
    QVector3D labelToScreen(int nModel, int nLabel);
    void setWireframe(bool bVal);
    void updateSkin();
    // Frames part sig of the control with the camera (animated).
    void boundToControl(int mdlId, int ctrlId, char sig);
    // Which anchors the walls hide; then lvisChanged.
    void calcLVis();
    void changeCurrentLocation();
    void changeArrangement();
    // Puts "x/y/z/cx/cy/cz" of the camera on the clipboard and says so.
    void saveArrangement();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void timerEvent(QTimerEvent *event) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    friend class MnemoPrivate;

    void pollControls();
    // Whether the control shows on the screen: it draws something, its
    // model and the scene are shown, and the box it may be drawn in
    // (movingBounds) is not wholly outside the view. Where it shows, in the
    // frame target's pixels (y down), goes to area; an empty area means it
    // may show anywhere (its box reaches behind the eye).
    bool controlOnScreen(const MnemoModel &model, const MnemoControl &control, QRect *area = nullptr) const;
    void syncNode(class SGMnemoFrame2D *frame);
    void updateNavigationColours(class SGMnemoFrame2D *frame);
    void updateProjection();
    void markDirty();
    void modelsInstalled();
    void followConfigurator(Logic::BamConfigurator *configurator);
    void updateConfigStates(bool configuring, int managerId);
    void setFps(int fps);
    void updateCanDraw();

    MnemoAnimator *m_animator;
    ShadingAnimator *m_shadingAnimator;
    MnemoPrivate *m_d;
    QColor m_vigettingColor;
    QColor m_backgroundColor;
    QVector3D m_vigettingRange{0.5f, 0.7f, 0.0f};
    bool m_wireframe = false;
    bool m_modelsDirty = false;
    bool m_navigationDirty = false;
    bool m_placementsDirty = false;
    bool m_useNavigation = true;
    bool m_canDraw = true;
    // The window's scene graph draws with OpenGL (assumed until it started).
    bool m_openGL = true;
    int m_pollTimerId = 0;
    QSet<qint32> m_highlightControls;
    QPointer<Logic::BamConfigurator> m_configurator;
    // Render thread: the frames-per-second window.
    QElapsedTimer m_fpsTimer;
    // When the moving looks last moved on.
    QElapsedTimer m_animationTick;
    // Where only moving looks changed since the last frame drawn (the
    // frame target's pixels, y down): the next frame redraws and resolves
    // that part alone, unless the whole is dirty.
    QRect m_movedArea;
    int m_frameCount = 0;
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    int m_fps = 0;
};

} // namespace Quor::Ferlo::Engine
