/*
 * Runs the QML engine of the interface and joins the server session, the main window and the QML
 * scene through context properties on the engine's root context. The constructor creates the
 * helpers and publishes what exists before a scene does: sound, skin and connection states. When
 * the engine reports its root object, created() finds the named parts of the scene, publishes
 * them, places the window and emits startListen. From then on session signals reach QML through
 * showProject(), and option signals re-run the cursor, window and skin steps. Closing the window
 * saves its placement and emits stopListen; the destructor takes the session down before the
 * controllers it points to.
 */
#include "engine/quorview.h"

#include "app/networkreach.h"
#include "bam/root.h"
#include "engine/awayprocessor.h"
#include "engine/ferloimageprovider.h"
#include "engine/ferloui.h"
#include "engine/ferlowindow.h"
#include "engine/langpack.h"
#include "engine/localnetworkaccess.h"
#include "engine/mnemo/mnemo.h"
#include "engine/modalbar.h"
#include "engine/optionsui.h"
#include "engine/pixmapcachetrim.h"
#include "engine/qmlglobal.h"
#include "engine/qmltypes.h"
#include "engine/quoraudio.h"
#include "engine/rootuicontrol.h"
#include "engine/shellresources.h"
#include "engine/swipehelper.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/alarmsmap.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/media/doorphoneobject.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "system/coreoptions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QSplashScreen>

#include <atomic>
#include <memory>

