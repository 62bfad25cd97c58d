#include "engine/rootuicontrol.h"

#include "app/filelog.h"
#include "engine/ferloui.h"
#include "engine/langpack.h"
#include "engine/pixmapcachetrim.h"
#include "engine/quorview.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>

namespace Quor::Ferlo::Engine {

namespace {

RootUIControl *s_instance = nullptr;

const char *const eventStems[] = {
    "barLightingEvent", "barAccessEvent",    "barMultiroomEvent", "barWaterEvent",
    "barClimateEvent",  "barHandlingEvent",  "barAlarmEvent",     "barMechanicsEvent",
    "barCoworkingEvent", "barAirEvent",      "barShadingEvent",   "barGenericsEvent",
    "barHeatingEvent",  "barCoolingEvent",   "barElectricityEvent", "barGasEvent",
};

} // namespace

QByteArray RootUIControl::stateMessageKey(int kind, SubgineryState::Enum state)
{
    if (kind < 0 || kind >= int(std::size(eventStems)))
        return QByteArray();
    QByteArray key(eventStems[kind]);
    switch (state) {
    case SubgineryState::COLLAPSED:
        return key + "Collapsed";
    case SubgineryState::EXPANDED:
        return key + "Expanded";
    case SubgineryState::MONOPOLY:
        return key + "Exclusive";
    }
    return key;
}

namespace {

// The session folder's path as it goes after "file:/" in a URL: without
// its leading slashes, so that "/home/u/s" gives "file:/home/u/s".
QString folderForUrl()
{
    QString path = QDir::fromNativeSeparators(sessionFolder().path());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

// True when the file the URL names exists and, links resolved, lies inside
// folder. QML that a project archive brings may not reach further.
bool insideFolder(const QString &url, const QString &folder)
{
    const QString file = QFileInfo(QUrl(url).toLocalFile()).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

// A name the archive brings must be a plain relative path: no "..", no
// absolute or drive path, no scheme.
bool plainRelativeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// The URL of a file the archive brought, or an empty string (reported)
// when the name leads outside base.
QString archiveUrl(const QString &format, const QString &name, const QString &base)
{
    const QString url = format.arg(folderForUrl(), name);
    if (!plainRelativeName(name)) {
        qWarning().noquote() << "Refused to load" << name << "from outside the project's files";
        return QString();
    }
    if (!QFileInfo::exists(QUrl(url).toLocalFile())) {
        qDebug().noquote() << url << "not found";
        return QString();
    }
    if (!insideFolder(url, base)) {
        qWarning().noquote() << "Refused to load" << name << "from outside the project's files";
        return QString();
    }
    return url;
}

} // namespace

RootUIControl::RootUIControl(QQuickItem *parent)
    : QQuickItem(parent)
    , m_subgStates(SubgStatesVec::create(this))
{
    for (SubgineryState *state : m_subgStates)
        connect(state, &SubgineryState::changed, this, &RootUIControl::stateChanged);
    s_instance = this;
    if (System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::orientationChanged, this, &RootUIControl::changeOrientation);
}

RootUIControl::~RootUIControl()
{
    for (SubgineryState *state : m_subgStates)
        delete state;
    m_subgStates = SubgStatesVec();
    if (s_instance == this)
        s_instance = nullptr;
}

RootUIControl *RootUIControl::instance()
{
    return s_instance;
}

void RootUIControl::setProject(Logic::Entities::Project *project, int startLocationId)
{
    if (System::SessionSettings *session = System::SessionSettings::instance())
        session->setMeetingRoomSelected(-1);
    m_project = project;
    if (project) {
        m_currentLocId = startLocationId == -1 ? project->homeLocId() : startLocationId;
        m_currentArr = 0;
    }
    for (SubgineryState *state : m_subgStates)
        state->reset();
    emit subgStatesChanged(m_subgStates);
    emit projectChanged();
    emit currentLocIdChanged();
}

void RootUIControl::setCurrentLocId(int id)
{
    if (id == m_currentLocId || !m_project || !m_project->location(id))
        return;
    m_currentLocId = id;
    m_currentArr = 0;
    emit currentLocIdChanged();
    emit currentArrChanged();
}

void RootUIControl::stateChanged(SubgineryState *stateObj)
{
    if (!stateObj)
        return;
    if (stateObj->state() == SubgineryState::MONOPOLY) {
        for (SubgineryState *state : m_subgStates) {
            if (state == stateObj) {
                state->setVisible(true);
                continue;
            }
            const bool wasAlone = state->state() == SubgineryState::MONOPOLY;
            state->setStateAndVisible(wasAlone ? SubgineryState::EXPANDED : state->state(), false);
            if (wasAlone)
                state->setLayer(SubgineryState::DefaultLayer);
        }
    } else {
        for (SubgineryState *state : m_subgStates)
            state->setVisible(true);
        // A kind's pages belong to its exclusive side bar: out of it, the
        // kind is back on its default page.
        stateObj->setLayer(SubgineryState::DefaultLayer);
    }
    const QByteArray key = stateMessageKey(int(stateObj->subginery()), stateObj->state());
    const QString text = Langpack::textOf(key.constData());
    emit showMessage(text, QColor(Qt::white));
}

void RootUIControl::changeOrientation()
{
}

QString RootUIControl::currentLocName() const
{
    const Logic::Entities::ILocation *location = m_project ? m_project->location(m_currentLocId) : nullptr;
    if (!location)
        return QString();
    return location->objectName().isEmpty() ? location->label() : location->objectName();
}

bool RootUIControl::canGoBack() const
{
    const Logic::Entities::ILocation *location = m_project ? m_project->location(m_currentLocId) : nullptr;
    return location && location->id() != m_project->rootLocId();
}

void RootUIControl::navigationBack()
{
    if (!m_project)
        return;
    const Logic::Entities::ILocation *location = m_project->location(m_currentLocId);
    if (!location || location->id() == m_project->rootLocId())
        return;
    setCurrentLocId(location->parentId());
}

void RootUIControl::nextArrangement()
{
    if (!m_project)
        return;
    const Logic::Entities::ILocation *location = m_project->location(m_currentLocId);
    if (!location)
        return;
    const int count = int(location->arrangements().size());
    if (count <= 1)
        return;
    m_currentArr = (m_currentArr + 1) % count;
    emit currentArrChanged();
}

QString RootUIControl::setScreenOrientation(int orientation)
{
    Q_UNUSED(orientation)
    return QStringLiteral("OOPS");
}

void RootUIControl::sendMail(const QString &data, const QDateTime &_first, const QDateTime &_last)
{
    saveChartHistory(data, _first, _last);
}

ModalBar *RootUIControl::asBar(QQuickItem *item)
{
    auto *bar = qobject_cast<ModalBar *>(item);
    if (item && !bar) {
        qDebug().noquote() << "Not a modal bar:" << item->metaObject()->className();
        delete item;
    }
    return bar;
}

ModalBar *RootUIControl::createBarFromProject(const QString &name, const QVariantMap &options)
{
    if (!QuorView::instance())
        return nullptr;
    const QString url = archiveUrl(QStringLiteral("file:/%1/%2.qml"), name, sessionFolder().path());
    return url.isEmpty() ? nullptr : asBar(createFromUrl(url, options));
}

QUrl RootUIControl::projectResourceUrl(const QString &name)
{
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".qml") : name;
    const QString url = archiveUrl(QStringLiteral("file:/%1/resources/%2"), file,
                                   sessionFolder().path() + QStringLiteral("/resources"));
    return url.isEmpty() ? QUrl() : QUrl::fromLocalFile(QFileInfo(QUrl(url).toLocalFile()).canonicalFilePath());
}

ModalBar *RootUIControl::createBar(const QString &name, const QVariantMap &options)
{
    return asBar(createItem(name, options));
}

QQuickItem *RootUIControl::createItem(const QString &name, const QVariantMap &options)
{
    if (!QuorView::instance())
        return nullptr;
    QString url;
    if (name.startsWith(QLatin1String("mnemo:"))) {
        url = archiveUrl(QStringLiteral("file:/%1/resources/%2.qml"), name.mid(6),
                         sessionFolder().path() + QStringLiteral("/resources"));
        if (url.isEmpty())
            return nullptr;
    } else if (name.startsWith(QLatin1String("qrc"))) {
        url = name;
    } else {
        url = QStringLiteral("qrc:/%1.qml").arg(name);
    }
    return createFromUrl(url, options);
}

QQuickItem *RootUIControl::createFromUrl(const QString &url, const QVariantMap &options)
{
    QObject *object = createObjectFromUrl(url, options);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (object && !item) {
        qDebug().noquote() << url << "is not an item";
        delete object;
    }
    return item;
}

QQuickWindow *RootUIControl::createWindow(const QString &name)
{
    const QString url = QStringLiteral("qrc:/%1.qml").arg(name);
    QObject *object = createObjectFromUrl(url, QVariantMap());
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (object && !window) {
        qDebug().noquote() << url << "is not a window";
        delete object;
        return nullptr;
    }
    if (!window)
        return nullptr;
    // Made in this item's context, which lives as long as the page: the
    // bar that asked for it may go at once.
    static_cast<QObject *>(window)->setParent(this);
    // Its images are the process's cache too.
    PixmapCacheTrim::watch(window);
    // Never larger than the free part of the main window's screen, and on it.
    if (QScreen *screen = this->window() ? this->window()->screen() : nullptr) {
        const QRect free = screen->availableGeometry();
        QRect place(QPoint(), window->size().boundedTo(free.size()));
        place.moveCenter(free.center());
        window->setScreen(screen);
        window->setGeometry(place);
    }
    connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible)
            window->deleteLater();
    });
    // Its pages read the project: it goes with it. Hidden at once, so that
    // nobody works in it while the next project loads (in event loops of
    // its own, through the next login); deleted once the code that runs
    // now has returned, which may be the window's own (a change of project
    // started from one of its pages).
    connect(this, &RootUIControl::projectChanged, window, [window] {
        window->hide();
        window->deleteLater();
    });
    return window;
}

