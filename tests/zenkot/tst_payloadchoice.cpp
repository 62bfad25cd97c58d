// The payload class of set and state items over every class id, compared
// whole with the choice written down in payloadchoice.txt, and checked
// against the default data of each id.
#include "payloadtesting.h"
#include "zenkot/alarm.h"
#include "zenkot/atomdata.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/defaultdata.h"
#include "zenkot/enumdata.h"
#include "zenkot/eventflags.h"
#include "zenkot/flagsdata.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/nvaldata.h"
#include "zenkot/payloadchoice.h"
#include "zenkot/valvectordata.h"
#include "zenkot/voiddata.h"

#include <QFile>
#include <QMetaEnum>
#include <QtTest>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// A payload's class as the choice file writes it: "AtomData<quint16>",
// "EnumData<Bam::Preset>", "EnumData<CPDelay>/d" (with its key prefix), or
// "-" for none. The payload is deleted.
QString nameOf(SynDataBase *payload)
{
    std::unique_ptr<SynDataBase> owned(payload);
    if (!owned)
        return QStringLiteral("-");
    int status = 0;
    char *demangled = abi::__cxa_demangle(typeid(*owned).name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(demangled);
    std::free(demangled);
    name.remove(QStringLiteral("Quor::Ferlo::Zenkot::")).remove(QStringLiteral("Quor::Ferlo::"));
    name.remove(QStringLiteral("::Enum"));
    static const QVector<QPair<QString, QString>> builtins = {
        {"unsigned char", "quint8"}, {"signed char", "qint8"},   {"unsigned short", "quint16"},
        {"short", "qint16"},         {"unsigned int", "quint32"}, {"int", "qint32"}};
    for (const auto &builtin : builtins)
        if (name.endsWith(QLatin1Char('<') + builtin.first + QLatin1Char('>'))) {
            name = name.left(name.indexOf(QLatin1Char('<')) + 1) + builtin.second + QLatin1Char('>');
            break;
        }
    QString prefix;
    if (const auto *speed = dynamic_cast<const EnumData<CLTuningSpeed::Enum> *>(owned.get()))
        prefix = speed->keyPrefix;
    else if (const auto *delay = dynamic_cast<const EnumData<CPDelay::Enum> *>(owned.get()))
        prefix = delay->keyPrefix;
    return prefix.isEmpty() ? name : name + QLatin1Char('/') + prefix;
}

struct Choice
{
    QString key;
    qint32 classId;
    QString state;
    QString set;
};

QVector<Choice> choiceFile()
{
    QVector<Choice> choices;
    QFile file(QStringLiteral(PAYLOAD_CHOICE_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return choices;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() == 4)
            choices.append({fields.at(0), fields.at(1).toInt(), fields.at(2), fields.at(3)});
        else
            choices.append({line, -1, QString(), QString()});
    }
    return choices;
}

} // namespace

class TestPayloadChoice : public QObject
{
    Q_OBJECT

private slots:
    void everyClassIdIsDecided();
    void defaultDataFitsStatePayload();
    void wholeChoice();
    void prefixedEnum();
};

void TestPayloadChoice::everyClassIdIsDecided()
{
    const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (!isPayloadDecided(meta.value(i)))
            QFAIL(qPrintable(QStringLiteral("no payload decision for ") + QLatin1String(meta.key(i))));
    }
    QVERIFY(isPayloadDecided(5));
}

// Whatever a peer reports as a class's default must read without a report
// into the state payload of that class, and a class with a state payload
// (other than the bus) has a default.
void TestPayloadChoice::defaultDataFitsStatePayload()
{
    const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        const qint32 id = meta.value(i);
        const QJsonValue data = defaultData(id);
        std::unique_ptr<SynDataBase> payload(makeStatePayload(id));
        if (!data.isObject())
            continue;
        // An editor's surfaces, and hardware functions such as a DALI device's
        // brightness level, have a default but travel in no item.
        const bool mayLackPayload = id == ClassId::Editor_Surfaces || id >= ClassId::Hardware;
        if (!payload && mayLackPayload)
            continue;
        if (!payload)
            QFAIL(qPrintable(QStringLiteral("default without state payload: ") + QLatin1String(meta.key(i))));
        MessageCapture capture;
        payload->fill(data.toObject());
        if (!capture.messages().isEmpty())
            QFAIL(qPrintable(QStringLiteral("default does not read: ") + QLatin1String(meta.key(i)) + " "
                             + capturedReports(capture).join(' ')));
    }
}

// Every class id of the enumeration, with both actions, as the file has it;
// the file lists them in declaration order, ids sharing a value included.
void TestPayloadChoice::wholeChoice()
{
    const QVector<Choice> choices = choiceFile();
    const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
    QCOMPARE(choices.size(), meta.keyCount());
    QStringList differences;
    for (int i = 0; i < meta.keyCount(); ++i) {
        const Choice &expected = choices.at(i);
        const QString key = QString::fromLatin1(meta.key(i));
        if (expected.key != key || expected.classId != meta.value(i)) {
            differences << QStringLiteral("line %1: %2 %3, enumeration %4 %5")
                               .arg(i + 1).arg(expected.key).arg(expected.classId).arg(key).arg(meta.value(i));
            continue;
        }
        const qint32 id = meta.value(i);
        const QString state = nameOf(makeStatePayload(id));
        const QString set = nameOf(makeSetPayload(id));
        if (state != expected.state || set != expected.set)
            differences << QStringLiteral("%1: state %2 set %3, expected %4 %5")
                               .arg(key, state, set, expected.state, expected.set);
        // The item reader asks through the action; it must agree.
        if (nameOf(makeItemPayload(Action::state, id)) != state || nameOf(makeItemPayload(Action::set, id)) != set)
            differences << key + QStringLiteral(": item payload differs");
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    // Values outside the enumeration carry nothing.
    for (qint32 id : {5, 1010299, -1})
        QCOMPARE(nameOf(makeStatePayload(id)) + nameOf(makeSetPayload(id)), QStringLiteral("--"));
}

void TestPayloadChoice::prefixedEnum()
{
    for (Action::Enum action : {Action::state, Action::set}) {
        std::unique_ptr<SynDataBase> payload(makeItemPayload(action, 31080316));
        auto *speed = dynamic_cast<EnumData<CLTuningSpeed::Enum> *>(payload.get());
        QVERIFY(speed);
        speed->fill(parse("{\"value\":\"10Hz\"}"));
        QCOMPARE(int(speed->value), 0);
    }
}

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestPayloadChoice)
#include "tst_payloadchoice.moc"
