/*
 * Turns journal records into display rows and serves them to views as a list model.
 * HistoryGrid::update receives each announced change; for an insertion it makes one row per record
 * through makeRow, which takes the current HistoryRowContext and lets a RowBuilder fill the row.
 * The builder starts in build, branches to enginery or subginery, and asks keep() what to do
 * whenever a record does not fit the project. A refused record becomes a null entry in m_rows, so
 * code that reads m_rows must expect nulls. The grid is the QObject parent of its rows.
 */
#include "engine/history/historygrid.h"

#include "app/enumhelpers.h"
#include "bam/attributes/engineryattributes.h"
#include "engine/gridvaluesresolver.h"
#include "engine/history/historygridperiodlimiter.h"
#include "engine/quorview.h"
#include "logic/entities/history/journalassistant.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "zenkot/classid.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Quor::Ferlo::Engine {

namespace {

using System::UnexpectedRowView;

// Holds the one provider that setProvider writes and current() reads. It returns a reference to a
// function-local static, which is built on first use, so no order of static initialisation
// matters. An empty function means that no provider is installed.
std::function<HistoryRowContext()> &contextProvider()
{
    static std::function<HistoryRowContext()> provider;
    return provider;
}

// Gives the plain text of a JSON value, which customValueDisplay may later replace. Strings come
// out without quotes, while arrays and objects become compact JSON on one line.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Six significant digits hide floating-point noise but switch large numbers to exponent
        // form: 21.5 gives "21.5", and 1234567 gives "1.23457e+06".
        return QString::number(value.toDouble(), 'g', 6);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("unknown");
}

// A title replaces the unit only when it is set.
void takeTitle(QString &unit, const QString &title)
{
    // The test is isNull, not isEmpty, so a title that is set but empty still replaces the unit
    // with blank text.
    if (!title.isNull())
        unit = title;
}

// The parameter record of list whose name is name; null when none.
template<typename T>
const T *named(const JsonRecordList<T> &list, const QString &name)
{
    for (const auto &entry : list)
        if (entry && entry->name == name)
            return entry.constData();
    return nullptr;
}

// A flag that is absent counts as false, so a parameter without a loggable setting is treated like
// one that is not loggable.
bool isTrue(const QSharedDataPointer<QValueShell<bool>> &flag)
{
    return flag && flag->value;
}

// Resolves one record into a row; every "apply the policy" of the rules is
// keep(), which is false when the record is dropped.
class RowBuilder
{
public:
    RowBuilder(const HistoryRowContext &context, HistoryGridRow *row) : c(context), row(row) {}

    // Applies unexpectedRowView to a record that breaks a rule. Hide keeps the row but marks it,
    // Show keeps it unmarked, and Drop returns false, which callers must pass on so that makeRow
    // discards the row. With Hide or Show the caller carries on and fills in what it can, so
    // keep() may run several times for one row.
    bool keep()
    {
        switch (c.unexpectedRowView) {
        case UnexpectedRowView::Hide:
            row->isHidden = true;
            return true;
        case UnexpectedRowView::Show:
            return true;
        case UnexpectedRowView::Drop:
            break;
        }
        return false;
    }

    bool build(const Bam::JournalRecord &record);

private:
    bool enginery(const Bam::JournalEquipmentRecordData &data, const QJsonValue &value, bool hasValue);
    bool subginery(const Bam::JournalEquipmentRecordData &data, const QJsonValue &value, bool hasValue);
    bool engineryUnit(const Bam::Enginery &enginery, const Bam::JournalEquipmentRecordData &data,
                      const QJsonValue &value, bool hasValue);
    // A loggable parameter (metric or form): kept when loggable or ignored.
    template<typename P>
    bool loggableParam(const P *param)
    {
        if (!param)
            return keep();
        // The order of the operands matters: keep() can mark the row hidden, so it must run only
        // when neither ignoreLoggable nor the loggable flag has already accepted the parameter.
        const bool kept = c.ignoreLoggable || isTrue(param->loggable) || keep();
        if (kept)
            takeTitle(row->unit, param->title);
        return kept;
    }