namespace Quor::Ferlo::Engine {

namespace {
// A QPointer, so a splash screen deleted elsewhere reads as null here and is not deleted twice.
QPointer<QSplashScreen> s_splash;
// The view constructed last. The destructor clears it only if it still names that view, so an
// older view going away does not unset a newer one.
QuorView *s_view = nullptr;
// The skin is a child of the view, and the QPointer turns null when the view's destruction takes
// it along.
QPointer<Logic::Skin> s_skin;

const char inspectorBarName[] = "Classic/Common/Bars/EntityInspector/EntityInspectorModalBar";
const char loginBarName[] = "Classic/Common/Bars/ModalBars/Centered/BamLoginModalBar";
const char errorVersionBarName[] = "Classic/Common/Bars/ErrorVersionBar";
} // namespace

// Null until a first skin has loaded, and again once the view that owns the skin is gone.
Logic::Skin *currentSkin()
{
    return s_skin;
}

void closeSplash()
{
    if (s_splash) {
        delete s_splash;
        s_splash = nullptr;
    }
}

// The session receives the addresses of controllers embedded in this object, which is why the
// destructor deletes it by hand: left to QObject's child clean-up, it would outlive them.
QuorView::QuorView()
    : m_ui(new FerloUI())
    , m_loadController(this)
    , m_eventsAlerts(this)
    , m_alarmsAlerts(this)
    , m_session(new Logic::LKiroUISession(this, &m_loadController, &m_eventsAlerts, &m_alarmsAlerts))
    , m_langpack(std::make_unique<Langpack>(this))
{
    s_view = this;
    linkQmlModule();
    initShellResources();
    // The shell's QML folders that carry a qmldir import by module name from
    // the resource tree ("Classic.Subginery.Lighting" is ":/Classic/Subginery/Lighting").
    addImportPath(QStringLiteral("qrc:/"));
    // The program's own QML plugins ("Ferlo.Web"), written there by the build.
    addImportPath(QStringLiteral(PAVIK_QML_DIR));
    // The engine does not take ownership of the factory, so it is static and outlives any view
    // that uses it.
    static LocalNetworkAccessFactory localOnly;
    setNetworkAccessManagerFactory(&localOnly);
    // QObject emits destroyed from its own destructor, when this class's members are already gone;
    // the lambda therefore holds the pointer by value and does not touch the view. It also keeps
    // the FerloUI alive until the QML engine part has been torn down.
    connect(this, &QObject::destroyed, [ui = m_ui] { delete ui; });
    connect(m_session, &System::UISessionBase::isActiveChanged, this, &QuorView::serverConnectedChanged);
    connect(m_session, &Logic::LKiroUISession::projectChanged, this, &QuorView::onProjectChanged);
    // From the moment a project is unloaded, nothing of it stays published:
    // the session announces only activations.
    connect(m_session, &Logic::LKiroUISession::projectStatusChanged, this, [this](Logic::ProjectStatus::Enum status) {
        // Any status but Active clears the published project; -1 stands in for the start location,
        // as there is no project to place.
        if (status != Logic::ProjectStatus::Active)
            showProject(nullptr, -1);
    });
    // Publishes the first value by hand, since the signal reports only later changes and QML needs
    // the name from the start.
    serverConnectedChanged();
    Langpack::setInstance(m_langpack.get());
    awayProcessor = new AwayProcessor(this);
    m_audio = new QuorAudio(this);
    m_audio->clickOnButtons();
    // The door phones ring through this view's player while it lives.
    Logic::Entities::DoorPhoneObject::setRinger([audio = QPointer<QuorAudio>(m_audio)](void *owner, bool ringing) {
        if (!audio)
            return;
        if (ringing)
            audio->playDoorphone(owner);
        else
            audio->stopDoorphone(owner);
    });
    m_network = new NetworkReach(this);
    // Published through QmlGlobal::instance(); owned as a child.
    new QmlGlobal(this);
    connect(this, &QQmlApplicationEngine::objectCreated, this, &QuorView::created);
    networkAccessibleChanged();
    // The kernel says when links change: nothing polls while at rest (a live
    // network manager would keep Qt's bearer poll running every 10 s).
    connect(m_network, &NetworkReach::reachableChanged, this, &QuorView::networkAccessibleChanged);
    installOptionsUi();
    auto *options = System::CoreOptions::instance();
    if (options) {
        connect(options, &System::CoreOptions::showCursorChanged, this, &QuorView::showCursor);
        connect(options, &System::CoreOptions::fullScreenChanged, this, &QuorView::resizeWindow);
        connect(options, &System::CoreOptions::skinChanged, this, &QuorView::updateSkin);
    }
    showCursor();
    // The engine owns the provider from here on.
    m_imageProvider = new FerloImageProvider();
    addImageProvider(QStringLiteral("ferlo"), m_imageProvider);
    rootContext()->setContextProperty(QStringLiteral("Audio"), m_audio);
    // Must follow the creation of the image provider, because updateSkin() hands the new skin to
    // it.
    updateSkin();
    if (options)
        m_langpack->load(options->language(), options->showKeys());
}

QuorView::~QuorView()
{
    if (s_view == this) {
        s_view = nullptr;
        Logic::Entities::DoorPhoneObject::setRinger(nullptr);
    }
    if (Langpack::instance() == m_langpack.get())
        Langpack::setInstance(nullptr);
    // The session hands its alerts and loads to the embedded controllers: it
    // goes while they exist, and QML stops seeing it first.
    disconnect(m_session, nullptr, this, nullptr);
    // An explicit null replaces the pointer, so bindings that read the name during the teardown
    // find null and not a deleted session.
    rootContext()->setContextProperty(QStringLiteral("logic"), QVariant::fromValue<QObject *>(nullptr));
    rootContext()->setContextProperty(QStringLiteral("bamCfgManager"), QVariant::fromValue<QObject *>(nullptr));
    delete m_session;
    m_session = nullptr;
    m_eventsAlerts.setBar(nullptr);
    m_alarmsAlerts.setBar(nullptr);
    delete m_audio;
    m_audio = nullptr;
    delete awayProcessor;
    awayProcessor = nullptr;
    // The video library stops with the application, after the players the
    // engine's objects own. The skin is a child of the view; it goes with it.
}

QuorView *QuorView::instance()
{
    return s_view;
}

RootUIControl *QuorView::rootUI() const
{
    return m_rootUI;
}

// Loads the skin the options name, or "Pavik" without options: the name "Pavik" gives
// qrc:/Classic/Skins/Pavik.qml. The new skin is built completely before the old one is touched, so
// a file that is missing, broken or of another type leaves the current skin in use.
void QuorView::updateSkin()
{
    const auto *options = System::CoreOptions::instance();
    const QString name = options ? options->skin() : QStringLiteral("Pavik");
    QQmlComponent component(this, QUrl(QStringLiteral("qrc:/Classic/Skins/%1.qml").arg(name)),
                            QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        qDebug().noquote() << component.errorString();
        return;
    }
    QObject *object = component.create();
    auto *skin = qobject_cast<Logic::Skin *>(object);
    // Reached with a null object when creation failed, or with an object of another type; deleting
    // either is fine.
    if (!skin) {
        qDebug().noquote() << "Skin" << name << "not loaded:" << component.errorString();
        delete object;
        return;
    }
    skin->setParent(this);
    // Without this the JavaScript garbage collector could claim the skin, while C++ still holds it
    // in s_skin.
    QQmlEngine::setObjectOwnership(skin, QQmlEngine::CppOwnership);
    rootContext()->setContextProperty(QStringLiteral("Skin"), skin);
    Logic::Skin *previous = s_skin;
    s_skin = skin;
    // The image thread reads the skin's values from the provider's copy.
    m_imageProvider->followSkin(skin);
    // Last on purpose: by now the context property, s_skin and the image provider refer to the new
    // skin. On the first load the previous one is null.
    delete previous;
    emit skinChanged();
}

void QuorView::onProjectChanged(const QSharedPointer<Logic::Entities::Project> &project, int startLocationId)
{
    showProject(project.data(), startLocationId);
}

// Publishes a project, or withdraws it when given null: the same steps run either way, so the root
// UI, the context properties and the window title change together.
void QuorView::showProject(Logic::Entities::Project *project, int startLocationId)
{
    if (window) {
        const QRect geometry = window->geometry();
        m_ui->calculate(geometry.width(), geometry.height());
    }
    if (m_rootUI)
        m_rootUI->setProject(project, startLocationId);
    QQmlContext *context = rootContext();
    context->setContextProperty(QStringLiteral("currentProject"), project);
    // The session is asked only when there is a project, so withdrawing one publishes null even if
    // the session still holds its entities.
    const QSharedPointer<Logic::Entities::FRLEntities> entities = project ? m_session->entities() : nullptr;
    context->setContextProperty(QStringLiteral("historyObject"),
                                QVariant::fromValue<QObject *>(entities ? entities->history().data() : nullptr));
    context->setContextProperty(QStringLiteral("alarmsMapObject"),
                                QVariant::fromValue<QObject *>(entities ? entities->alarmsMap().data() : nullptr));
    QString title;
    if (project) {
        // A copy of its own: the session's document is not read while shared.
        const QSharedDataPointer<Bam::Root> root = m_session->root();
        if (root)
            title = root->projectTitle();
    }
    if (auto *ferloWindow = qobject_cast<FerloWindow *>(window.data()))
        ferloWindow->updateTitle(title);
}

QQmlEngine *QuorView::qmlEngine()
{
    return s_view;
}

void QuorView::created(QObject *object, const QUrl &url)
{
    // Comes before the check, so the splash screen does not stay up when the main window fails to
    // load.
    closeSplash();
    // The engine reports a failed load with a null object, which the cast passes on as null.
    auto *mainWindow = qobject_cast<QQuickWindow *>(object);
    if (!mainWindow) {
        qCritical().noquote() << "The main window could not be created from" << url.toString();
        return;
    }
    window = mainWindow;
    PixmapCacheTrim::watch(window);
    m_mainObject = object;
    m_rootUI = object->findChild<RootUIControl *>();
    // Searches the whole object tree by objectName. A name the scene lacks gives null, and that
    // null is what gets published.
    const auto find = [object](const char *name) { return object->findChild<QQuickItem *>(QLatin1String(name)); };
    QObject *mnemo = object->findChild<Mnemo *>(QStringLiteral("Mnemo"));
    m_eventsBar = find("EventsBar");
    m_alarmsBar = find("AlarmsBar");
    m_eventsAlerts.setBar(m_eventsBar);
    m_alarmsAlerts.setBar(m_alarmsBar);
    // These names get their values only after the scene is built, so handlers that run during the
    // load cannot count on them.
    QQmlContext *context = rootContext();
    context->setContextProperty(QStringLiteral("mnemo"), mnemo);
    context->setContextProperty(QStringLiteral("rootUI"), m_rootUI.data());
    context->setContextProperty(QStringLiteral("dynBarsContainer"), find("CenterBarContainer"));
    context->setContextProperty(QStringLiteral("swipeHelper"), SwipeHelper::instance());
    context->setContextProperty(QStringLiteral("eventsFilterSelector"), find("eventsFilterSelector"));
    context->setContextProperty(QStringLiteral("alarmsBar"), m_alarmsBar.data());

    // Start-up time is measured to this line (bench_firstframe). Frames
    // are swapped on the render thread.
    auto logged = std::make_shared<std::atomic_bool>(false);
    // The direct connection runs the lambda on the render thread. It captures just the shared
    // flag, not the view, so it needs no locking against the interface thread.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [logged] {
            // exchange() returns the old value: false for the first frame, which is logged, and
            // true for the later ones.
            if (!logged->exchange(true))
                qInfo().noquote() << "first frame swapped";
        },
        Qt::DirectConnection);
    // Only the Windows platform has the border-in-full-screen switch.
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        using SetHasBorder = void (*)(QWindow *, bool);
        if (auto function = reinterpret_cast<SetHasBorder>(
                QGuiApplication::platformFunction(QByteArrayLiteral("WindowsSetHasBorderInFullScreen"))))
            function(window, true);
    }
    // The base size is what the client area can fill beside the window frame: 1920x1040 available
    // with margins of 8 left, 8 right, 31 top and 8 bottom gives 1904x1001.
    if (QScreen *screen = window->screen()) {
        const QMargins frame = window->frameMargins();
        const QSize available = screen->availableSize();
        window->setBaseSize(QSize(available.width() - frame.left() - frame.right(),
                                  available.height() - frame.top() - frame.bottom()));
    }
    window->setFlags(Qt::Window);
    window->setMinimumSize(QSize(800, 600));
    m_ui->settingsChanged();
    // Each path through resizeWindow() ends in a show call, so this is also what brings the window
    // up, after its flags and minimum size are set.
    resizeWindow();
    // The close event type is private to Qt Quick; the slot takes no argument.
    m_closingConnection = connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(closing()));
    emit startListen();
}

