#include "engine/gadgets.h"

#include "bam/location.h"
#include "engine/charts/chartview.h"
#include "engine/ffmpeg/videoplayer.h"
#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/climate/tmpsensor.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/media/cameraobject.h"
#include "system/coreoptions.h"

#include <QColor>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace Quor::Ferlo::Logic::Gadjets {

namespace {

constexpr int gadgetHandlingGroup = 7;
constexpr int gadgetClimateGroup = 4;

// The first T below object, nearest first, over the item tree and the
// QObject children both: QML declares some children without a QObject
// parent and others without a parent item.
template<typename T>
T *gadgetPartIn(QObject *object)
{
    if (!object)
        return nullptr;
    QList<QObject *> below = object->children();
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems()) {
            if (!below.contains(child))
                below.append(child);
        }
    }
    for (QObject *child : qAsConst(below)) {
        if (auto *part = qobject_cast<T *>(child))
            return part;
    }
    for (QObject *child : qAsConst(below)) {
        if (T *part = gadgetPartIn<T>(child))
            return part;
    }
    return nullptr;
}

Engine::Charts::Chart *gadgetChartIn(QObject *object) { return gadgetPartIn<Engine::Charts::Chart>(object); }

} // namespace

namespace {

// The FFmpeg player inside a camera item, when it plays with that one.
Engine::FFmpeg::VideoPlayer *gadgetPlayerIn(QObject *object)
{
    return gadgetPartIn<Engine::FFmpeg::VideoPlayer>(object);
}

} // namespace

QString videoCauseText(int cause, const QString &detail)
{
    using Engine::FFmpeg::StreamState;
    QString text;
    switch (cause) {
    case StreamState::NoCause: return QString();
    case StreamState::Refused: text = Engine::Langpack::textOf("videoCauseRefused"); break;
    case StreamState::NoLibrary: text = Engine::Langpack::textOf("videoCauseNoLibrary"); break;
    case StreamState::Unreachable: text = Engine::Langpack::textOf("videoCauseUnreachable"); break;
    case StreamState::Broken: text = Engine::Langpack::textOf("videoCauseBroken"); break;
    default: return Engine::Langpack::textOf("videoCauseUnsupported");
    }
    return text.arg(detail.isEmpty() ? QStringLiteral("?") : detail);
}

CameraWidget::CameraWidget(const Bam::Widget &record, QObject *parent) : Widget(record, parent)
{
    setGroup(gadgetHandlingGroup);
    setUrl(QUrl(QStringLiteral("qrc:/Classic/Widgets/CameraWidget.qml")));
}

CameraWidget::~CameraWidget() = default;

QString CameraWidget::streamUrl() const
{
    const auto *camera = qobject_cast<const Entities::CameraObject *>(object());
    return camera ? camera->path() : QString();
}

QQuickItem *CameraWidget::createItem(QQuickItem *parent)
{
    QQuickItem *item = Widget::createItem(parent);
    const auto *camera = qobject_cast<const Entities::CameraObject *>(object());
    if (!item || !camera)
        return item;
    item->setProperty("camName", title());
    // The camera may ask for the other player; the item picks it before playing.
    item->setProperty("player", camera->player());
    play();
    return item;
}

