#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/subgineryobject.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace Quor::Ferlo::Logic::Entities {

// The access group (doors and turnstiles): a live group without units of its
// own; over a Tolvex broker it follows the group's state topics.
class AccessObject : public SubgineryObjTemplate<Bam::Attributes>
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "AccessObject";

    AccessObject(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *manager);
    ~AccessObject() override;

    int classId() const override;
    int subscribe() override;
    int unsubscribe() override;

private:
    // The topics the first subscription asked for, given back by the last.
    QStringList m_topics;
};

// One card holder as a reader reports it: "status#first#last#middle#id#picture".
class CardInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FirstName READ firstName CONSTANT)
    Q_PROPERTY(QString MiddleName READ middleName CONSTANT)
    Q_PROPERTY(QString LastName READ lastName CONSTANT)
    Q_PROPERTY(QString ID READ id CONSTANT)
    Q_PROPERTY(int Status READ status CONSTANT)
    // A path naming the photograph, kept as text: nothing here opens it.
    Q_PROPERTY(QString Picture READ picture CONSTANT)

public:
    enum Status { Valid = 0, Invalid = 1, Unknown = 2 };
    Q_ENUM(Status)

    explicit CardInfo(QObject *parent = nullptr);

    QString firstName() const { return m_firstName; }
    QString middleName() const { return m_middleName; }
    QString lastName() const { return m_lastName; }
    QString id() const { return m_id; }
    QString picture() const { return m_picture; }
    int status() const { return m_status; }

    // Takes every field of a six-field text whose status is known; anything
    // else is reported and changes nothing. True when the text was taken.
    bool parse(const QString &text);

signals:
    void cardInfoChanged();

private:
    QString m_firstName;
    QString m_middleName;
    QString m_lastName;
    QString m_id;
    QString m_picture;
    int m_status = Unknown;
};

// The door and turnstile controls of the scene talk to this.
class IDoorObject
{
public:
    virtual ~IDoorObject() = default;
    // Clears the first flag (a door reports its change).
    virtual void reset() = 0;
    virtual void second() = 0;
    virtual void third() = 0;

    // The door control colours a door by the second flag.
    struct Flags
    {
        bool first;
        bool second;
    };
    const Flags &flags() const { return m_flags; }

protected:
    IDoorObject(bool first, bool second) : m_flags{first, second} {}

    Flags m_flags;
};

// The two card records of a reader, the first one fed by the reader.
class CardReaderObject
{
public:
    CardInfo *firstCard() { return &m_firstCard; }
    CardInfo *secondCard() { return &m_secondCard; }

private:
    CardInfo m_firstCard;
    CardInfo m_secondCard;
};

} // namespace Quor::Ferlo::Logic::Entities

Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::IDoorObject, "IDoorObject")
Q_DECLARE_INTERFACE(Quor::Ferlo::Logic::Entities::CardReaderObject, "CardReaderObject")

namespace Quor::Ferlo::Logic::Entities {

// A door with a card reader. The factories build none: it exists for the
// scene's door control.
class DoorObject : public EngineryObject, public CardReaderObject, public IDoorObject
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::CardReaderObject Quor::Ferlo::Logic::Entities::IDoorObject)

public:
    DoorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager);
    ~DoorObject() override;

    void reset() override;
    void second() override {}
    void third() override {}
    // Sets the first flag and reports the change.
    void set();
    // Both flags at once, for doors built by hand; reports the change.
    void setFlags(bool first, bool second);

private slots:
    void cardEventGenerator();

private:
    QTimer *m_timer;
};

// A turnstile; its operations do nothing. Not built by the factories either.
// It keeps four flags: the first two of the door interface, then two of its
// own (the scene shows the third as the entry, the fourth as the exit).
class TurnstileObject : public EngineryObject, public IDoorObject
{
public:
    TurnstileObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager);

    void reset() override {}
    void second() override {}
    void third() override {}

    bool thirdFlag() const { return m_third; }
    bool fourthFlag() const { return m_fourth; }
    // All four flags, for turnstiles built by hand; reports the change.
    void setFlags(bool first, bool second, bool third, bool fourth);

private:
    bool m_third = false;
    bool m_fourth = false;
};

} // namespace Quor::Ferlo::Logic::Entities