// Saves the placement while the window still has its geometry. Dropping the connection makes this
// a one-time step: a second close event neither saves again nor repeats stopListen.
void QuorView::closing()
{
    savePlacement();
    emit stopListen();
    disconnect(m_closingConnection);
}

// Chooses between full screen, the saved place and maximised, in that order. Missing options count
// as full screen. Does nothing before the window exists.
void QuorView::resizeWindow()
{
    if (!window)
        return;
    const auto *options = System::CoreOptions::instance();
    QScreen *screen = window->screen();
    if (!options || options->fullScreen()) {
        if (screen)
            window->setGeometry(screen->geometry());
        window->showFullScreen();
        return;
    }
    if (m_placementStore && m_placementStore->contains(QStringLiteral("Window/geometry"))) {
        const QRect saved = m_placementStore->value(QStringLiteral("Window/geometry")).toRect();
        const bool maximised = m_placementStore->value(QStringLiteral("Window/maximized")).toBool();
        // A place on a screen that is gone is not restored.
        QScreen *target = saved.isValid() ? QGuiApplication::screenAt(saved.center()) : nullptr;
        // The saved rectangle is cut to the usable part of its screen: 1000x700 at (1100, 100) on
        // a 1920x1040 area becomes 820x700.
        if (target && !maximised) {
            window->setGeometry(saved.intersected(target->availableGeometry()));
            window->showNormal();
            return;
        }
        // A window saved as maximised returns to the screen its centre was on, not to the one it
        // happens to open on.
        if (target)
            screen = target;
    }
    // Moves the window onto the chosen screen first, so that maximising fills that screen.
    if (screen)
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
}

