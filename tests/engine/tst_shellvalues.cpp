// Values the QML pages ask the shell for: the shading groups the composer
// makes of enginery names, and the grid texts (the subginery column rule and
// the translated alert values).
#include "../logic/entities/entitytesting.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "engine/gridvaluesresolver.h"
#include "engine/langpack.h"
#include "engine/subginerycomposer.h"
#include "json/jsonerror.h"

#include "support/messagecapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using EntityTesting::RecordingManager;

struct Named
{
    int id;
    const char *type;
    const char *name;
};
Q_DECLARE_METATYPE(QVector<Named>)

namespace {

class TestShading : public Logic::Entities::SubgineryShell
{
public:
    using SubgineryShell::SubgineryShell;
    int classId() const override { return 1140000; }
};


QJsonArray groups(const QVector<Named> &engineries)
{
    RecordingManager manager;
    Logic::Entities::SubgineryShell::Children children;
    QVector<QExplicitlySharedDataPointer<Bam::Enginery>> records;
    for (const Named &named : engineries) {
        records << EntityTesting::record<Bam::Enginery>(EntityTesting::entityJson(named.id, named.type, named.name));
        children << QSharedPointer<Logic::Entities::EngineryShell>::create(
            records.last().data(), Logic::Entities::EngineryShell::Providers(), &manager);
    }
    const auto subginery = EntityTesting::record<Bam::Subginery>(EntityTesting::entityJson(90, "Shading"));
    TestShading shading(subginery.data(), children, &manager);
    SubgineryComposer composer;
    return composer.buildShadingGroupsIds(&shading);
}

QJsonArray parse(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

class TestShellValues : public QObject
{
    Q_OBJECT

private slots:
    void composer_data()
    {
        QTest::addColumn<QVector<Named>>("engineries");
        QTest::addColumn<QJsonArray>("expected");
        QTest::newRow("example") << QVector<Named>{{10, "Blind", "Hall#1*"}, {11, "Blind", "Hall left#1"},
                                                   {12, "Blind", "Hall right#1"}, {13, "Blind", "Kitchen"},
                                                   {14, "Shutter", "Terrace#2"}}
                                 << parse(R"([{"index":2,"singles":[14]},{"index":1,"general":10,"singles":[11,12]},)"
                                          R"({"singles":[13]}])");
        QTest::newRow("general only, last wins") << QVector<Named>{{1, "Blind", "Lamella#7*"}, {2, "Blind", "Other#7*"}}
                                                 << parse(R"([{"index":7,"general":2}])");
        QTest::newRow("same number, two kinds") << QVector<Named>{{1, "Blind", "B#1"}, {2, "Curtain", "A#1"}}
                                                << parse(R"([{"index":1,"singles":[2]},{"index":1,"singles":[1]}])");
        QTest::newRow("odd names") << QVector<Named>{{1, "Blind", "Window#01"}, {2, "Blind", "Window#1a"},
                                                     {3, "Blind", "Window#"}, {4, "Blind", "Window#*"},
                                                     {5, "Blind", "A#1#2"}, {6, "Blind", "Window# 1"},
                                                     {7, "Blind", "Plain*"}, {8, "Blind", "Big#99999999999"}}
                                   << parse(R"([{"index":1,"singles":[1]},{"singles":[2,3,4,5,6,7,8]}])");
        QTest::newRow("no engineries") << QVector<Named>{} << QJsonArray();
    }
    void composer()
    {
        QFETCH(QVector<Named>, engineries);
        QFETCH(QJsonArray, expected);
        QCOMPARE(groups(engineries), expected);
    }

    void composerEdges()
    {
        SubgineryComposer composer;
        QCOMPARE(composer.buildShadingGroupsIds(nullptr), QJsonArray());
        ComposeControlGroup group;
        QVERIFY_EXCEPTION_THROWN(group.fill(QJsonObject()), JsonError);
        QCOMPARE(group.save(), QJsonObject());
        group.index = new QValueShell<unsigned int>(4000000000u);
        QCOMPARE(group.save().value("index").toDouble(), 4000000000.0);
    }

    // QML reaches the composer and the resolver as singletons.
    void singletons()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport Ferlo 1.0\nQtObject {"
                          " property var groups: SubgineryComposer.buildShadingGroupsIds(null);"
                          " property bool hidden: GridValuesResolver.isSubgineryColumnHidden }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("groups").toList().size(), 0);
        // No project and the default setting: hidden.
        QCOMPARE(object->property("hidden"), QVariant(true));
    }

    void subgineryColumn_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("kinds"); // null: no project
        QTest::addColumn<bool>("hidden");
        using V = System::SubgineryColumnView;
        QTest::newRow("no project") << int(V::HideIfSingleValue) << QStringList() << true;
        QTest::newRow("lighting alone") << int(V::HideIfSingleValue) << QStringList{"Lighting", "Lighting", "Lighting"}
                                        << true;
        QTest::newRow("lighting and climate") << int(V::HideIfSingleValue) << QStringList{"Lighting", "Climate"}
                                              << false;
        QTest::newRow("no subgineries") << int(V::HideIfSingleValue) << QStringList{""} << true;
        QTest::newRow("always hidden") << int(V::HideAlways) << QStringList{"Lighting", "Climate"} << true;
        QTest::newRow("always shown") << int(V::ShowAlways) << QStringList() << false;
    }
    void subgineryColumn()
    {
        QFETCH(int, view);
        QFETCH(QStringList, kinds);
        QFETCH(bool, hidden);
        std::unique_ptr<Bam::ProjectIndex> index;
        if (!kinds.isEmpty()) {
            QSharedDataPointer<Bam::Root> root(new Bam::Root);
            QJsonArray subgineries;
            int id = 1;
            for (const QString &kind : kinds) {
                if (!kind.isEmpty())
                    subgineries.append(QJsonObject{{"id", id}, {"key", QUuid::createUuid().toString()},
                                                   {"type", kind}, {"locationID", id++}});
            }
            root->readSection(QJsonDocument(QJsonObject{{"subgineries", subgineries}}), Bam::EntityType::Subginery);
            index = std::make_unique<Bam::ProjectIndex>(root, QString());
        }
        QCOMPARE(GridValuesResolver::subgineryColumnHidden(System::SubgineryColumnView::Enum(view), index.get()),
                 hidden);
    }

    void alertTexts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        const QString unchanged = "unchanged";
        QTest::newRow("command") << QJsonValue("Accept") << QString("Квитирование");
        QTest::newRow("reset") << QJsonValue("Reset") << QString("Сброс");
        QTest::newRow("lower case") << QJsonValue("accept") << unchanged;
        QTest::newRow("two keys") << QJsonValue("Accept|Reset") << unchanged;
        QTest::newRow("scoped key") << QJsonValue("AlertCommand::Accept") << unchanged;
        QTest::newRow("status key as command") << QJsonValue("Unaccepted") << unchanged;
        QTest::newRow("status") << QJsonValue(QJsonObject{{"status", "Unaccepted"}}) << QString("Не квитировано");
        QTest::newRow("status number") << QJsonValue(QJsonObject{{"status", 3}}) << unchanged;
        QTest::newRow("object without status") << QJsonValue(QJsonObject{{"command", "Accept"}}) << unchanged;
        QTest::newRow("number") << QJsonValue(2) << unchanged;
        QTest::newRow("null") << QJsonValue() << unchanged;
        QTest::newRow("array") << QJsonValue(QJsonArray{"Accept"}) << unchanged;
    }
    void alertTexts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QQmlEngine engine;
        Langpack langpack(&engine);
        Langpack::setInstance(&langpack);
        langpack.load("ru", false);
        QString result = "unchanged";
        GridValuesResolver::alertValueText(value, result);
        QCOMPARE(result, text);
        // Without a pack, the key itself.
        Langpack::setInstance(nullptr);
        GridValuesResolver::alertValueText(QJsonValue("Alarm"), result);
        QCOMPARE(result, QString("enumAlertCommandAlarm"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestShellValues)
#include "tst_shellvalues.moc"
