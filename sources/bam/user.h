#pragma once

#include "bam/bamnode.h"
#include "bam/recordoptions.h"
#include "json/jsonobject.h"

namespace Quor::Ferlo::Bam {

// A user of the project itself (not of the user service), with a login, a
// stored password and a place in the location tree. The password never
// leaves the record as text on purpose: callers ask checkPassword.
class User : public BamKeyedNode, public JsonObject<User>
{
public:
    void fill(const QJsonObject &object) override;

    // Whether entered matches the stored password: the hex digest of its
    // Latin-1 bytes under passwordEncoding, or the text itself under None,
    // both sides upper-cased. Compared in constant time; an encoding without
    // an algorithm matches nothing.
    bool checkPassword(const QString &entered) const;

    QString login;                                 // "login", required
    HashType::Enum passwordEncoding = HashType::None; // "passwordEncoding", -1 when missing or unknown
    qint32 rootLocationID = 0;                     // "rootLocationID", required
    qint32 homeLocationID = 0;                     // "homeLocationID", the root location when absent

private:
    QString m_password; // "password": a digest or the password itself
};

// Equal byte strings in time that depends on their lengths only.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace Quor::Ferlo::Bam