    // Held by reference, so the context must outlive the builder. makeRow meets this by using the
    // builder only within one expression.
    const HistoryRowContext &c;
    HistoryGridRow *row;
};

// Fills the fields common to all equipment records, then hands over by target: engineryID wins
// over locationID, and a record with neither keeps only its sender. A record without data is
// refused whatever the policy says, while one of another type goes through keep() with just its
// timestamp set.
bool RowBuilder::build(const Bam::JournalRecord &record)
{
    const auto *data = dynamic_cast<const Bam::JournalEquipmentRecordData *>(record.data());
    if (!record.data())
        return false;
    row->timestamp = record.time;
    if (record.type != Bam::JournalRecordType::Equipment || !data)
        return keep();
    // Negative ids are folded onto non-negative ones by bitwise complement: -1 becomes 0 and -5
    // becomes 4.
    row->id = data->id < 0 ? ~data->id : data->id;
    row->eventType = data->type;
    // Event types -2, -1, 1 and 2 are the expected ones. Any other, such as 0, is left to the
    // policy, and the row retains that number if it is kept.
    if (row->eventType != -2 && row->eventType != -1 && row->eventType != 1 && row->eventType != 2 && !keep())
        return false;
    row->unit = data->unit;
    row->invalid = data->invalid;
    const QJsonValue value = data->data.value(QLatin1String("value"));
    // An invalid record counts as having no value even when one is present, so the row's value
    // text stays empty and no custom display is looked up.
    const bool hasValue = data->data.contains(QLatin1String("value")) && !data->invalid;
    if (hasValue)
        row->value = valueText(value);

    if (data->engineryID)
        return enginery(*data, value, hasValue);
    if (data->locationID)
        return subginery(*data, value, hasValue);
    if (!keep())
        return false;
    Auth::senderDisplayName(data->sender.constData(), row->displayName);
    return true;
}

// Resolves the target by id: index position first, then the entry in root->engineries. The steps
// before the lookup need only the id, so a row whose enginery is not in the project still gets its
// entityId and value, and is named by number, for example "EID:42".
bool RowBuilder::enginery(const Bam::JournalEquipmentRecordData &data, const QJsonValue &value, bool hasValue)
{
    const qint32 id = data.engineryID->value;
    row->entityId = id;
    if (hasValue && c.root && c.index)
        Bam::customValueDisplay(id, data.unit, value, row->value, *c.root, *c.index);
    const int position = c.index ? c.index->engineryIndex(id) : -1;
    const Bam::Enginery *enginery =
        c.root && position >= 0 && position < c.root->engineries.size() ? c.root->engineries.at(position).constData()
                                                                        : nullptr;
    // Past this check both c.root and c.index are known to be set, since a non-null enginery needs
    // them both. The dereferences below depend on that.
    if (!enginery) {
        if (!keep())
            return false;
        row->entityName = QStringLiteral("EID:%1").arg(id);
        return true;
    }
    QList<qint32> locations;
    Bam::engineryLocations(id, row->location, locations, *c.root, *c.index);
    row->locations.assign(locations.cbegin(), locations.cend());
    row->entityName = enginery->displayName();
    const qint32 customType = Bam::customTypeIdOf(id, *c.root, *c.index);
    // A custom type wins when there is one. Otherwise the built-in type is used only if
    // enableEngineryDefaultType is on, and the row has -1 if it is off.
    row->engineryType = customType >= 0 ? customType : c.enableEngineryDefaultType ? int(enginery->type) : -1;
    row->subgineryType = int(enginery->subgineryType(true));
    if (!engineryUnit(*enginery, data, value, hasValue))
        return false;
    Auth::senderDisplayName(data.sender.constData(), row->displayName);
    return true;
}