// A full-screen window is not recorded, which keeps the last windowed placement for when full
// screen is switched off.
void QuorView::savePlacement()
{
    if (!window || !m_placementStore || window->visibility() == QWindow::FullScreen)
        return;
    m_placementStore->setValue(QStringLiteral("Window/geometry"), window->geometry());
    m_placementStore->setValue(QStringLiteral("Window/maximized"), window->visibility() == QWindow::Maximized);
    // Writes now, as the program may be about to end and QSettings would otherwise write at a
    // later time of its own.
    m_placementStore->sync();
}

void QuorView::serverConnectedChanged()
{
    rootContext()->setContextProperty(QStringLiteral("kiroConnected"), m_session->property("isActive").toBool());
}

void QuorView::networkAccessibleChanged()
{
    const bool accessible = m_network->isReachable();
    // Repeated reports of the same state stop here, so bindings on netConnected are not evaluated
    // again for nothing.
    if (m_netConnected == int(accessible))
        return;
    m_netConnected = int(accessible);
    rootContext()->setContextProperty(QStringLiteral("netConnected"), accessible);
}

void QuorView::saveHomeLocation()
{
    Logic::Entities::Project *project = m_rootUI ? m_rootUI->project() : nullptr;
    if (!project)
        return;
    const int location = m_rootUI->currentLocId();
    // The option is stored per project and user; the live project is updated below as well, so the
    // new home location holds without a reload, even when there are no options.
    if (auto *options = System::CoreOptions::instance())
        options->setHomeLocation(project->id(), m_session->getUserId(), location);
    project->setHomeLocId(location);
}

