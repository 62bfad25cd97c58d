#include "engine/quorview.h"

#include "engine/awayprocessor.h"
#include "engine/ferloui.h"
#include "engine/langpack.h"
#include "engine/localnetworkaccess.h"
#include "engine/optionsui.h"
#include "engine/qmlglobal.h"
#include "engine/qmltypes.h"
#include "engine/quoraudio.h"
#include "engine/rootuicontrol.h"
#include "engine/shellresources.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "system/coreoptions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSplashScreen>

#include <atomic>
#include <memory>

namespace Quor::Ferlo::Engine {

namespace {
QPointer<QSplashScreen> s_splash;
QuorView *s_view = nullptr;
QPointer<Logic::Skin> s_skin;
} // namespace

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

QuorView::QuorView()
    : m_ui(new FerloUI())
    // The loading display and the alert bars join with the view's controllers.
    , m_session(new Logic::LKiroUISession(this, nullptr, nullptr, nullptr))
    , m_langpack(std::make_unique<Langpack>(this))
{
    s_view = this;
    linkQmlModule();
    initShellResources();
    static LocalNetworkAccessFactory localOnly;
    setNetworkAccessManagerFactory(&localOnly);
    connect(this, &QObject::destroyed, [ui = m_ui] { delete ui; });
    // Published through QmlGlobal::instance(); owned as a child.
    new QmlGlobal(this);
    awayProcessor = new AwayProcessor(this);
    m_audio = new QuorAudio(this);
    rootContext()->setContextProperty(QStringLiteral("Audio"), m_audio);
    Langpack::setInstance(m_langpack.get());
    installOptionsUi();
    if (auto *options = System::CoreOptions::instance()) {
        m_langpack->load(options->language(), options->showKeys());
        connect(options, &System::CoreOptions::skinChanged, this, &QuorView::updateSkin);
    }
    updateSkin();
    connect(this, &QQmlApplicationEngine::objectCreated, this, &QuorView::created);
    // QML sees the running project as "currentProject", null from the moment it is unloaded.
    connect(m_session, &Logic::LKiroUISession::projectChanged, this,
            [this](const QSharedPointer<Logic::Entities::Project> &project) {
                rootContext()->setContextProperty("currentProject", project.data());
            });
    connect(m_session, &Logic::LKiroUISession::projectStatusChanged, this, [this](Logic::ProjectStatus::Enum status) {
        if (status != Logic::ProjectStatus::Active)
            rootContext()->setContextProperty("currentProject", QVariant::fromValue<QObject *>(nullptr));
    });
}

QuorView::~QuorView()
{
    if (s_view == this)
        s_view = nullptr;
    if (Langpack::instance() == m_langpack.get())
        Langpack::setInstance(nullptr);
    // The skin is a child of the view; it goes with it.
}

QuorView *QuorView::instance()
{
    return s_view;
}

RootUIControl *QuorView::rootControl() const
{
    return m_mainObject ? m_mainObject->findChild<RootUIControl *>() : nullptr;
}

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
    if (!skin) {
        qDebug().noquote() << "Skin" << name << "not loaded:" << component.errorString();
        delete object;
        return;
    }
    skin->setParent(this);
    QQmlEngine::setObjectOwnership(skin, QQmlEngine::CppOwnership);
    rootContext()->setContextProperty(QStringLiteral("Skin"), skin);
    Logic::Skin *previous = s_skin;
    s_skin = skin;
    delete previous;
    emit skinChanged();
}

void QuorView::showProject(Logic::Entities::Project *project, int startLocationId)
{
    if (RootUIControl *root = rootControl())
        root->setProject(project, startLocationId);
    rootContext()->setContextProperty(QStringLiteral("currentProject"), project);
    if (window) {
        const QRect geometry = window->geometry();
        m_ui->calculate(geometry.width(), geometry.height());
    }
}

void QuorView::created(QObject *object, const QUrl &)
{
    closeSplash();
    window = qobject_cast<QQuickWindow *>(object);
    m_mainObject = object;
    const auto find = [object](const char *name) -> QObject * {
        return object ? object->findChild<QObject *>(QLatin1String(name)) : nullptr;
    };
    QQmlContext *context = rootContext();
    context->setContextProperty("eventsFilterSelector", find("eventsFilterSelector"));
    context->setContextProperty("mnemo", find("mnemo"));
    context->setContextProperty("rootUI", rootControl());
    context->setContextProperty("dynBarsContainer", find("dynBarsContainer"));
    context->setContextProperty("alarmsBar", find("alarmsBar"));
    context->setContextProperty("swipeHelper", find("swipeHelper"));
    if (window) {
        // Start-up time is measured to this line (bench_firstframe). Frames
        // are swapped on the render thread.
        auto logged = std::make_shared<std::atomic_bool>(false);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [logged] {
                if (!logged->exchange(true))
                    qInfo().noquote() << "first frame swapped";
            },
            Qt::DirectConnection);
        m_ui->settingsChanged();
        // The close event type is private to Qt Quick; the slot takes no argument.
        m_closingConnection = connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(closing()));
    }
    emit startListen();
}

void QuorView::closing()
{
    emit stopListen();
    disconnect(m_closingConnection);
}

void QuorView::showCursor()
{
    const auto *options = System::CoreOptions::instance();
    if (!options || options->showCursor()) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    } else {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
}

} // namespace Quor::Ferlo::Engine
