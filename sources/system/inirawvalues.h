#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

namespace Quor::Ferlo::System {

// The values of an INI file as they stand in it, past QSettings, which reads
// a value with a comma as a list, ends one at a semicolon and takes its bytes
// as Latin-1. The settings read the passwords a user wrote by hand this way.
class IniRawValues
{
public:
    // Reads the file; a missing or unreadable file has no values.
    explicit IniRawValues(const QString &fileName);

    // The bytes after "=" of a key named as QSettings names it ("Section/key",
    // general keys without a section), blanks around them removed; a null
    // array when the file has no such key. A later line wins.
    QByteArray value(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }

    // Lines that are neither blank, a comment, a section nor "key=value" in
    // UTF-8 text (binary bytes, a line with no "="): QSettings passes over
    // them without a word, so they are counted here for the log.
    struct Unreadable
    {
        int count = 0;
        int firstLine = 0;       // from 1
        QByteArray first;        // its first bytes
        qint64 firstLength = 0;  // its whole length in bytes
    };
    const Unreadable &unreadable() const { return m_unreadable; }

    // The text a value stands for. A value exactly in the form the settings
    // store writes its reading (storeValue) is that text; any other value is
    // taken as it stands: as UTF-8 when it is, otherwise one character per
    // byte, so no byte is lost or replaced.
    static QString text(const QByteArray &raw, const QVariant &storeValue);
    // How the settings store writes a text value into an INI file.
    static QByteArray storeForm(const QString &text);

private:
    QHash<QString, QByteArray> m_values;
    Unreadable m_unreadable;
};

} // namespace Quor::Ferlo::System