// Checks the unit path against the enginery's attributes and swaps the raw unit for a configured
// title. The path is split at slashes: for an Indicator, "Metrics/temp" is looked up as the class
// Indicator_Metrics and then as the metric named "temp". A path with no second part cannot name a
// parameter and goes to keep().
bool RowBuilder::engineryUnit(const Bam::Enginery &enginery, const Bam::JournalEquipmentRecordData &data,
                              const QJsonValue &value, bool hasValue)
{
    using E = Bam::EngineryType;
    namespace Z = Zenkot;
    const QStringList parts = data.unit.split(QLatin1Char('/'));
    bool known = false;
    int classId = tryEnumKeyToValue<Z::ClassId::Enum>(
        enumValueToKey(enginery.type) + QLatin1Char('_') + parts.first(), &known);
    if (!known) {
        if (!keep())
            return false;
        classId = 0;
    }
    const Bam::Attributes *attributes = enginery.attributes().constData();
    switch (enginery.type) {
    case E::Indicator: {
        const auto *indicator = dynamic_cast<const Bam::IndicatorAttributes *>(attributes);
        if (!indicator || parts.size() < 2)
            return keep();
        // Metrics must be loggable to pass without the policy. Alarms below need only exist by
        // name, and their value text is rewritten even when the alarm is then not found.
        if (classId == Z::ClassId::Indicator_Metrics)
            return loggableParam(named(indicator->metrics, parts.at(1)));
        if (classId == Z::ClassId::Indicator_Alarms) {
            if (hasValue)
                GridValuesResolver::alertValueText(value, row->value);
            const Bam::AlarmParams *alarm = named(indicator->alarms, parts.at(1));
            if (!alarm)
                return keep();
            takeTitle(row->unit, alarm->title);
            return true;
        }
        return keep();
    }
    case E::Editor: {
        const auto *editor = dynamic_cast<const Bam::EditorAttributes *>(attributes);
        if (!editor || parts.size() < 2 || classId != Z::ClassId::Editor_Forms || editor->forms.isEmpty())
            return keep();
        return loggableParam(named(editor->forms, parts.at(1)));
    }
    case E::Button: {
        const auto *button = dynamic_cast<const Bam::ButtonAttributes *>(attributes);
        // Read straight from the data rather than through hasValue, so an invalid record that
        // carries a value still selects a title.
        const QJsonValue pressed = data.data.value(QLatin1String("value"));
        if (!button || classId != Z::ClassId::Button_On || !data.data.contains(QLatin1String("value")))
            return keep();
        // A value that is not a boolean and survives the policy takes the "off" title, because
        // toBool() returns false for it.
        if (!pressed.isBool() && !keep())
            return false;
        const auto &params = pressed.toBool() ? button->on : button->off;
        if (params)
            takeTitle(row->unit, params->title);
        return true;
    }
    default:
        return c.ignoreLoggable || keep();
    }
}

