/*
 * Carries requests for chart history from a viewer to an entity's unit and brings the answers
 * back. A source asks its parent assistant, whose requestChart sends the owning entity either an
 * item or a framed variable. Answer items come in at the storage, which finds the assistant by the
 * item's tag and passes on its routes, so that the proxies of the sources get the data. Routes
 * exist only after bind, so sources are set first and bind follows; a source swapped later takes
 * over its route.
 */
#include "logic/entities/history/chartassistant.h"

#include "bam/history/cvsstring.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/equipmentshell.h"
#include "synchronizer/pendingsession.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/itemfactories.h"

#include <QJsonDocument>

namespace Quor::Ferlo::Logic::Entities {

namespace {

const QPair<QString, QString> candlesRoute(QStringLiteral("candles"), QStringLiteral("json"));
const QPair<QString, QString> rawRoute(QStringLiteral("raw"), QStringLiteral("cvs"));

// Items whenever the protocol speaks them, the owner has no chart variable
// or the newer interface asks for them; else the framed variable.
bool sendsItems(int variableIndex)
{
    // A Demo project follows its own switch and ignores useTolvexProto. With Demo,
    // useJSONPacketsInDemo off, index 3 and interfaceV5 off, the result is false and variable 3 is
    // posted; index -1 would make it true.
    const EntityOptions options = EntityOptions::current();
    const bool items = options.projectSrc == EntityOptions::Demo ? options.useJSONPacketsInDemo
                                                                  : options.useTolvexProto;
    return items || variableIndex < 0 || options.interfaceV5;
}

} // namespace

RawDBDataSource::RawDBDataSource(QObject *parent)
    : QObject(parent)
    , m_key(QUuid::createUuid())
    , m_proxy(this)
{
}

RawDBDataSource::~RawDBDataSource() = default;

void RawDBDataSource::request(const QDateTime &from, const QDateTime &to)
{
    // The parent is looked up on each call because setRawSource may give the source a new one. A
    // parent that is no requester makes the call do nothing.
    auto *requester = qobject_cast<Bam::IChartRequester *>(parent());
    if (!requester)
        return;
    Bam::ChartRequest chart;
    chart.algorithm = Bam::Algorithm::raw;
    chart.startTime = from;
    chart.endTime = to;
    if (EntityOptions::current().useInternalChartKey)
        chart.key = new QValueShell<QUuid>(m_key);
    requester->requestChart(chart);
}

void RawDBDataSource::updateHistory(const QJsonValue &data, const QDateTime &, const QUuid &)
{
    Bam::CVSString text;
    text.fill(data);
    emit historyReady(text.text);
}

ChartAssistant::ChartAssistant(QObject *parent, EquipmentShell *owner, int variableIndex, int unitClass,
                               const QString &tag)
    : QObject(parent)
    , m_owner(owner)
    , m_variableIndex(variableIndex)
    , m_unitClass(unitClass)
    , m_tag(tag)
{
}

ChartAssistant::~ChartAssistant()
{
    // Both sources are also children of the assistant. Deleting them here ends them while the
    // assistant's members still exist; a deleted child leaves its parent's list, so ~QObject does
    // not delete it again.
    delete m_rawSource;
    m_rawSource = nullptr;
    delete m_chartSource;
    m_chartSource = nullptr;
}

void ChartAssistant::setChartSource(ChartDSrcReader *source)
{
    // Setting the same source again must stop here, or the delete below would destroy the object
    // about to be kept.
    if (source == m_chartSource)
        return;
    delete m_chartSource;
    m_chartSource = source;
    if (source)
        source->setParent(this);
    // A bound assistant routes to the new source at once, never to the deleted one.
    if (m_routes.contains(candlesRoute))
        m_routes.insert(candlesRoute, source ? source->proxy() : nullptr);
}

void ChartAssistant::setRawSource(RawDBDataSource *source)
{
    if (source == m_rawSource)
        return;
    delete m_rawSource;
    m_rawSource = source;
    if (source)
        source->setParent(this);
    // The route's presence shows that bind has run for a raw source, so the connection is made
    // here; otherwise it is left to bind. A null source keeps the key with a null proxy, which
    // lets a later source be routed and connected.
    if (m_routes.contains(rawRoute)) {
        m_routes.insert(rawRoute, source ? source->proxy() : nullptr);
        if (source)
            connect(source, &RawDBDataSource::historyReady, this, &ChartAssistant::getMailData);
    }
}

void ChartAssistant::bind(Synchronizer::PendingSession *session)
{
    if (m_chartSource)
        m_routes.insert(candlesRoute, m_chartSource->proxy());
    if (m_rawSource)
        m_routes.insert(rawRoute, m_rawSource->proxy());
    // Without a session the source stays unpaused.
    if (session && m_chartSource) {
        // stateChanged tells only of later changes, so the present state is handed over once by
        // hand.
        m_chartSource->onSessionStateChanged(session->state());
        connect(session, &Synchronizer::PendingSession::stateChanged, m_chartSource,
                &ChartDSrcReader::onSessionStateChanged);
    }
    // Each call adds a connection, so bind has to run once per raw source; after a second call
    // getMailData would run twice for one answer.
    if (m_rawSource)
        connect(m_rawSource, &RawDBDataSource::historyReady, this, &ChartAssistant::getMailData);
}

void ChartAssistant::requestChart(const Bam::ChartRequest &request)
{
    if (!m_owner)
        return;
    const QJsonObject json = request.save();
    if (!sendsItems(m_variableIndex)) {
        m_owner->postLocalJson(m_variableIndex, json, true);
        return;
    }
    // Only a null tag takes the untagged address. An empty tag that is not null goes to
    // taggedAddress.
    Zenkot::Address *address =
        m_tag.isNull() ? m_owner->address(m_unitClass, true) : m_owner->taggedAddress(m_unitClass, m_tag, true);
    Zenkot::SynItem *item =
        Zenkot::detail::makeItem(Zenkot::Action::run, address, new Zenkot::AtomData<QJsonObject>(json));
    // A request for history reads; a Reviewer may send it.
    item->query = true;
    QVector<Zenkot::SynItem *> items{item};
    m_owner->send(items);
}

void ChartAssistant::setInfo(const QString &name, const QString &type, const QString &param)
{
    m_name = name;
    m_type = type;
    m_param = param;
}

void ChartAssistant::setShow(bool show)
{
    if (show == m_show)
        return;
    m_show = show;
    emit showChanged();
}

void ChartAssistant::start()
{
    setShow(true);
}

void ChartAssistant::stop()
{
    setShow(false);
}

void ChartAssistant::requestMailData(const QDateTime &from, const QDateTime &to)
{
    // Stored before the request goes out, because getMailData reports the range from these members
    // and not from the answer.
    m_mailFrom = from;
    m_mailTo = to;
    if (m_rawSource)
        m_rawSource->request(from, to);
}

void ChartAssistant::getMailData(const QString &data)
{
    emit mailInRequest(false);
    emit mailDataReady(data, m_mailFrom, m_mailTo);
}

ChartAssistantStorage::ChartAssistantStorage(QObject *parent)
    : QObject(parent)
{
}

ChartAssistantStorage::~ChartAssistantStorage()
{
    // The destroyed handlers use both maps, so they are cut while the maps exist; assistants
    // parented to the storage are deleted only later, in ~QObject.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
}

ChartAssistant *ChartAssistantStorage::find(const QString &tag) const
{
    return m_assistants.value(tag.isNull() ? QString(QLatin1String("")) : tag);
}

ChartAssistant *ChartAssistantStorage::assistant(QObject *requester, IChartAssistantMgr *mgr, const QString &tag)
{
    if (requester == this || !mgr)
        return nullptr;
    // The map keeps the null and the empty tag as one key.
    const QString key = tag.isNull() ? QString(QLatin1String("")) : tag;
    QObject *parent = requester ? requester : this;
    if (ChartAssistant *kept = m_assistants.value(key)) {
        if (kept->parent() == parent)
            return kept;
        // The destroyed handler runs within this delete and takes the tag out of both maps. If mgr
        // then creates nothing, the tag is left without an assistant.
        delete kept;
    }
    ChartAssistant *created = mgr->createAssistant(parent);
    if (!created)
        return nullptr;
    m_assistants.insert(key, created);
    disconnect(m_connections.value(key));
    m_connections.insert(key, connect(
                                  created, &QObject::destroyed, this,
                                  [this, key, created] {
                                      // Only the address is compared, as the object is being
                                      // destroyed; an entry that already holds another assistant
                                      // stays. The direct connection runs this inside the
                                      // destructor, so find does not return a dangling pointer
                                      // afterwards.
                                      if (m_assistants.value(key) == created) {
                                          m_assistants.remove(key);
                                          m_connections.remove(key);
                                      }
                                  },
                                  Qt::DirectConnection));
    return created;
}

void ChartAssistantStorage::emitCurrent(double value, bool valid, const QDateTime &time, bool reset,
                                        const QString &tag)
{
    ChartAssistant *assistant = find(tag);
    if (!assistant || !assistant->chartDS())
        return;
    emit assistant->chartDS()->proxy()->updateCurrent(QPair<qreal, bool>(value, valid), time, reset);
}

void ChartAssistantStorage::updateCurrent(const QVariant &value, bool valid, const QDateTime &time, bool reset,
                                          const QString &tag)
{
    bool ok = false;
    // A double is taken as it is, other types must convert: the text 12.5 becomes a number, while
    // abc is dropped.
    const double number = value.userType() == QMetaType::Double ? value.toDouble() : value.toDouble(&ok);
    if (value.userType() != QMetaType::Double && !ok)
        return;
    emitCurrent(number, valid, time, reset, tag);
}

void ChartAssistantStorage::updateCurrent(const QJsonValue &value, bool valid, const QDateTime &time, bool reset,
                                          const QString &tag)
{
    // No conversion here, unlike the QVariant overload: a JSON string holding 12.5 is dropped.
    if (!value.isDouble())
        return;
    emitCurrent(value.toDouble(), valid, time, reset, tag);
}

void ChartAssistantStorage::readSynItem(const Zenkot::SynItem &item)
{
    // An item without an address counts as one with a null tag.
    const QString tag = item.address() ? item.address()->tag : QString();
    ChartAssistant *assistant = find(tag);
    if (!assistant)
        return;
    // Anything but a JSON object is no answer.
    const auto *payload = dynamic_cast<const Zenkot::AtomData<QJsonObject> *>(item.data());
    if (!payload)
        return;
    Bam::emitChartHistory(payload->value, item.timestamp, assistant->routes());
}

} // namespace Quor::Ferlo::Logic::Entities
