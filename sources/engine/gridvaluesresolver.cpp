/*
 * Turns raw journal and history values into text for a grid, and decides whether the subginery
 * column is worth showing. Event types go through a fixed table, alert values through enumeration
 * keys and the language pack, and enginery types through the project's own aliases first. Options,
 * session and row context are looked up at the time of the call, and each may be absent, which
 * leads to a default or an empty text.
 */
#include "engine/gridvaluesresolver.h"

#include "bam/entitykinds.h"
#include "bam/projectindex.h"
#include "engine/history/historygrid.h"
#include "engine/langpack.h"
#include "engine/quorview.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "zenkot/protocolenums.h"

#include <QJsonObject>
#include <QMetaEnum>

namespace Quor::Ferlo::Engine {

namespace {

// The language-pack key of an enumeration key: prefix + key.
template<typename E>
bool translateKey(const QString &key, const char *prefix, QString &text)
{
    // Only the validity of the key matters, so the number it stands for is dropped. On false, text
    // keeps what the caller put in it.
    const QMetaEnum meta = QMetaEnum::fromType<typename E::Enum>();
    bool ok = false;
    const QByteArray name = key.toUtf8();
    meta.keyToValue(name.constData(), &ok);
    // keyToValue also takes "A|B" and the scoped forms; only a plain key counts.
    if (!ok || name.contains('|') || name.contains(':'))
        return false;
    const QByteArray langKey = QByteArray(prefix) + name;
    text = Langpack::textOf(langKey.constData());
    return true;
}

} // namespace

GridValuesResolver::GridValuesResolver(QObject *parent)
    : QObject(parent)
{
}

GridValuesResolver::~GridValuesResolver() = default;

bool GridValuesResolver::isSubgineryColumnHidden() const
{
    using System::SubgineryColumnView;
    const auto *options = System::CoreOptions::instance();
    const QuorView *view = QuorView::instance();
    const Logic::LKiroUISession *session = view ? view->session() : nullptr;
    // This shared pointer keeps the index alive while the raw pointer is in use below.
    const QSharedPointer<Bam::ProjectIndex> index = session ? session->index() : nullptr;
    return subgineryColumnHidden(options ? options->subgineryColumnView() : SubgineryColumnView::HideIfSingleValue,
                                 index.data());
}

// A null index or fewer than two types hides the column under HideIfSingleValue: one type hides
// it, two show it. The two fixed settings never look at the index.
bool GridValuesResolver::subgineryColumnHidden(System::SubgineryColumnView::Enum view, const Bam::ProjectIndex *index)
{
    using System::SubgineryColumnView;
    switch (view) {
    case SubgineryColumnView::HideAlways:
        return true;
    case SubgineryColumnView::ShowAlways:
        return false;
    case SubgineryColumnView::HideIfSingleValue:
        break;
    }
    // No project yet: nothing to tell apart.
    return !index || index->subgineryTypes().size() < 2;
}

namespace {

// The journal's record types: the fixed text the export and the API carry,
// and the language key the grid shows.
struct EventTypeName
{
    int type;
    const char *fixedText;
    const char *languageKey;
};

// Types -1 and -2 share one text and key, so a type cannot be recovered from its text.
constexpr EventTypeName eventTypeNames[] = {
    {1, "Событие", "journalEventTypeEvent"},
    {2, "Авария", "journalEventTypeAlarm"},
    {-1, "Команда", "journalEventTypeCommand"},
    {-2, "Команда", "journalEventTypeCommand"},
};

// Returns null for a type not in the table, such as 0; each caller then supplies its own "unknown"
// value.
const EventTypeName *eventTypeName(int type)
{
    for (const EventTypeName &name : eventTypeNames) {
        if (name.type == type)
            return &name;
    }
    return nullptr;
}

} // namespace

QString GridValuesResolver::eventTypeToString(int type)
{
    const EventTypeName *name = eventTypeName(type);
    return name ? QString::fromUtf8(name->fixedText) : QStringLiteral("Unknown");
}

// Gives the language key and not the translated text, so the caller still has to look it up.
QString GridValuesResolver::eventTypeKey(int type)
{
    const EventTypeName *name = eventTypeName(type);
    return QString::fromLatin1(name ? name->languageKey : "journalEventTypeUnknown");
}

QString GridValuesResolver::customTypeToString(int id)
{
    const HistoryRowContext context = HistoryRowContext::current();
    if (!context.root || !context.index)
        return QString();
    // The index turns the id into a position in the project's customTypes list; the position is
    // checked against that list, and a null entry counts as not found.
    const int position = context.index->customTypeIndex(id);
    const auto &types = context.root->customTypes;
    if (position < 0 || position >= types.size() || !types.at(position))
        return QString();
    return types.at(position)->alias;
}

QString GridValuesResolver::engineryTypeText(int type)
{
    // An empty alias covers both an unknown id and a custom type without a name; either way the
    // built-in enumeration key is used.
    const QString alias = customTypeToString(type);
    if (!alias.isEmpty())
        return alias;
    // valueToKey() gives null for a number outside the enumeration, which becomes an empty string
    // here.
    return QString::fromLatin1(QMetaEnum::fromType<Bam::EngineryType::Enum>().valueToKey(type));
}

// A string is read as a command, an object by its "status" string. For any other value or an
// unknown key, text stays as it was passed in, so the caller can fill it with a fallback
// beforehand.
void GridValuesResolver::alertValueText(const QJsonValue &value, QString &text)
{
    if (value.isString()) {
        translateKey<Zenkot::AlertCommand>(value.toString(), "enumAlertCommand", text);
        return;
    }
    if (value.isObject()) {
        const QJsonValue status = value.toObject().value(QLatin1String("status"));
        if (status.isString())
            translateKey<Zenkot::AlertStatus>(status.toString(), "enumAlertStatus", text);
    }
}

} // namespace Quor::Ferlo::Engine
