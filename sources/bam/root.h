#pragma once

#include "bam/customtypes.h"
#include "bam/entity.h"
#include "bam/location.h"
#include "bam/model.h"
#include "bam/user.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>

namespace Quor::Ferlo::Bam {

class Project : public BamNode, public JsonObject<Project>
{
public:
    void fill(const QJsonObject &object) override;

    QString cloudCode;         // "cloudCode": the project's name in cloud storage
    QString name;              // "name"
    QString title;             // "title"
    qint32 rootLocationID = 0; // "rootLocationID"
    QString pin;               // "pin": compared by the intruder-sensor controls
};

// The tool build that produced the archive.
class Firmware : public JsonItem, public JsonObject<Firmware>
{
public:
    void fill(const QJsonObject &object) override;

    FirmwareType::Enum type = FirmwareType::Commercial; // "type", when given
    QUuid key;                                          // "key"
    QDateTime date;                                     // "date"
    quint32 build = 0;                                  // "build"
    QString builder;                                    // "builder"
    QString user;                                       // "user"
};

class Header : public JsonItem, public JsonObject<Header>
{
public:
    void fill(const QJsonObject &object) override;

    QString version;                      // "version": the format tag, kept as read
    QSharedDataPointer<Project> project;  // "project", when given and not null
    QSharedDataPointer<Firmware> firmware; // "firmware", when given and not null
};

// A loaded project: the header, the ten record sections in file order and the
// two raw geometry buffers. Filled once by the loader, then read; copies share
// every record. The accessors answer empty values (empty text, 0, Commercial)
// when the header, its project or its firmware is missing, and the user
// lookups pass over null entries.
class Root : public JsonObject<Root>
{
public:
    // Reads {"header": {...}}; anything else leaves the header as it was.
    void loadHeader(const QByteArray &bytes);
    void readHeader(const QJsonDocument &document);
    // Reads one section file into the list of bit (an EntityType value).
    // Text that is not JSON is reported, changes nothing and answers false,
    // with the parser's reason in reason when given; a bit that names no
    // record section is ignored. Throws JsonError("not exists") when the
    // document lacks the section's key.
    bool loadSection(const QByteArray &bytes, unsigned int bit, QString *reason = nullptr);
    // The reading step of loadSection, for a document already parsed.
    void readSection(const QJsonDocument &document, unsigned int bit);
    // The same for one record, the position-th item of the section's array,
    // parsed apart from the rest (so the whole document never exists).
    void readSectionItem(const QJsonValue &item, int position, unsigned int bit);
    // Exchanges bytes with the vertex (2048) or index (4096) buffer.
    void setBinarySection(QByteArray &bytes, unsigned int bit);

    const QString &projectTitle() const;
    const QString &projectPin() const;
    const QString &cloudCode() const;
    qint32 projectId() const;
    qint32 rootLocationId() const;
    qint32 userRootLocationId(int userId) const;
    qint32 userHomeLocationId(int userId) const;
    FirmwareType::Enum firmwareType() const;

    // Checks entered against the project's pin in constant time; an empty
    // pin matches only an empty entry.
    bool checkPin(const QString &entered) const;

    QSharedDataPointer<Header> header;
    JsonRecordList<Server> servers;
    JsonRecordList<Manager> managers;
    JsonRecordList<Provider> providers;
    JsonRecordList<Enginery> engineries;
    JsonRecordList<Subginery> subgineries;
    JsonRecordList<Model> models;
    JsonRecordList<Location> locations;
    JsonRecordList<User> users;
    JsonRecordList<CustomType> customTypes;
    JsonRecordList<CustomValue> customValues;
    QByteArray vertices;
    QByteArray indices;

private:
    // Calls read(list, key) with the record list and JSON key of bit; nothing
    // for a bit that names no record section.
    template<typename Read>
    void withSectionList(unsigned int bit, Read read);
    // loadSection one item at a time (see JsonSectionScan); false, with
    // nothing read, for a text the scan leaves to the whole document.
    bool readSectionItems(const QByteArray &bytes, unsigned int bit);
    const Project *project() const;
    const User *firstUser(int userId) const;
};

// The archive entry and JSON key of a record section bit, null for other bits.
const char *sectionKey(unsigned int bit);
const char *sectionEntry(unsigned int bit);
// The ten record section bits in the root's order.
const QVector<unsigned int> &recordSectionBits();

} // namespace Quor::Ferlo::Bam
