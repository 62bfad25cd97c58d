// The payload class of set and state items over every class id, checked
// against the default data of each id, plus the cases that differ by action.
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

#include <QMetaEnum>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

QByteArray typeOf(SynDataBase *payload)
{
    std::unique_ptr<SynDataBase> owned(payload);
    return owned ? QByteArray(typeid(*owned).name()) : QByteArray("none");
}

template<typename P>
QByteArray type()
{
    return QByteArray(typeid(P).name());
}

} // namespace

class TestPayloadChoice : public QObject
{
    Q_OBJECT

private slots:
    void everyClassIdIsDecided();
    void defaultDataFitsStatePayload();
    void choice_data();
    void choice();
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

void TestPayloadChoice::choice_data()
{
    QTest::addColumn<int>("classId");
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArray>("set");

    QTest::newRow("DimmingLight_On") << 1010201 << type<AtomData<bool>>() << type<AtomData<bool>>();
    QTest::newRow("DimmingLight_GroupOn") << 1010211 << QByteArray("none") << type<AtomData<bool>>();
    QTest::newRow("Lighting_Power") << 1010005 << type<AtomData<qint32>>() << QByteArray("none");
    QTest::newRow("IntruderSensor_Triggered")
        << 1070101 << type<AtomData<bool>>() << type<EnumData<AlertCommand::Enum>>();
    QTest::newRow("Indicator_Alarms") << 1120504 << type<AlertStateData>() << type<EnumData<AlertCommand::Enum>>();
    QTest::newRow("InflowAirValve_Motion")
        << 1090701 << type<EnumData<MotionFlapState::Enum>>() << type<EnumData<MotionFlapCommand::Enum>>();
    QTest::newRow("Blind_Rotation")
        << 1110303 << type<EnumData<RotationShadingState::Enum>>() << type<EnumData<RotationShadingCommand::Enum>>();
    QTest::newRow("DaliPresenceSensor_EventFilter")
        << 32090729 << type<FlagsData<PSEventFilter::Enum>>() << type<FlagsData<PSEventFilter::Enum>>();
    QTest::newRow("DaliLightSensor_EventFilter")
        << 32090629 << type<FlagsData<LSEventFilter::Enum>>() << type<FlagsData<LSEventFilter::Enum>>();
    QTest::newRow("DaliDimmer_Address") << 32090110 << QByteArray("none") << type<NValData<quint8>>();
    QTest::newRow("DaliDimmer_BrightnessLevel") << 32090102 << QByteArray("none") << QByteArray("none");
    QTest::newRow("Editor_Title") << 1120701 << QByteArray("none") << QByteArray("none");
    QTest::newRow("Editor_Surfaces") << 1120702 << QByteArray("none") << QByteArray("none");
    QTest::newRow("Editor_Forms") << 1120703 << type<AtomData<QJsonValue>>() << type<AtomData<QJsonValue>>();
    QTest::newRow("class 0") << 0 << QByteArray("none") << QByteArray("none");
    QTest::newRow("class 5") << 5 << QByteArray("none") << QByteArray("none");
    QTest::newRow("class key") << 1010200 << QByteArray("none") << QByteArray("none");
    QTest::newRow("Dali_Bus") << 32090001 << type<BusGetResponceData>() << QByteArray("none");
    QTest::newRow("DaliTunableWhite_Temperature")
        << 32090591 << type<AtomData<quint16>>() << type<AtomData<quint16>>();
    QTest::newRow("KnxTemperatureSensor_Temperature") << 32110401 << QByteArray("none") << QByteArray("none");
    QTest::newRow("ObrikDimmer_Time") << 32100102 << type<AtomData<QDateTime>>() << QByteArray("none");
    QTest::newRow("LightingArea_VacancySceneLoad") << 1010778 << QByteArray("none") << type<VoidData>();
    QTest::newRow("VantoroDimmer_Types") << 31080112 << type<ValVectorData<quint8>>() << QByteArray("none");
    QTest::newRow("DaliDimmer_SceneLevelsRaw")
        << 32090126 << type<IdxValVectorData<quint8>>() << type<IdxValVectorData<quint8>>();
    QTest::newRow("Nesk_Properties") << 31000041 << type<AtomData<QString>>() << QByteArray("none");
}

void TestPayloadChoice::choice()
{
    QFETCH(int, classId);
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, set);
    QCOMPARE(typeOf(makeStatePayload(classId)), state);
    QCOMPARE(typeOf(makeSetPayload(classId)), set);
    QCOMPARE(typeOf(makeItemPayload(Action::state, classId)), state);
    QCOMPARE(typeOf(makeItemPayload(Action::set, classId)), set);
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

QTEST_GUILESS_MAIN(TestPayloadChoice)
#include "tst_payloadchoice.moc"