// Resolves a record addressed by location. With useTokenLocationID the number is a location, and
// the subginery is found from it together with the record's subgineryType; without it the number
// is used directly as the subginery id. The fallback names show which step failed: "LID:7" when
// location 7 gave no match, "SID:7" when id 7 is not in the project.
bool RowBuilder::subginery(const Bam::JournalEquipmentRecordData &data, const QJsonValue &value, bool hasValue)
{
    row->isSubginery = true;
    const qint32 locationId = data.locationID->value;
    qint32 id = locationId;
    if (c.useTokenLocationID) {
        // Without a type the pair cannot be looked up, and the record is dropped here without
        // asking the policy.
        if (!data.subgineryType)
            return false;
        id = c.index ? c.index->subgineryIndexAt(locationId, data.subgineryType->value) : -1;
        if (id == -1) {
            if (!keep())
                return false;
            row->entityName = QStringLiteral("LID:%1").arg(locationId);
            return true;
        }
    }
    row->entityId = id;
    if (hasValue && c.root && c.index)
        Bam::customValueDisplay(id, data.unit, value, row->value, *c.root, *c.index);
    const int position = c.index ? c.index->subgineryIndex(id) : -1;
    const Bam::Subginery *subginery = c.root && position >= 0 && position < c.root->subgineries.size()
                                          ? c.root->subgineries.at(position).constData()
                                          : nullptr;
    if (!subginery) {
        if (!keep())
            return false;
        row->entityName = QStringLiteral("SID:%1").arg(id);
        return true;
    }
    // The room the group belongs to.
    QList<qint32> locations;
    Bam::locationTitle(subginery->locationID, row->location, locations, *c.root, *c.index);
    row->locations.assign(locations.cbegin(), locations.cend());
    row->entityName = subginery->displayName();
    row->subgineryType = int(subginery->type);
    bool known = false;
    tryEnumKeyToValue<Zenkot::ClassId::Enum>(
        enumValueToKey(subginery->type) + QLatin1Char('_') + data.unit.section(QLatin1Char('/'), 0, 0), &known);
    if (!known && !keep())
        return false;
    // No loggable flag is consulted for a subginery: unless ignoreLoggable is on, even a row with
    // a known unit depends on the policy, and is dropped under Drop.
    if (!c.ignoreLoggable && !keep())
        return false;
    Auth::senderDisplayName(data.sender.constData(), row->displayName);
    return true;
}

} // namespace

// An installed provider replaces the whole context, settings included. Otherwise each part is
// filled only if its source exists: without a view or session, root and index stay null and
// targets fall back to their numbered names, and without CoreOptions the defaults of the struct
// apply.
HistoryRowContext HistoryRowContext::current()
{
    if (contextProvider())
        return contextProvider()();
    HistoryRowContext context;
    const QuorView *view = QuorView::instance();
    if (const Logic::LKiroUISession *session = view ? view->session() : nullptr) {
        context.root = session->root();
        context.index = session->index();
    }
    if (const System::CoreOptions *options = System::CoreOptions::instance()) {
        context.ignoreLoggable = options->ignoreLoggable();
        context.enableEngineryDefaultType = options->enableEngineryDefaultType();
        context.useTokenLocationID = options->useTokenLocationID();
        context.unexpectedRowView = options->unexpectedRowView();
    }
    return context;
}

void HistoryRowContext::setProvider(std::function<HistoryRowContext()> provider)
{
    contextProvider() = std::move(provider);
}

HistoryGrid::HistoryGrid(QObject *parent, Logic::Entities::JournalAssistant *assistant)
    : QAbstractListModel(parent), m_assistant(assistant), m_limiter(new HistoryGridPeriodLimiter(this))
{
    m_roleNames = {
        {IsHiddenRole, "ISHIDDEN"},     {IsSubgineryRole, "ISSUBGINERY"},     {IdRole, "ID"},
        {TimestampRole, "TIMESTAMP"},   {EventTypeRole, "EVENTTYPE"},         {UnitRole, "UNIT"},
        {ValueRole, "VALUE"},           {LocationRole, "LOCATION"},           {EntityNameRole, "ENTITYNAME"},
        {EngineryTypeRole, "ENGINERYTYPE"}, {SubgineryTypeRole, "SUBGINERYTYPE"}, {DisplayNameRole, "DISPLAYNAME"},
    };
}

// Rows are children and go with the grid.
HistoryGrid::~HistoryGrid() = default;

int HistoryGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

// One column per named role, which makes twelve. Adding a name to m_roleNames therefore also adds
// a column.
int HistoryGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roleNames.size();
}

HistoryGridRow *HistoryGrid::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