// loggedAfter is the login state the configurator gets when the bar closes: true keeps an existing
// login, false ends one made just for this inspector. A devId of 0 or less opens the bar with no
// device selected.
void QuorView::openInspector(int devId, bool loggedAfter)
{
    RootUIControl *root = RootUIControl::instance();
    Logic::BamConfigurator *configurator = m_session->bamCfg();
    ModalBar *bar = root ? root->createBar(QLatin1String(inspectorBarName), QVariantMap()) : nullptr;
    if (!bar)
        return;
    if (configurator) {
        // The configurator is the context object, so the connection disappears with it and the
        // captured pointer is not used afterwards.
        connect(bar, &ModalBar::closed, configurator,
                [configurator, loggedAfter] { configurator->setLogged(loggedAfter); });
    }
    if (devId > 0) {
        if (QObject *inspector = bar->property("inspector").value<QObject *>())
            QMetaObject::invokeMethod(inspector, "selectByData", Q_ARG(QString, QStringLiteral("enginery")),
                                      Q_ARG(int, devId));
    }
    bar->open();
}

// Opens the inspector at once when logged in or when there is no configurator; otherwise the login
// bar comes first, and the inspector follows from its closing.
void QuorView::openInspectorBar(int devId)
{
    Logic::BamConfigurator *configurator = m_session->bamCfg();
    if (!configurator || configurator->logged()) {
        openInspector(devId, true);
        return;
    }
    RootUIControl *root = RootUIControl::instance();
    ModalBar *login = root ? root->createBar(QLatin1String(loginBarName), QVariantMap()) : nullptr;
    if (!login)
        return;
    // The login bar can close without a login, and then nothing opens. The configurator may also
    // vanish while the bar is up, hence the QPointer.
    connect(
        login, &ModalBar::closed, this,
        [this, devId, configurator = QPointer<Logic::BamConfigurator>(configurator)] {
            // A login made only for the inspector ends with it.
            if (configurator && configurator->logged())
                openInspector(devId, false);
        },
        Qt::DirectConnection);
    login->open();
}

void QuorView::openInspectorBar()
{
    // -1 fails the devId > 0 test in openInspector(), so nothing is preselected.
    openInspectorBar(-1);
}

void QuorView::showErrorVersionBar(const QString &serverVersion, const QString &clientVersion)
{
    const auto *options = System::CoreOptions::instance();
    RootUIControl *root = RootUIControl::instance();
    if (!options || !options->showErrorProjectVersion() || !root)
        return;
    if (ModalBar *bar = root->createBar(QLatin1String(errorVersionBarName),
                                        {{QStringLiteral("serverVersion"), serverVersion},
                                         {QStringLiteral("clientVersion"), clientVersion}}))
        bar->open();
}

void QuorView::showCursor()
{
    const auto *options = System::CoreOptions::instance();
    if (!options || options->showCursor()) {
        // Override cursors form a stack, and each call that hides the cursor pushes another entry.
        // After two such calls one restore would still leave it blank, so the loop empties the
        // stack.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
}

} // namespace Quor::Ferlo::Engine
