// classid KEY|NUMBER: what the protocol knows about one function-unit class id.

#include "app/enumhelpers.h"
#include "zenkot/classid.h"
#include "zenkot/classidtests.h"
#include "zenkot/defaultdata.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QStringList>
#include <QTextStream>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;

namespace {

// Goes to stderr with status 2 on a usage error, and to stdout with status 0 when asked for with
// -h or --help.
const char usage[] =
    "usage: classid KEY|NUMBER\n"
    "Prints a function-unit class id: its key, value, structure, class chains\n"
    "(Zenkot and Tolvex topic form) and default data.\n"
    "Exit status: 0 for an id with a key, 1 for an unknown key or a number\n"
    "without a key (a number is still described), 2 for a usage error.\n";

// Walks all declared keys instead of asking for one name, because several keys may share a value
// and a lookup by value gives a single name.
QString keysOf(qint32 id)
{
    const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
    QStringList keys;
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (meta.value(i) == id)
            keys << QString::fromLatin1(meta.key(i));
    }
    // The first declared key is the key of the value; later ones are aliases.
    if (keys.isEmpty())
        return QStringLiteral("(none)");
    QString text = keys.takeFirst();
    if (!keys.isEmpty())
        text += QStringLiteral(" (also ") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

// Keys and numbers are gathered in step, so the nth key belongs to the nth number: links 1 and 2
// with keys A and B print as "A/B [1, 2]". Links that classChain leaves in the list are printed
// even when it returns false, with a note after them.
QString chainText(qint32 id, bool tolvexForm)
{
    QVector<qint32> chain;
    const bool built = classChain(id, chain, tolvexForm);
    QStringList keys;
    QStringList values;
    for (qint32 link : chain) {
        keys << enumValueToKey(ClassId::Enum(link));
        values << QString::number(link);
    }
    QString text = chain.isEmpty() ? QStringLiteral("(none)")
                                   : keys.join(QLatin1Char('/')) + QStringLiteral(" [") + values.join(QStringLiteral(", "))
            + QLatin1Char(']');
    if (!built)
        text += QStringLiteral(" (cannot be built)");
    return text;
}

// Only an object is printed as data; a value of another type comes out as "null".
QString dataText(const QJsonValue &data)
{
    if (data.isObject())
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    return QStringLiteral("null");
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 2) {
        err << usage;
        return 2;
    }
    const QString argument = QString::fromLocal8Bit(argv[1]);
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
        out << usage;
        return 0;
    }

    bool isNumber = false;
    // Base 10 is fixed, so leading zeros do not mean octal and a 0x prefix is not a number. Text
    // that fails here, including a number too large for 32 bits, is looked up as a key instead.
    qint32 id = argument.toInt(&isNumber, 10);
    if (!isNumber) {
        bool found = false;
        id = qint32(tryEnumKeyToValue<ClassId::Enum>(argument, &found));
        if (!found) {
            err << "classid: no class id has the key \"" << argument << "\"\n";
            return 1;
        }
    }

    const bool hasKey = hasClassKey(id);
    out << "key: " << keysOf(id) << '\n';
    out << "value: " << id << '\n';
    // Each part is two decimal digits of the id: 12345678 gives root 12, group 34, kind 56 and
    // function 78. Digits above the eighth are dropped, and a negative id gives negative parts.
    out << "structure: root " << (id % 100000000) / 1000000 << ", group " << (id % 1000000) / 10000 << ", kind "
        << (id % 10000) / 100 << ", function " << id % 100 << '\n';
    out << "chain: " << chainText(id, false) << '\n';
    out << "tolvex chain: " << chainText(id, true) << '\n';
    out << "default data: " << dataText(defaultData(id)) << '\n';
    return hasKey ? 0 : 1;
}