QObject *RootUIControl::createObjectFromUrl(const QString &url, const QVariantMap &options)
{
    QuorView *view = QuorView::instance();
    if (!view)
        return nullptr;
    QQmlComponent component(view, QUrl(url), QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        qDebug().noquote() << (component.isError() ? component.errorString() : url + QStringLiteral(": not loaded"));
        return nullptr;
    }
    QQmlContext *context = QQmlEngine::contextForObject(this);
    QObject *object = component.beginCreate(context ? context : view->rootContext());
    if (!object || component.isError()) {
        qDebug().noquote() << component.errorString();
        delete object;
        return nullptr;
    }

    QVariantMap converted = options;
    for (auto it = converted.begin(); it != converted.end();) {
        const QByteArray key = it.key().toLocal8Bit();
        const int index = object->metaObject()->indexOfProperty(key.constData());
        const int type = index >= 0 ? object->metaObject()->property(index).userType() : QMetaType::UnknownType;
        QVariant &value = it.value();
        // Script values (objects and arrays handed over from QML) as plain variants.
        if (value.userType() == qMetaTypeId<QJSValue>())
            value = value.value<QJSValue>().toVariant();
        // An option naming no property stays: the engine reports it below.
        if (index < 0 || value.userType() == type) {
            ++it;
            continue;
        }
        if (type == QMetaType::QVariant) {
            // Any value fits a var property; a container keeps its shape.
            // Taken through the iterables: convert() does not walk a
            // registered container (a std::vector of gadgets came out empty).
            if (value.canConvert(QMetaType::QVariantMap))
                value = value.value<QVariantMap>();
            else if (value.canConvert(QMetaType::QVariantHash))
                value = value.value<QVariantHash>();
            else if (value.canConvert(QMetaType::QVariantList))
                value = value.value<QVariantList>();
        } else if (value.canConvert(type)) {
            value.convert(type);
        } else {
            // Never reinterpreted as the property's type.
            qDebug().noquote() << "Option" << it.key() << "dropped: a" << value.typeName() << "does not fit"
                               << QMetaType::typeName(type) << "in" << url;
            it = converted.erase(it);
            continue;
        }
        ++it;
    }
    component.setInitialProperties(object, converted);
    component.completeCreate();
    if (component.isError()) {
        qDebug().noquote() << component.errorString();
        delete object;
        return nullptr;
    }
    // The caller (or the bar itself) decides when it goes, never the
    // script engine's collector.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

void RootUIControl::releaseItem(QQuickItem **ppItem)
{
    if (!ppItem || !*ppItem)
        return;
    (*ppItem)->setParentItem(nullptr);
    (*ppItem)->deleteLater();
    *ppItem = nullptr;
}

ModalBar *RootUIControl::createPreferencesBar(const QString &pageName)
{
    ModalBar *bar = createBar(QStringLiteral("Classic/Preferences/PreferencesModalBar"), QVariantMap());
    if (bar && !pageName.isEmpty())
        QMetaObject::invokeMethod(bar, "selectPage", Q_ARG(QVariant, QVariant(pageName)));
    return bar;
}

QString RootUIControl::sessionDir()
{
    return sessionFolder().path();
}

} // namespace Quor::Ferlo::Engine
