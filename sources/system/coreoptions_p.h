#pragma once

#include "app/settingsfile.h"

#include "system/coreoptions.h"

#include <QJsonValue>
#include <QVariant>
#include <QStringList>
#include <QVector>

namespace Quor::Ferlo::System {

// How one array list of the settings file is laid out: its key, the fields of
// an element, which fields make an entry's identity and which field holds a
// password (written blank; the secret lives in the credential store).
struct CoreOptions::ListSpec
{
    enum Kind { Text, Number, Flag, Secret };
    struct Field
    {
        const char *name;
        Kind kind;
        QJsonValue absent; // the value of a field missing from the file
    };

    const char *key;
    QVector<Field> fields;
    QStringList identity;
    const char *flag = nullptr; // "has a stored password" key of the entries given out
    int cap = CoreOptions::recentLimit; // the most entries read from the file

    const char *secretField() const;
    QString secretKey(const QJsonObject &entry) const;
    // True when the credential-store key belongs to this list.
    bool ownsSecretKey(const QString &secretKey) const;

    static const ListSpec &servers();
    static const ListSpec &files();
    static const ListSpec &iot();
    static const ListSpec &auth();
    static const ListSpec &ews();
};

// The credential-store key of the broker password.
QString projectBrokerSecretKey();

} // namespace Quor::Ferlo::System
