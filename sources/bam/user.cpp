/*
 * Loads a project user from JSON and checks an entered password against the stored one. The
 * encoding that fill settles on decides in checkPassword how the entered text is transformed
 * before constantTimeEquals compares the two byte strings.
 */
#include "bam/user.h"

#include "json/jsonreaders.h"

#include <QCryptographicHash>

namespace Quor::Ferlo::Bam {

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are gathered with OR and the loop has no early exit: 0x41 against 0x43 leaves
    // diff at 0x02, and no later byte can clear it.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

void User::fill(const QJsonObject &object)
{
    BamKeyedNode::fill(object);
    readJsonField(object, login, "login", true);
    const QString encoding = readJsonValue<QString>(object, "passwordEncoding", true);
    // An absent key gives None, so the password is then compared as text.
    passwordEncoding = object.contains(QLatin1String("passwordEncoding"))
                           ? enumKeyToValue<HashType::Enum>(encoding)
                           : HashType::None;
    readJsonField(object, m_password, "password", true);
    readJsonField(object, rootLocationID, "rootLocationID", true);
    homeLocationID = rootLocationID;
    readJsonField(object, homeLocationID, "homeLocationID", false);
}

bool User::checkPassword(const QString &entered) const
{
    // Both sides are compared upper-cased, as the project tool expects: hex
    // digests in either case, and plain passwords without regard to case.
    QByteArray computed;
    switch (passwordEncoding) {
    case HashType::None:
        computed = entered.toUpper().toUtf8();
        break;
    case HashType::Md5:
    case HashType::Sha1:
    case HashType::Sha256:
    case HashType::Sha384:
    case HashType::Sha512:
        // The cast relies on these HashType values matching those of
        // QCryptographicHash::Algorithm.
        computed = QCryptographicHash::hash(entered.toLatin1(),
                                            QCryptographicHash::Algorithm(int(passwordEncoding)))
                       .toHex()
                       .toUpper();
        break;
    default:
        return false;
    }
    return constantTimeEquals(computed, m_password.toUpper().toUtf8());
}

} // namespace Quor::Ferlo::Bam