void CameraWidget::play()
{
    auto *camera = qobject_cast<const Entities::CameraObject *>(object());
    QQuickItem *shown = item();
    if (!camera || !shown)
        return;
    QMetaObject::invokeMethod(shown, "play", Q_ARG(QVariant, camera->path()), Q_ARG(QVariant, camera->codec()));
    // The player exists from the first play on (Qt Multimedia's has no
    // states to follow: it is left to itself).
    Engine::FFmpeg::VideoPlayer *player = gadgetPlayerIn(shown);
    if (player == m_player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (player) {
        connect(player, &Engine::FFmpeg::VideoPlayer::causeChanged, this, &CameraWidget::followPlayer);
        connect(player, &Engine::FFmpeg::VideoPlayer::liveChanged, this, &CameraWidget::followPlayer);
        followPlayer();
    }
}

// Until its picture is live, the item says why it is not. Trying again is
// the stream's own business.
void CameraWidget::followPlayer()
{
    QQuickItem *shown = item();
    const Engine::FFmpeg::VideoPlayer *player = m_player;
    if (!shown || !player)
        return;
    shown->setProperty("cause", player->live() ? QString() : videoCauseText(player->cause(), player->causeDetail()));
}

void CameraWidget::release()
{
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = nullptr;
    if (QQuickItem *shown = item()) {
        disconnect(shown, nullptr, this, nullptr);
        QMetaObject::invokeMethod(shown, "stop");
    }
    Widget::release();
}

void CameraWidget::clicked()
{
    auto *camera = qobject_cast<Entities::CameraObject *>(object());
    Engine::RootUIControl *root = Engine::RootUIControl::instance();
    if (!camera || !root)
        return;
    const QVariantMap options{{QStringLiteral("cameras"), QVariantList{QVariant::fromValue<QObject *>(camera)}},
                              {QStringLiteral("current"), 0}};
    if (Engine::ModalBar *bar = root->createBar(QStringLiteral("Classic/Subginery/Handling/CameraViewerModalBar"), options))
        bar->open();
}

ChartWidget::ChartWidget(const Bam::Widget &record, QObject *parent) : Widget(record, parent)
{
    setGroup(gadgetClimateGroup);
    setUrl(QUrl(QStringLiteral("qrc:/Classic/Widgets/ChartWidget.qml")));
}

ChartWidget::~ChartWidget() = default;

Engine::Charts::Chart *ChartWidget::findChart(QQuickItem *item)
{
    return gadgetChartIn(item);
}

Entities::IChartAssistantMgr *ChartWidget::sensor() const
{
    return dynamic_cast<Entities::TmpSensorObject *>(object());
}

QQuickItem *ChartWidget::createItem(QQuickItem *parent)
{
    QQuickItem *item = Widget::createItem(parent);
    if (!item)
        return nullptr;
    item->setProperty("title", title());
    setUpChart(item);
    return item;
}

Engine::Charts::Chart *ChartWidget::setUpChart(QQuickItem *item)
{
    Entities::IChartAssistantMgr *source = sensor();
    Engine::Charts::Chart *chart = source ? findChart(item) : nullptr;
    if (!chart)
        return nullptr;
    Entities::ChartAssistant *assistant = source->assistant(this);
    if (!assistant)
        return nullptr;
    chart->setAssistants({assistant});
    chart->show(0, 0, QColor(Qt::red));
    chart->show(0, 1, QColor(Qt::red));
    return chart;
}

void ChartWidget::releaseChart(QQuickItem *item)
{
    Engine::Charts::Chart *chart = findChart(item);
    if (!chart)
        return;
    QList<QPointer<Entities::ChartAssistant>> held;
    for (Entities::ChartAssistant *assistant : chart->assistants())
        held << assistant;
    chart->release();
    // The view only schedules its assistants' deletion; the sensor would
    // hand such a doomed assistant of ours to the next chart.
    for (const QPointer<Entities::ChartAssistant> &assistant : qAsConst(held)) {
        if (assistant && assistant->parent() == this)
            delete assistant.data();
    }
}

void ChartWidget::release()
{
    releaseChart(item());
    Widget::release();
}

void ChartWidget::barChartSetUp(QQuickItem *bar)
{
    Engine::Charts::Chart *chart = setUpChart(bar);
    if (!chart)
        return;
    // The sensor keeps one assistant per requester: when the bar's chart
    // goes it takes that assistant along, shared with our own chart when it
    // kept its own. Our chart then gets a fresh one.
    QPointer<Entities::ChartAssistant> assistant = chart->assistants().empty() ? nullptr : chart->assistants().front();
    connect(chart, &QObject::destroyed, this, [this, assistant] {
        if (assistant && assistant->parent() == this)
            delete assistant.data();
        // A view keeps a gone assistant's place as null.
        Engine::Charts::Chart *own = findChart(item());
        const auto &held = own ? own->assistants() : Engine::Charts::ChartView::Assistants();
        if (own && std::all_of(held.begin(), held.end(), [](const auto *kept) { return !kept; }))
            setUpChart(item());
    });
}

void ChartWidget::clicked()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    if (options && !options->useInternalChartKey())
        releaseChart(item());
    Engine::RootUIControl *root = Engine::RootUIControl::instance();
    Engine::ModalBar *bar =
        root ? root->createBar(QStringLiteral("Classic/Subginery/Climate/TemperatureGraphModalBar")) : nullptr;
    if (!bar)
        return;
    // Once the bar's open animation has finished; not after this gadget went.
    QPointer<Engine::ModalBar> opened(bar);
    connect(bar, &Engine::ModalBar::opened, this, [this, opened] {
        if (opened)
            barChartSetUp(opened);
    });
    bar->open();
}

void registerGadgetKinds()
{
    Engine::WidgetKinds::registerKind(Bam::EngineryType::Camera,
                                      [](const Bam::Widget &record) { return new CameraWidget(record); });
    Engine::WidgetKinds::registerKind(Bam::EngineryType::TemperatureSensor,
                                      [](const Bam::Widget &record) { return new ChartWidget(record); });
}

} // namespace Quor::Ferlo::Logic::Gadjets
