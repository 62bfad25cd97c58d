/*
 * Connects the server entries of the inspector to their devices. For Nesk the data runs in a loop:
 * load() requests the properties unit, the unit's changed signal brings the answer back, and
 * updateProperties() parses the stored text as JSON and publishes one info object to QML. The
 * Tolvex entry only fills its rows.
 */
#include "engine/controls/hardware/serverctrls.h"

#include "bam/neskinfo/neskinfo.h"
#include "logic/entities/hardwareshell.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlfunit.h"
#include "zenkot/units/jifrlhardware.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

namespace Quor::Ferlo::Logic::HardwareControls {

NeskSrvCtrl::NeskSrvCtrl(QQuickItem *parent) : ServerCtrl(parent) {}

NeskSrvCtrl::~NeskSrvCtrl() = default;

void NeskSrvCtrl::componentComplete()
{
    ServerCtrl::componentComplete();
    if (!m_server)
        return;
    // A server without the description still shows its rows.
    updateInfo();
    m_neskServer = dynamic_cast<Zenkot::JIFRLNeskServer *>(m_server.data());
    if (!m_neskServer)
        return;
    connect(m_neskServer->properties(), &QMutable::changed, this, &NeskSrvCtrl::updateProperties);
    // For another record type the id stays 0, which load() takes as nothing to request.
    if (m_server->record().type == Bam::ServerType::Nesk)
        m_propertiesId = Zenkot::ClassId::Nesk_Properties;
    // Publishes what the unit already holds before load() asks for a newer text; the connection
    // above is made first, so a later change is not missed.
    doCancel();
    if (initialGet())
        load(true);
}

void NeskSrvCtrl::load(bool)
{
    if (m_server && m_neskServer && m_propertiesId != 0)
        m_server->requestValues(&m_propertiesId, 1);
}

void NeskSrvCtrl::doCancel()
{
    updateProperties(true);
}

void NeskSrvCtrl::updateProperties(bool settled)
{
    // An unsettled change is ignored, so the text is parsed only once its value has settled.
    if (!settled || !m_neskServer)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(m_neskServer->properties()->stored().value.toUtf8());
    if (!document.isObject())
        return;
    NeskInfo description;
    description.fill(document.object());
    if (!description.isSupported() || !description.server || description.server->listen.isEmpty())
        return;
    QJsonArray list;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < description.server->listen.size(); ++i)
        description.updateList(now, i, list);
    // Entries other than kiro3 over TCP make no list entry: nothing to show.
    if (list.isEmpty())
        return;
    // Only the first list entry is published, however many listen records were passed to
    // updateList().
    const QJsonObject first = list.first().toObject();
    if (first.contains(QLatin1String("info")))
        setProperty("serverProp", first.value(QLatin1String("info")).toObject());
}

void TolvexSrvCtrl::componentComplete()
{
    ServerCtrl::componentComplete();
    updateInfo();
}

} // namespace Quor::Ferlo::Logic::HardwareControls
