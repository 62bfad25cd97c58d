/*
 * Fills a Root from the parts of a project archive and answers questions about the loaded project.
 * One table maps section bits to JSON keys and archive entry names, and withSectionList() maps the
 * record bits to the member lists, so the JSON reading paths share one dispatch. Section text is
 * parsed whole or, for the models, item by item with the whole parse as fallback. The accessors go
 * through project() and firstUser(), which answer null for what is missing, and turn that null
 * into a default or into the project's value.
 */
#include "bam/root.h"

#include "json/jsondocument.h"
#include "json/jsonreaders.h"
#include "json/jsonsectionscan.h"

#include <QDebug>
#include <QJsonDocument>

namespace Quor::Ferlo::Bam {

namespace {

// key is null for the two geometry buffers, which hold raw bytes and no JSON; entry is set in each
// row.
struct Section
{
    unsigned int bit;
    const char *key;
    const char *entry;
};

const Section sections[] = {
    {EntityType::Server, "servers", "servers.json"},
    {EntityType::Manager, "managers", "managers.json"},
    {EntityType::Provider, "providers", "providers.json"},
    {EntityType::Enginery, "engineries", "engineries.json"},
    {EntityType::Subginery, "subgineries", "subgineries.json"},
    {EntityType::Model, "models", "models.json"},
    {EntityType::Location, "locations", "locations.json"},
    {EntityType::User, "users", "users.json"},
    {EntityType::CustomType, "customTypes", "customTypes.json"},
    {EntityType::CustomValue, "customValues", "customValues.json"},
    {EntityType::Vertex, nullptr, "vertices.Default"},
    {EntityType::Index, nullptr, "indices.Default"},
};

// Compares the whole value, so a mask of several bits, such as 1 | 2 = 3, finds no row. The result
// points into the static table and stays valid.
const Section *findSection(unsigned int bit)
{
    for (const Section &section : sections)
        if (section.bit == bit)
            return &section;
    return nullptr;
}

const QString &emptyText()
{
    // The accessors return references, so the empty answer must outlive the call; a local string
    // would leave the caller with a dangling one.
    static const QString empty;
    return empty;
}

} // namespace

// Null means either an unknown bit or a geometry buffer, which has no JSON key; sectionEntry()
// tells the two apart.
const char *sectionKey(unsigned int bit)
{
    const Section *section = findSection(bit);
    return section ? section->key : nullptr;
}

const char *sectionEntry(unsigned int bit)
{
    const Section *section = findSection(bit);
    return section ? section->entry : nullptr;
}

// The geometry bits are left out because withSectionList() has no record list for them.
const QVector<unsigned int> &recordSectionBits()
{
    static const QVector<unsigned int> bits = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
    return bits;
}

void Project::fill(const QJsonObject &object)
{
    BamNode::fill(object);
    readJsonField(object, cloudCode, "cloudCode", true);
    readJsonField(object, name, "name", true);
    readJsonField(object, title, "title", true);
    readJsonField(object, rootLocationID, "rootLocationID", true);
    readJsonField(object, pin, "pin", true);
}

void Firmware::fill(const QJsonObject &object)
{
    readJsonField(object, type, "type", false);
    readJsonField(object, key, "key", true);
    readJsonField(object, date, "date", true);
    readJsonField(object, build, "build", true);
    readJsonField(object, builder, "builder", true);
    readJsonField(object, user, "user", true);
}

void Header::fill(const QJsonObject &object)
{
    readJsonField(object, version, "version", true);
    // Either pointer may stay null after this, which is why the accessors test it before following
    // it.
    readOptionalRecord(project, object, "project");
    readOptionalRecord(firmware, object, "firmware");
}

void Root::loadHeader(const QByteArray &bytes)
{
    // Text that does not parse gives a null document, whose object is empty, so readHeader() finds
    // no header and returns without a change.
    readHeader(QJsonDocument::fromJson(bytes));
}

void Root::readHeader(const QJsonDocument &document)
{
    const QJsonObject top = document.object();
    if (!hasJsonValue(top, "header"))
        return;
    // A new record is built and then put in place, so a second header replaces the first whole and
    // their fields never mix.
    header = QSharedDataPointer<Header>(Header::create(top.value(QLatin1String("header")).toObject()));
}

bool Root::loadSection(const QByteArray &bytes, unsigned int bit, QString *reason)
{
    // The models carry the geometry text, nearly all of a project's bytes in
    // a few large records: each is read while its parse is still in the
    // cache, rather than after the whole document has pushed it out.
    if (bit == EntityType::Model && readSectionItems(bytes, bit))
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // No list has changed when this fails, not even for the models, since readSectionItems()
    // leaves nothing behind when it answers false.
    if (document.isNull()) {
        qCritical() << "error loading entry type:" << enumValueToKey(EntityType::Enum(bit)) << "parse error:"
                    << error.errorString() << "input len:" << bytes.size();
        if (reason)
            *reason = error.errorString();
        return false;
    }
    readSection(document, bit);
    return true;
}

// The lists hold different record types, so read has to be a generic callable that is instantiated
// for each of them.
template<typename Read>
void Root::withSectionList(unsigned int bit, Read read)
{
    switch (bit) {
    case EntityType::Server: read(servers, "servers"); break;
    case EntityType::Manager: read(managers, "managers"); break;
    case EntityType::Provider: read(providers, "providers"); break;
    case EntityType::Enginery: read(engineries, "engineries"); break;
    case EntityType::Subginery: read(subgineries, "subgineries"); break;
    case EntityType::Model: read(models, "models"); break;
    case EntityType::Location: read(locations, "locations"); break;
    case EntityType::User: read(users, "users"); break;
    case EntityType::CustomType: read(customTypes, "customTypes"); break;
    case EntityType::CustomValue: read(customValues, "customValues"); break;
    default: break;
    }
}

void Root::readSection(const QJsonDocument &document, unsigned int bit)
{
    withSectionList(bit, [&document](auto &list, const char *key) { readJsonDocumentList(list, document, key); });
}

bool Root::readSectionItems(const QByteArray &bytes, unsigned int bit)
{
    const JsonSectionScan scan = scanJsonSection(bytes, QLatin1String(sectionKey(bit)));
    if (!scan.found)
        return false;
    bool read = true;
    withSectionList(bit, [&](auto &list, const char *key) {
        // The list may already hold records, so a refused item cuts it back to this size and not
        // to zero: with 2 records before and the fourth item refused, 5 shrink to 2.
        const int before = list.size();
        list.reserve(before + scan.items.size());
        for (int i = 0; i < scan.items.size(); ++i) {
            bool parsed = false;
            const QJsonValue item = parseJsonSectionItem(bytes, scan.items.at(i), &parsed);
            if (!parsed) {
                // Ruled out by the scan; should Qt refuse an item all the
                // same, the whole document is read (and reported) instead.
                list.resize(before);
                // The return below leaves just the lambda, so the outcome travels out through this
                // captured flag.
                read = false;
                return;
            }
            readJsonDocumentItem(list, item, i, key);
        }
    });
    return read;
}

void Root::readSectionItem(const QJsonValue &item, int position, unsigned int bit)
{
    withSectionList(bit, [&](auto &list, const char *key) { readJsonDocumentItem(list, item, position, key); });
}

void Root::setBinarySection(QByteArray &bytes, unsigned int bit)
{
    // Swapping moves the buffer in without copying it and hands the previous one back to the
    // caller; with another bit, bytes stays as it was.
    if (bit == EntityType::Vertex)
        vertices.swap(bytes);
    else if (bit == EntityType::Index)
        indices.swap(bytes);
}

const Project *Root::project() const
{
    return header ? header->project.constData() : nullptr;
}

const QString &Root::projectTitle() const
{
    const Project *p = project();
    if (!p)
        return emptyText();
    // An empty title falls back to the name, which may be empty too. The reference points into the
    // project record and is valid as long as that record.
    return p->title.isEmpty() ? p->name : p->title;
}

const QString &Root::projectPin() const
{
    const Project *p = project();
    return p ? p->pin : emptyText();
}

const QString &Root::cloudCode() const
{
    const Project *p = project();
    return p ? p->cloudCode : emptyText();
}

qint32 Root::projectId() const
{
    const Project *p = project();
    return p ? p->id : 0;
}

qint32 Root::rootLocationId() const
{
    const Project *p = project();
    return p ? p->rootLocationID : 0;
}

const User *Root::firstUser(int userId) const
{
    // A negative id never matches, even if a record carries one. Among users with the same id the
    // first in list order wins.
    if (userId < 0)
        return nullptr;
    for (const auto &user : users)
        if (user && user->id == userId)
            return user.constData();
    return nullptr;
}

qint32 Root::userRootLocationId(int userId) const
{
    // The project's value stands in for an unknown user only; a known user whose rootLocationID is
    // 0 gets 0.
    const User *user = firstUser(userId);
    return user ? user->rootLocationID : rootLocationId();
}

qint32 Root::userHomeLocationId(int userId) const
{
    const User *user = firstUser(userId);
    // The fallback is the project's root location, as a project has no home location of its own.
    return user ? user->homeLocationID : rootLocationId();
}

FirmwareType::Enum Root::firmwareType() const
{
    return header && header->firmware ? header->firmware->type : FirmwareType::Commercial;
}

bool Root::checkPin(const QString &entered) const
{
    return constantTimeEquals(entered.toUtf8(), projectPin().toUtf8());
}

} // namespace Quor::Ferlo::Bam