// A null entry in m_rows answers like an invalid index, with an empty QVariant.
QVariant HistoryGrid::data(const QModelIndex &index, int role) const
{
    const HistoryGridRow *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return QVariant();
    switch (role) {
    case IsHiddenRole:
        return row->isHidden;
    case IsSubgineryRole:
        return row->isSubginery;
    case IdRole:
        return row->id;
    case TimestampRole:
        return row->timestamp;
    case EventTypeRole:
        return row->eventType;
    case UnitRole:
        return row->unit;
    case ValueRole:
        return row->value;
    case InvalidRole:
        return row->invalid;
    case LocationRole:
        return row->location;
    case EntityNameRole:
        return row->entityName;
    case EngineryTypeRole:
        // For a subginery row this role carries the subginery type, so a reader needs
        // IsSubgineryRole to know which enumeration the number belongs to.
        return row->isSubginery ? row->subgineryType : row->engineryType;
    case SubgineryTypeRole:
        return row->subgineryType;
    case DisplayNameRole:
        return row->displayName;
    default:
        return QVariant();
    }
}

HistoryGridRow *HistoryGrid::makeRow(const Bam::JournalRecord &record, const HistoryRowContext &context)
{
    auto *row = new HistoryGridRow;
    if (RowBuilder(context, row).build(record))
        return row;
    // Plain delete is enough because the row has no parent yet and nothing else has seen it.
    delete row;
    return nullptr;
}

HistoryGridRow *HistoryGrid::makeRow(const Logic::Entities::JournalRecordHandle &record)
{
    if (!record)
        return nullptr;
    HistoryGridRow *row = makeRow(*record, HistoryRowContext::current());
    if (row)
        row->setParent(this);
    return row;
}

// Takes ownership of the rows by reparenting them. The place is clamped to the current size, and
// the range given to beginInsertRows includes its last row: three rows at 5 announce 5 to 7.
// Changes to m_rows must stay between the begin and end calls, as Qt's model contract requires.
void HistoryGrid::addRows(int at, const QVector<HistoryGridRow *> &rows)
{
    if (rows.isEmpty())
        return;
    at = qBound(0, at, m_rows.size());
    beginInsertRows(QModelIndex(), at, at + rows.size() - 1);
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i))
            rows.at(i)->setParent(this);
        m_rows.insert(at + i, rows.at(i));
    }
    endInsertRows();
}

void HistoryGrid::update(Logic::Entities::JournalDSrcWriter *writer, int first, int count)
{
    if (writer) {
        const QSharedPointer<Logic::Entities::JournalRecordVector> records = writer->records();
        if (!records || first < 0 || count <= 0)
            return;
        // Clamps the announced range to what the writer holds: with 10 records, first 8 and count
        // 5 yield two rows.
        const int end = qMin(first + count, records->size());
        QVector<HistoryGridRow *> made;
        made.reserve(qMax(0, end - first));
        for (int i = first; i < end; ++i)
            made.append(makeRow(records->at(i)));
        if (made.isEmpty())
            return;
        // Records that follow the new ones in the writer mean an insertion at first; otherwise the
        // rows are appended. With 100 records, first 0 and count 20 insert at the top, while first
        // 80 and count 20 append.
        addRows(first + count < records->size() ? qMin(first, m_rows.size()) : m_rows.size(), made);
        return;
    }
    if (first < 0) {
        beginResetModel();
        // deleteLater postpones destruction until control returns to the event loop, so receivers
        // of the model's signals can still hold a row pointer while they react.
        for (HistoryGridRow *row : qAsConst(m_rows))
            if (row)
                row->deleteLater();
        m_rows.clear();
        endResetModel();
        return;
    }
    // The end is exclusive and clamped, so with 4 rows, first 3 and count 2 remove only row 3. An
    // empty range returns before any signal.
    const int end = qMin(first + count, m_rows.size());
    if (first >= end)
        return;
    beginRemoveRows(QModelIndex(), first, end - 1);
    for (int i = first; i < end; ++i)
        if (m_rows.at(i))
            m_rows.at(i)->deleteLater();
    m_rows.remove(first, end - first);
    endRemoveRows();
}

} // namespace Quor::Ferlo::Engine
