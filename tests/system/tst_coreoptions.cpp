/*
 * These tests check how CoreOptions loads, keeps and writes settings, and how passwords are kept
 * apart from them in a credential store. init() gives each case a temporary environment and an
 * in-memory store; open() builds a CoreOptions on them, and destroying that object writes what it
 * had deferred. A typical test prepares the file, opens it, reads or changes something, resets the
 * pointer, then inspects the file or opens it again. Helpers read the file directly, because a
 * value that was set may not be on disk yet. Data tables carry functions as columns, so one test
 * body serves many operations.
 */
#include "system/coreoptions.h"
#include "system/filecredentialstore.h"
#include "system/keychaincredentialstore.h"

#include "engine/langpack.h"
#include "engine/optionsui.h"
#include "engine/rootuicontrol.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <sys/stat.h>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::System;
using TestSupport::MessageCapture;
using TestSupport::TempEnvironment;

namespace {

// The file's own text as "Section/key" -> raw value, read past QSettings, whose
// per-process cache would show keys that are not on disk yet.
QMap<QString, QString> rawIni(const QString &fileName)
{
    // Keys come out in one spelling wherever they stood: 1\pass under [ServersRecent] and
    // ServersRecent\1\pass under [General] both give ServersRecent/1/pass. Values stay raw, with
    // quotes and escapes undecoded. A file that cannot be opened gives an empty map, just like a
    // file without settings.
    QMap<QString, QString> values;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QString section;
    for (const QByteArray &rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const int equals = line.indexOf('=');
        // A line without an equals sign gives -1 and one that starts with it gives 0; neither
        // names a key, so both are skipped. This also drops blank lines.
        if (equals <= 0)
            continue;
        QString key = line.left(equals).trimmed().replace('\\', '/');
        // QSettings keeps keys that have no group under [General], so that section adds no prefix:
        // mute stays mute, while LightFilter under [Filters] becomes Filters/LightFilter.
        if (section != QLatin1String("General"))
            key = section + '/' + key;
        // A key that occurs twice keeps its last value, because insert replaces the earlier one.
        values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

QByteArray fileText(const QString &fileName)
{
    // A missing file and an empty one both give an empty array, so tests that care about the
    // difference ask QFileInfo::exists instead. The file is opened without text mode to keep its
    // bytes exactly as they stand for comparisons.
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Ops = std::function<void(CoreOptions &)>;
// What a row reads back from the settings.
using Getter = std::function<QVariant(const CoreOptions &)>;

void writeFile(const QString &fileName, const QByteArray &text)
{
    // An existing file is truncated, and the text is on disk when the helper returns, because the
    // QFile closes at the end of the scope. A failing QVERIFY leaves this helper but not its
    // caller: the test counts as failed, yet its next lines still run.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// One list of the settings as text: the identities in order, "name=identity"
// where the entry has a name.
QStringList summary(const CoreOptions &options, const QString &list)
{
    // Each branch picks the list and the fields that identify an entry in it, so the loop below is
    // the same for all lists. The identity matters because the operations under test find entries
    // by it: address and port for servers, host and port for brokers, login and domain for
    // accounts.
    QJsonArray entries;
    std::function<QString(const QJsonObject &)> identity;
    if (list == "cloud") {
        entries = options.cloudRecent();
        identity = [](const QJsonObject &e) { return e["key"].toString(); };
    } else if (list == "servers") {
        entries = options.serversRecent();
        identity = [](const QJsonObject &e) { return e["ip"].toString() + ':' + QString::number(e["port"].toInt()); };
    } else if (list == "files") {
        entries = options.filesRecent();
        identity = [](const QJsonObject &e) { return e["path"].toString(); };
    } else if (list == "iot") {
        entries = options.iotRecent();
        identity = [](const QJsonObject &e) { return e["host"].toString() + ':' + QString::number(e["port"].toInt()); };
    } else if (list == "auth") {
        entries = options.authRecent();
        identity = [](const QJsonObject &e) { return e["url"].toString(); };
    } else {
        // The last branch takes whatever name is left, so a mistyped list name in a data row would
        // be read as the Exchange accounts. current() falls through in the same way.
        entries = options.ewsAccounts();
        identity = [](const QJsonObject &e) { return e["login"].toString() + '@' + e["domain"].toString(); };
    }
    QStringList result;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString name = entry["name"].toString();
        // A server b on port 10 gives "b:10" while it has no name, and "Bee=b:10" once it is named
        // Bee. A missing name reads as an empty string, so the account entries, which have no such
        // field, show their identity alone.
        result << (name.isEmpty() ? identity(entry) : name + '=' + identity(entry));
    }
    return result;
}

QVariant current(const CoreOptions &options, const QString &list)
{
    // The marker differs in kind between the lists: a key, URL or account string for cloud,
    // authentication and Exchange, an index for servers, files and brokers. An index has to be
    // adjusted when entries move, a string does not, which is why the list operations treat the
    // two differently.
    if (list == "cloud")
        return options.currentCloudKey();
    if (list == "servers")
        return options.currentServer();
    if (list == "files")
        return options.currentFileProject();
    if (list == "iot")
        return options.currentIotProject();
    if (list == "auth")
        return options.currentAuthUrl();
    return options.ewsCurrentAccount();
}

} // namespace

// QFETCH and addColumn carry values through QVariant, which needs these types declared. The macro
// specialises a Qt template and so has to stand at global scope, outside the unnamed namespace
// that holds the aliases.
Q_DECLARE_METATYPE(Ops)
Q_DECLARE_METATYPE(Getter)

class TestCoreOptions : public QObject
{
    Q_OBJECT

private:
    // The environment holds the directory that confName() points into, so it has to outlive the
    // CoreOptions objects of a test.
    std::unique_ptr<TempEnvironment> m_env;
    // The store is shared by every CoreOptions that one test opens. A second open() therefore
    // finds the passwords that the first one saved, as a restarted program would, and the test can
    // still look into the store after the object is gone.
    QSharedPointer<MemoryCredentialStore> m_store;

    // Loading happens while the object is built, so the file, the store's failure flag and a
    // MessageCapture have to be in place before this call.
    std::unique_ptr<CoreOptions> open() { return std::make_unique<CoreOptions>(m_store); }
    QString confName() const { return m_env->configHome() + "/pavik.conf"; }

private slots:
    void init()
    {
        // Qt Test runs init() and cleanup() around each data row as well, so rows share neither a
        // settings file nor stored passwords, and their order does not matter.
        m_env = std::make_unique<TempEnvironment>();
        m_store.reset(new MemoryCredentialStore);
    }
    void cleanup()
    {
        m_store.reset();
        m_env.reset();
    }

    void defaultsWithoutFile_data()
    {
        // The first column is also the tag of the row, so a failure names the property. Values
        // keep the property's own type where it counts, such as 4u or 1.0f; enumerations are given
        // as int and compared in that form.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("expected");
        const QList<QPair<const char *, QVariant>> rows = {
            {"oem", int(Oem::Pavik)},
            {"start3D", true},
            {"useExternalBrowser", false},
            {"mnemoAnimated", true},
            {"showIntro", true},
            {"interfaceV5", true},
            {"devMode", false},
            {"projectSrc", int(ProjectSrc::Demo)},
            {"showCursor", true},
            {"showKeys", false},
            {"lightFilter", int(LightFilter::Brightness)},
            {"lightSensFilter", int(LightSensFilter::Address)},
            {"lightAreaFilter", int(LightAreaFilter::State)},
            {"showLabels", false},
            {"airLabels", false},
            {"lightLabels", false},
            {"showErrorProjectVersion", true},
            {"useAntialiasing", false},
            {"antialiasingSamples", 4u},
            {"scaleFactor", 1.0f},
            {"fullScreen", false},
            {"skin", "Pavik"},
            {"graphType", 0},
            {"useHelp", true},
            {"useProxy", true},
            {"cloudConnectionAttemps", 1u},
            {"iotConnectionAttemps", 1u},
            {"useTolvexProto", true},
            {"logServerOnAllAddresses", false},
            {"useInternalChartKey", true},
            {"useJSONPacketsInDemo", true},
            {"useTokenLocationID", true},
            {"cloudRecent", QJsonArray()},
            {"disableDeviceControl", false},
            {"enableSwitchTo1D", false},
            {"clientName", QString()},
            {"ewsAccounts", QJsonArray()},
            {"ewsCurrentAccount", QString()},
            {"mute", false},
            {"baloonScale", 100.0f},
            {"labelsOnAllLevels", false},
            {"laEweryWhere", false},
            {"ignoreLabelable", false},
            {"uiHeight", 18u},
            {"alarmsListSize", 3u},
            {"alarmsHideBar", false},
            {"eventsHideBar", false},
            {"maxLogDataLen", 8192},
            {"ignoreLoggable", false},
            {"enableEngineryDefaultType", false},
            {"unexpectedRowView", int(UnexpectedRowView::Drop)},
            {"subgineryColumnView", int(SubgineryColumnView::HideIfSingleValue)},
            {"orientation", int(CoreOptions::Landscape)},
        };
        for (const auto &row : rows)
            QTest::newRow(row.first) << QByteArray(row.first) << row.second;
    }
    void defaultsWithoutFile()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, expected);
        auto options = open();
        const QVariant actual = options->property(property);
        // property() returns an invalid variant for a name that does not exist, so a misspelt or
        // removed property fails here with its name instead of in the comparison below.
        QVERIFY2(actual.isValid(), property);
        // Enumeration properties come back as variants of their own type, which need not equal a
        // variant that holds an int. Converting both sides lets one branch serve enumerations and
        // plain integers.
        if (expected.userType() == QMetaType::Int)
            QCOMPARE(actual.toInt(), expected.toInt());
        else
            QCOMPARE(actual, expected);
        // Destroying the object is the last moment at which it could write. Checking for the file
        // after that shows that defaults are not stored, neither on loading nor on closing.
        options.reset();
        QVERIFY(!QFileInfo::exists(confName()));
    }

    void defaultAccessors()
    {
        // The capture has to start before open(), because the path of the settings file is logged
        // while the object is built.
        MessageCapture capture;
        auto options = open();
        QCOMPARE(options->language(), QString("ru")); // from the system locale main() fixes
        QCOMPARE(options->projectType(), QString("embedded"));
        QCOMPARE(options->projectFile(), QString());
        QCOMPARE(options->embeddedProject(), QString("://Project1"));
        QVERIFY(!options->projectBrokerHost().isEmpty());
        QCOMPARE(options->projectBrokerPort(), 1883u);
        QCOMPARE(options->projectBrokerUserName(), QString());
        QCOMPARE(options->projectBrokerPassword(), QString());
        QCOMPARE(options->projectBrokerSSL(), false);
        QCOMPARE(options->currentCloudKey(), QString("0000-0000-0000"));
        // The default markers differ although every list is empty: servers and brokers start at 0,
        // files at -1. The list rows further down build on this, as adding the first file moves
        // its marker from -1 to 0.
        QCOMPARE(options->currentServer(), 0);
        QCOMPARE(options->currentFileProject(), -1);
        QCOMPARE(options->currentIotProject(), 0);
        QCOMPARE(options->currentAuthUrl(), QString());
        QCOMPARE(options->authParams(), QJsonObject());
        QCOMPARE(options->panelIndex(), -2);
        QCOMPARE(options->awayTimeout(), 300000);
        QCOMPARE(options->rawQueryLimit(), 1000);
        QCOMPARE(options->pageQueryLimit(), 100);
        QCOMPARE(options->pendingQueryTimeout(), 30000);
        // An unknown pair of project and user gives -1, which is how callers tell "no home
        // location" from a stored one.
        QCOMPARE(options->homeLocation(1, 1), -1);
        QVERIFY(options->serversRecent().isEmpty() && options->filesRecent().isEmpty()
                && options->iotRecent().isEmpty() && options->authRecent().isEmpty());
        // The object registers itself as the instance on construction and clears that on
        // destruction, as the check after the reset shows. A pointer taken from instance() must
        // not be kept beyond that.
        QCOMPARE(CoreOptions::instance(), options.get());
        QCOMPARE(capture.count(QtDebugMsg, QString("ferlo.conf path: \"%1\"").arg(confName())), 1);
        options.reset();
        QCOMPARE(CoreOptions::instance(), nullptr);
        QVERIFY(!QFileInfo::exists(confName()));
        // Without passwords in the file there is nothing to move, so opening and closing must not
        // touch the credential store.
        QCOMPARE(m_store->saveCount(), 0);
    }

    void languageForLocale_data()
    {
        // The match is on the whole locale name and is case-sensitive. Four names have a language
        // of their own and the remaining rows fall back to "en", so "zh_CN" gives English although
        // "zh_ZH" gives Chinese.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian") << "ru_RU" << "ru";
        QTest::newRow("Arabic") << "ar_AR" << "ar";
        QTest::newRow("Chinese") << "zh_ZH" << "zh";
        QTest::newRow("Farsi") << "fa_FA" << "fa";
        QTest::newRow("German") << "de_DE" << "en";
        QTest::newRow("case matters") << "ru_ru" << "en";
        QTest::newRow("Chinese mainland is not zh_ZH") << "zh_CN" << "en";
        QTest::newRow("C") << "C" << "en";
    }
    void languageForLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QCOMPARE(CoreOptions::languageForLocale(locale), language);
    }

    // A value that does not parse or lies outside its range is reported once
    // and gives the key's default; loading still writes nothing.
    void invalidValuesTakeTheirDefault_data()
    {
        // The file column holds the settings text, read fetches the one value under test, and
        // report is the start of the expected warning without its "settings: " prefix. An empty
        // report means that the value is accepted and nothing may be logged.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Getter>("read");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("report");

        // The inner function copies the pointer to the name. That is enough because the names
        // passed in are string literals, which live as long as the program does.
        const auto property = [](const char *name) {
            return Getter([name](const CoreOptions &o) { return o.property(name); });
        };
        const Getter brokerPort = [](const CoreOptions &o) { return QVariant(o.projectBrokerPort()); };
        const Getter viewers = [](const CoreOptions &o) { return QVariant(o.logServerMaxViewers()); };
        // This getter takes the first element without a check, so it fits only rows whose file
        // holds at least one server; iotSsl has the same condition for brokers.
        const Getter serverPort = [](const CoreOptions &o) { return o.serversRecent().at(0).toObject()["port"].toVariant(); };
        const Getter iotSsl = [](const CoreOptions &o) { return o.iotRecent().at(0).toObject()["ssl"].toVariant(); };
        const Getter authParams = [](const CoreOptions &o) { return QVariant(o.authParams().toVariantMap()); };

        QTest::newRow("port not a number") << QByteArray("ProjectBrokerPort=abc") << brokerPort << QVariant(1883u)
                                           << "\"ProjectBrokerPort\" is \"abc\", not a whole number from 1 to 65535; 1883 is used";
        QTest::newRow("port too large") << QByteArray("ProjectBrokerPort=70000") << brokerPort << QVariant(1883u)
                                        << "\"ProjectBrokerPort\" is \"70000\"";
        // Blanks around a number do not make it invalid: " 8883 " is read as 8883 without a
        // report.
        QTest::newRow("port fine") << QByteArray("ProjectBrokerPort= 8883 ") << brokerPort << QVariant(8883u) << QString();
        QTest::newRow("orientation out of range") << QByteArray("Orientation=42") << property("orientation")
                                                  << QVariant(int(CoreOptions::Landscape))
                                                  << "\"Orientation\" is \"42\", not a whole number from 0 to 4; 0 is used";
        QTest::newRow("orientation not a number") << QByteArray("Orientation=sideways") << property("orientation")
                                                  << QVariant(int(CoreOptions::Landscape)) << "\"Orientation\" is \"sideways\"";
        QTest::newRow("negative samples") << QByteArray("AntialiasingSamples=-4") << property("antialiasingSamples")
                                          << QVariant(4u) << "\"AntialiasingSamples\" is \"-4\"";
        QTest::newRow("height not a number") << QByteArray("uiHeight=tall") << property("uiHeight") << QVariant(18u)
                                             << "\"uiHeight\" is \"tall\"";
        // 99999999999 is a whole number but exceeds 2147483647, the largest int, so it has to be
        // rejected and must not wrap round to some other value.
        QTest::newRow("integer overflow") << QByteArray("GraphType=99999999999") << property("graphType") << QVariant(0)
                                          << "\"GraphType\" is \"99999999999\"";
        QTest::newRow("truth value") << QByteArray("start3D=maybe") << property("start3D") << QVariant(true)
                                     << "\"start3D\" is \"maybe\", not true or false; true is used";
        // Numbers are accepted as truth values, so 0 gives false without a report. Words other
        // than true and false are not, as "maybe" above and "yes" in a list entry below show.
        QTest::newRow("truth as number") << QByteArray("start3D=0") << property("start3D") << QVariant(false) << QString();
        QTest::newRow("scale not a number") << QByteArray("scaleFactor=big") << property("scaleFactor") << QVariant(1.0f)
                                            << "\"scaleFactor\" is \"big\", not a number above 0; 1 is used";
        QTest::newRow("negative scale") << QByteArray("scaleFactor=-2") << property("scaleFactor") << QVariant(1.0f)
                                        << "\"scaleFactor\" is \"-2\"";
        // QSettings reads an unquoted comma as a list separator, so the value arrives as two
        // strings. The report joins them with a comma and a blank, which is why it shows "1, 2"
        // for a file that says "1,2".
        QTest::newRow("list where a number belongs") << QByteArray("baloonScale=1,2") << property("baloonScale")
                                                     << QVariant(100.0f) << "\"baloonScale\" is \"1, 2\"";
        QTest::newRow("filter out of range") << QByteArray("[Filters]\nLightFilter=13") << property("lightFilter")
                                             << QVariant(int(LightFilter::Brightness)) << "\"Filters/LightFilter\" is \"13\"";
        QTest::newRow("row view out of range") << QByteArray("[Logging]\nUnexpectedRowView=3") << property("unexpectedRowView")
                                               << QVariant(int(UnexpectedRowView::Drop)) << "\"Logging/UnexpectedRowView\"";
        QTest::newRow("no viewers") << QByteArray("[Logging]\nLogServerMaxViewers=0") << viewers << QVariant(8)
                                    << "\"Logging/LogServerMaxViewers\" is \"0\", not a whole number from 1 to 64";
        QTest::newRow("most viewers") << QByteArray("[Logging]\nLogServerMaxViewers=64") << viewers << QVariant(64) << QString();
        // The range depends on the key: a server entry may have port 0, which is also its default,
        // while the broker port above starts at 1. The report names the element by its one-based
        // index.
        QTest::newRow("port of a list entry")
            << QByteArray("[ServersRecent]\n1\\ip=h\n1\\port=http\nsize=1") << serverPort << QVariant(0)
            << "\"ServersRecent/1/port\" is \"http\", not a whole number from 0 to 65535; 0 is used";
        QTest::newRow("flag of a list entry") << QByteArray("[IotRecent]\n1\\host=h\n1\\ssl=yes\nsize=1") << iotSsl
                                              << QVariant(false) << "\"IotRecent/1/ssl\" is \"yes\"";
        QTest::newRow("parameters not a map") << QByteArray("AuthParams=text") << authParams << QVariant(QVariantMap())
                                              << "\"AuthParams\" is \"text\", not a map";
        // The quoted value is cut after 64 characters and marked with dots, so 500 letters in the
        // file cannot flood the log.
        QTest::newRow("long value cut") << QByteArray("uiHeight=" + QByteArray(500, 'h')) << property("uiHeight")
                                        << QVariant(18u) << "\"uiHeight\" is \"" + QString(64, 'h') + "...\"";
        // An empty value counts as present. The language stays empty and is not replaced by the
        // default that comes from the system locale, and nothing is reported.
        QTest::newRow("empty language kept") << QByteArray("[Interface]\nLanguage=")
                                             << Getter([](const CoreOptions &o) { return QVariant(o.language()); })
                                             << QVariant(QString()) << QString();
    }
    void invalidValuesTakeTheirDefault()
    {
        QFETCH(QByteArray, file);
        QFETCH(Getter, read);
        QFETCH(QVariant, expected);
        QFETCH(QString, report);
        // Rows that do not open a section of their own belong to [General]. Rows that do are left
        // as they are, since a second header in front would only add an empty section.
        if (!file.startsWith('['))
            file.prepend("[General]\n");
        writeFile(confName(), file + '\n');
        MessageCapture capture;
        auto options = open();
        // The value is read before the warnings are collected, so the count of exactly one below
        // also shows that reading does not report the problem a second time.
        QCOMPARE(read(*options), expected);
        const QStringList warnings = capture.texts(QtWarningMsg);
        if (report.isEmpty()) {
            QCOMPARE(warnings, QStringList());
        } else {
            QCOMPARE(warnings.size(), 1);
            // Only the start is compared, which lets a row quote just the part that matters to it,
            // such as the key and the rejected value.
            QVERIFY2(warnings.first().startsWith("settings: " + report), qPrintable(warnings.first()));
        }
        // The object is destroyed before the file is compared, so a write made on closing would be
        // noticed too. The rejected text has to stay in the file: a default that is used in its
        // place must not overwrite what the user wrote.
        options.reset();
        QCOMPARE(fileText(confName()), file + '\n');
    }

    // Lines that are no settings at all are passed over, as QSettings does,
    // and the file is named once in the log with its first such line cut
    // short; the readable settings around them still count.
    void unreadableLinesAreLoggedOnce_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QString>("first");
        QByteArray binary(4096, '\0');
        // The fixed seed gives the same 4096 bytes on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (char &byte : binary)
            byte = char(random.bounded(256));
        // One line, which QSettings too reads as one.
        binary.replace('\n', '\x01').replace('\r', '\x01');
        // The first byte is set by hand because the report quotes the start of the line, here
        // expected as \x02 in escaped form. Neither this byte nor the last one is a blank, so
        // trimming cannot change the length of 4096 that the report states.
        binary[0] = '\x02';
        binary[binary.size() - 1] = '\x03';
        QTest::newRow("binary bytes") << binary << "line 2 (4096 bytes): \"\\x02";
        // 20 * 1024 * 1024 gives the 20971520 bytes of the expected text. The length is reported
        // in full while the quotation stops after 64 characters.
        QTest::newRow("a long line") << QByteArray(20 * 1024 * 1024, 'x')
                                     << "line 2 (20971520 bytes): \"" + QString(64, 'x') + "...\"";
        // Text that looks like a shell command is plain data here and is quoted in the log
        // unchanged. It is 17 bytes long, so it is not cut.
        QTest::newRow("a command") << QByteArray("$(rm -rf ~); `id`") << "line 2 (17 bytes): \"$(rm -rf ~); `id`\"";
    }
    void unreadableLinesAreLoggedOnce()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QString, first);
        const QByteArray file = "[General]\n" + bad + "\nmute=true\n" + bad + "\n";
        writeFile(confName(), file);
        MessageCapture capture;
        auto options = open();
        QVERIFY(options->mute());
        QCOMPARE(options->skin(), QStringLiteral("Pavik"));
        const QStringList warnings = capture.texts(QtWarningMsg);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(QStringLiteral("settings: 2 line(s) of \"%1\" cannot be read").arg(confName())),
                 qPrintable(warnings.first()));
        QVERIFY2(warnings.first().contains("the first, " + first), qPrintable(warnings.first()));
        // The limit holds for the row with the 20 MB line too, and together with the check for
        // line breaks it shows that file content cannot stretch or split a log entry.
        QVERIFY(warnings.first().size() < 400);
        QVERIFY(!warnings.first().contains('\n'));
        options.reset();
        // The comparison is by size: the unreadable lines have to survive loading and closing,
        // since nothing was set.
        QCOMPARE(fileText(confName()).size(), file.size());
    }

    // An editor may start the file with a byte order mark: the file reads as
    // one without, and no line of it is reported.
    void byteOrderMarkIsPassedOver()
    {
        // The three bytes in front are the UTF-8 byte order mark. If they were taken as part of
        // the first line, "[General]" would not be seen as a header and that line would be
        // reported.
        writeFile(confName(), "\xef\xbb\xbf[General]\nmute=true\n");
        MessageCapture capture;
        auto options = open();
        QVERIFY(options->mute());
        QCOMPARE(capture.texts(QtWarningMsg), QStringList());
    }

    // A size entry is a claim, and every list has its cap: a file that claims
    // two thousand million entries loads at once, with a report.
    void listsAreCappedWhenRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Getter>("read");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("report");

        // Builds a section of numbered elements by putting the index in place of each capital N:
        // with count 2, "N\port=N" gives 1\port=1 and 2\port=2. The field text must therefore hold
        // no other capital N. The size line is left to the caller, so that it can claim something
        // other than the real number.
        const auto entries = [](const char *key, int count, const char *fields) {
            QByteArray text = "[" + QByteArray(key) + "]\n";
            for (int i = 1; i <= count; ++i)
                text += QByteArray(fields).replace("N", QByteArray::number(i));
            return text;
        };
        const Getter servers = [](const CoreOptions &o) { return o.serversRecent().size(); };
        const Getter files = [](const CoreOptions &o) { return o.filesRecent().size(); };
        const Getter auth = [](const CoreOptions &o) { return o.authRecent().size(); };
        const Getter cloud = [](const CoreOptions &o) { return o.cloudRecent().size(); };
        // Home locations: how many of the pairs (1, 1..n) are known.
        const Getter access = [](const CoreOptions &o) {
            // The lookup answers one pair at a time, so the entries are counted by trying users 1
            // to 2000, twice the cap of 1000. The generated users start at 1 and have location 7,
            // and -1 stands for an unknown pair.
            int known = 0;
            for (int user = 1; user <= 2000; ++user)
                known += o.homeLocation(1, user) >= 0 ? 1 : 0;
            return known;
        };

        // 2147483647 is the largest int. The loader must not reserve memory or loop for that many
        // elements: one server exists, so one is read, and the report gives the claim, the number
        // read and the cap.
        QTest::newRow("servers claim the most")
            << entries("ServersRecent", 1, "N\\ip=h\nN\\port=N\n") + "size=2147483647\n" << servers << 1
            << "the list \"ServersRecent\" claims 2147483647 entries; 1 are read (at most 100)";
        QTest::newRow("home locations claim the most")
            << entries("Access", 2, "N\\project=1\nN\\user=N\nN\\location=7\n") + "size=2147483647\n" << access << 2
            << "the list \"Access\" claims 2147483647 entries; 2 are read (at most 1000)";
        QTest::newRow("more files than the cap") << entries("FilesRecent", 150, "N\\path=/pN.kpz\n") + "size=150\n" << files
                                                 << 100 << "the list \"FilesRecent\" claims 150 entries; 100 are read";
        QTest::newRow("authentication without a cap of its own")
            << entries("AuthRecent", 1200, "N\\url=http://uN\n") + "size=1200\n" << auth << 1000
            << "the list \"AuthRecent\" claims 1200 entries; 1000 are read (at most 1000)";
        // The size also limits from below: the third element exists in the file but lies beyond
        // size=2, so it is ignored without a report. A negative size counts as an empty list in
        // the same quiet way.
        QTest::newRow("elements beyond the size") << entries("ServersRecent", 3, "N\\ip=h\nN\\port=N\n") + "size=2\n"
                                                  << servers << 2 << QString();
        QTest::newRow("negative size") << QByteArray("[FilesRecent]\n1\\path=/a\nsize=-3\n") << files << 0 << QString();
        // "a,b" is read as a list of two strings, and neither is a map with a key, so both are
        // dropped and the list is empty. The expected report is the one for the first of them.
        QTest::newRow("cloud entries that are no entries")
            << QByteArray("[General]\nCloudRecent=a,b\n") << cloud << 0 << "\"CloudRecent\" is \"a\", not an entry";
    }
    void listsAreCappedWhenRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(Getter, read);
        QFETCH(int, expected);
        QFETCH(QString, report);
        writeFile(confName(), file);
        MessageCapture capture;
        QElapsedTimer timer;
        timer.start();
        auto options = open();
        QCOMPARE(read(*options).toInt(), expected);
        const QStringList warnings = capture.texts(QtWarningMsg);
        if (report.isEmpty()) {
            QCOMPARE(warnings, QStringList());
        } else {
            QVERIFY(!warnings.isEmpty());
            // Unlike the test for single values, this one checks the first warning and not their
            // number, because a list can give a warning for more than one of its elements.
            QVERIFY2(warnings.first().startsWith("settings: " + report), qPrintable(warnings.first()));
        }
    }

    void cloudListIsCapped()
    {
        {
            // The cloud list is stored as one value and not as a numbered array, so no size is
            // claimed and the report says "holds" and not "claims". The block ends before open()
            // so that the destructor of QSettings has written the file by then.
            QSettings fixture(confName(), QSettings::IniFormat);
            QVariantList list;
            for (int i = 0; i < 150; ++i)
                list << QVariantMap{{"name", ""}, {"key", QString::number(i)}};
            fixture.setValue("CloudRecent", list);
        }
        MessageCapture capture;
        auto options = open();
        QCOMPARE(options->cloudRecent().size(), 100);
        // The first 100 entries in file order are kept: keys 0 to 99 stay and 100 to 149 are
        // dropped. As new entries go to the front of the list, this keeps the recent ones.
        QCOMPARE(options->cloudRecent().last().toObject()["key"].toString(), QString("99"));
        QCOMPARE(capture.texts(QtWarningMsg),
                 QStringList{"settings: the list \"CloudRecent\" holds 150 entries; 100 are read"});
    }

    // Passwords written by hand move to the credential store exactly as they
    // stand (commas, semicolons, bytes that are not UTF-8); those in the form
    // the settings store writes are read as it reads them. The field is blanked.
    void clearPasswordsMoveIntact_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Getter>("read");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("field");

        // Each getter asks for the identity that its rows write into the file: server h on port 1,
        // broker b on port 2, account l in domain d. A row with another identity would read an
        // empty password.
        const Getter broker = [](const CoreOptions &o) { return o.projectBrokerPassword(); };
        const Getter server = [](const CoreOptions &o) { return o.serverPassword("h", 1); };
        const Getter iot = [](const CoreOptions &o) { return o.iotPassword("b", 2); };
        const Getter ews = [](const CoreOptions &o) { return o.ewsPassword("l", "d"); };
        const QByteArray general = "[General]\nProjectBrokerPassword=";

        QTest::newRow("comma") << general + "a,b" << broker << "a,b" << "ProjectBrokerPassword";
        // Read as a settings value this would become a list of two strings and lose the blank
        // after the comma, so the password has to be taken from the raw text of the line.
        QTest::newRow("comma and blank") << general + "a, b" << broker << "a, b" << "ProjectBrokerPassword";
        QTest::newRow("semicolon in a list entry")
            << QByteArray("[ServersRecent]\n1\\ip=h\n1\\port=1\n1\\pass=se;cret\nsize=1") << server << "se;cret"
            << "ServersRecent/1/pass";
        // The bytes ff and fe cannot occur in UTF-8. The value is then taken byte by byte as
        // Latin-1, so no byte is lost or replaced; the next row shows that valid UTF-8 is decoded
        // as such.
        QTest::newRow("bytes that are not UTF-8")
            << QByteArray("[IotRecent]\n1\\host=b\n1\\port=2\n1\\pass=p\xff\xfe;q\nsize=1") << iot
            << QString::fromLatin1("p\xff\xfe;q") << "IotRecent/1/pass";
        QTest::newRow("UTF-8") << QByteArray("[EWSAccounts]\n1\\login=l\n1\\domain=d\n1\\password=пароль,1\nsize=1") << ews
                               << "пароль,1" << "EWSAccounts/1/password";
        // The text in the file is a quote, a, a backslash, a quote and b. The second quote is
        // escaped, so the opening one is never closed. This is not the form the settings store
        // writes, and the text is kept as it stands.
        QTest::newRow("quotes and backslash by hand") << general + "\"a\\\"b" << broker << "\"a\\\"b"
                                                      << "ProjectBrokerPassword";
        // QSettings marks its own special values with a leading @ and doubles the sign for a
        // string that really starts with one. Written by hand, a single @ is part of the password;
        // the stored form @@x further down gives @x.
        QTest::newRow("at sign") << general + "@x" << broker << "@x" << "ProjectBrokerPassword";
        // As the settings store wrote them (an older file).
        QTest::newRow("store quoted") << general + "\"a,b;c\"" << broker << "a,b;c" << "ProjectBrokerPassword";
        // The escapes are the code points of three Cyrillic letters, and the doubled backslash
        // stands for one, so the password has four characters.
        QTest::newRow("store escapes") << general + "\\x43f\\x430\\x440\\\\" << broker << "пар\\"
                                       << "ProjectBrokerPassword";
        QTest::newRow("store at sign") << general + "@@x" << broker << "@x" << "ProjectBrokerPassword";
        // The mark stands directly before the key, without a section header. The key has to be
        // recognised all the same, both for reading the password and for blanking it.
        QTest::newRow("first line after a byte order mark")
            << QByteArray("\xef\xbb\xbfProjectBrokerPassword=a,b") << broker << "a,b" << "ProjectBrokerPassword";
    }
    void clearPasswordsMoveIntact()
    {
        QFETCH(QByteArray, file);
        QFETCH(Getter, read);
        QFETCH(QString, expected);
        QFETCH(QString, field);
        writeFile(confName(), file + '\n');
        auto options = open();
        QCOMPARE(read(*options).toString(), expected);
        // The store has to hold this one secret and nothing else, which also rules out that a cut
        // or wrongly decoded form was saved beside it.
        QCOMPARE(m_store->secrets().values(), QList<QString>{expected});
        options.reset();
        // The fallback "absent" tells a blanked field from a removed one: the key has to stay in
        // the file with an empty value.
        QCOMPARE(rawIni(confName()).value(field, "absent"), QString());
        // The file no longer holds the password, so this second load can get it only from the
        // store, which both objects share.
        QCOMPARE(read(*open()).toString(), expected);
    }

    // A password the settings store wrote itself, whatever it holds, comes back
    // as it was written.
    void storeWrittenPasswordsMoveIntact()
    {
        // The list covers what the INI format has to quote or escape: outer blanks, separators,
        // line breaks, quotes, a leading @, control characters and letters beyond ASCII. The
        // string with the null character is put together from parts, because a plain literal would
        // end at it.
        const QStringList passwords = {"plain", " blanks ", "a=b", "tab\there", "line\nbreak", "\"quoted\"",
                                       "back\\slash", "@at", "пароль", "€uro", QString("nul") + QChar(0) + "x",
                                       "\x01\x1f", "x;y,z"};
        for (const QString &password : passwords) {
            // init() ran once for the whole loop, so the file and the store are replaced here by
            // hand. A secret left over from the previous password could otherwise hide that the
            // new one was not moved.
            QFile::remove(confName());
            m_store.reset(new MemoryCredentialStore);
            {
                QSettings fixture(confName(), QSettings::IniFormat);
                fixture.setValue("ProjectBrokerPassword", password);
            }
            // The temporary object lasts until the comparison is done, so loading, moving the
            // password and reading it back all happen in this one statement.
            QCOMPARE(open()->projectBrokerPassword(), password);
        }
    }

    void fullFixtureReadsBack()
    {
        {
            // The values are chosen to differ from the defaults, such as a baloonScale of 150
            // against 100 or a uiHeight of 24 against 18. A key that is read under a wrong name
            // would then show its default and fail. Enumerations are stored as numbers:
            // LightFilter 7 has to come back as DaliGroups and Orientation 2 as Portrait.
            QSettings fixture(confName(), QSettings::IniFormat);
            const QList<QPair<QString, QVariant>> plain = {
                {"Interface/Language", "fi"},
                {"Interface/Skin", "Dark"},
                {"start3D", false},
                {"useExternalBrowser", true},
                {"ShowIntro", false},
                {"interfaceV5", false},
                {"EmbeddedProject", "://Project2"},
                {"ProjectType", "file"},
                {"useAA", true},
                {"scaleFactor", 1.25},
                {"fullScreen", false},
                {"mute", true},
                {"useHelp", false},
                {"Video/ShowCursor", false},
                {"Filters/LightFilter", 7},
                {"Filters/LightSensFilter", 3},
                {"Filters/LightAreaFilter", 5},
                {"ProjectFile", "/tmp/p.kpz"},
                {"ProjectBrokerHost", "10.0.0.5"},
                {"ProjectBrokerPort", 8883},
                {"ProjectBrokerUserName", "op"},
                {"ProjectBrokerPassword", "brokerSecret"},
                {"ProjectBrokerSSL", true},
                {"CloudRecent",
                 QVariantList{QVariantMap{{"name", "Cloud A"}, {"key", "1111-2222-3333"}},
                              QVariantMap{{"name", ""}, {"key", "4444-5555-6666"}}}},
                {"CurrentCloudKey", "4444-5555-6666"},
                {"GraphType", 2},
                {"PanelIndex", 3},
                {"MnemoAnimated", false},
                {"CurrentServer", 1},
                {"CurrentFileProject", 1},
                {"CurrentAuthUrl", "http://a"},
                {"AuthParams", QVariantMap{{"x", 1}, {"y", "z"}}},
                {"CurrentIotProject", 1},
                {"ErrorProjectFileVersion", false},
                {"useProxy", false},
                {"CloudConnectionAttemps", 5},
                {"IOTConnectionAttemps", 6},
                {"useTolvexProto", false},
                {"useInternalChartKey", false},
                {"useJSONPacketsInDemo", false},
                {"useTokenLocationID", false},
                {"disableDeviceControl", true},
                {"enableSwitchTo1D", true},
                {"clientName", "Panel 7"},
                {"AntialiasingSamples", 8},
                {"Orientation", 2},
                {"EWSCurrentAccount", "l1@corp"},
                {"baloonScale", 150},
                {"Labels/showLabels", true},
                {"Labels/AirLabels", true},
                {"Labels/LightLabels", true},
                {"Labels/labelsOnAllLevels", true},
                {"Labels/IgnoreLabelable", true},
                {"ShowLightAreasEweryWhere", true},
                {"uiHeight", 24},
                {"Alarms/ListSize", 5},
                {"Alarms/HideBar", true},
                {"Events/HideBar", true},
                {"Logging/MaxLogDataLen", 2048},
                {"Logging/RawQueryLimit", 500},
                {"Logging/PageQueryLimit", 50},
                {"Logging/PendingQueryTimeout", 10000},
                {"Logging/IgnoreLoggable", true},
                {"Logging/EnableEngineryDefaultType", true},
                {"Logging/LogServerOnAllAddresses", true},
                {"Logging/UnexpectedRowView", 2},
                {"Logging/SubgineryColumnView", 1},
            };
            for (const auto &pair : plain)
                fixture.setValue(pair.first, pair.second);
            // Writes a QSettings array. setArrayIndex counts from 0 but the keys in the file count
            // from 1, so elements[0] of ServersRecent ends up as ServersRecent/1/ip, which is the
            // form the raw checks at the end use.
            const auto array = [&fixture](const QString &key, const QList<QVariantMap> &elements) {
                fixture.beginWriteArray(key, elements.size());
                for (int i = 0; i < elements.size(); ++i) {
                    fixture.setArrayIndex(i);
                    for (auto it = elements[i].begin(); it != elements[i].end(); ++it)
                        fixture.setValue(it.key(), it.value());
                }
                fixture.endArray();
            };
            array("ServersRecent",
                  {{{"name", "S1"}, {"ip", "10.0.0.1"}, {"port", 4000}, {"pass", "srvSecret"}, {"checkPass", true}},
                   {{"name", ""}, {"ip", "10.0.0.2"}, {"port", 4001}, {"pass", ""}, {"checkPass", false}}});
            array("FilesRecent", {{{"name", "F"}, {"path", "/a.kpz"}}, {{"name", ""}, {"path", "/b.kpz"}}});
            // The second broker leaves out its name, webport, user, password and ssl, so the test
            // also covers the defaults of single fields within an entry.
            array("IotRecent",
                  {{{"name", "I"}, {"host", "h1"}, {"port", 1883}, {"webport", 8080}, {"user", "u"},
                    {"pass", "iotSecret"}, {"ssl", true}},
                   {{"host", "h2"}, {"port", 8883}}});
            array("AuthRecent", {{{"name", "A"}, {"url", "http://a"}}, {{"url", "http://b"}}});
            array("EWSAccounts",
                  {{{"login", "l1"}, {"password", "ewsSecret"}, {"impersonate", true}, {"host", "mail.example"},
                    {"domain", "corp"}}});
            // Project 1 and user 2 occur twice, with locations 30 and 32, to show which of two
            // equal pairs counts.
            array("Access",
                  {{{"project", 1}, {"user", 2}, {"location", 30}},
                   {{"project", 1}, {"user", 3}, {"location", 31}},
                   {{"project", 1}, {"user", 2}, {"location", 32}}});
        }

        for (int pass = 0; pass < 2; ++pass) {
            // The first load moves the passwords; the second reads the settled file.
            const QByteArray before = fileText(confName());
            auto options = open();
            QCOMPARE(options->language(), QString("fi"));
            QCOMPARE(options->skin(), QString("Dark"));
            QCOMPARE(options->start3D(), false);
            QCOMPARE(options->useExternalBrowser(), true);
            QCOMPARE(options->showIntro(), false);
            QCOMPARE(options->interfaceV5(), false);
            QCOMPARE(options->embeddedProject(), QString("://Project2"));
            QCOMPARE(options->projectType(), QString("file"));
            QCOMPARE(options->useAntialiasing(), true);
            QCOMPARE(options->scaleFactor(), 1.25f);
            QCOMPARE(options->fullScreen(), false);
            QCOMPARE(options->mute(), true);
            QCOMPARE(options->useHelp(), false);
            QCOMPARE(options->showCursor(), false);
            QCOMPARE(options->lightFilter(), LightFilter::DaliGroups);
            QCOMPARE(options->lightSensFilter(), LightSensFilter::State);
            QCOMPARE(options->lightAreaFilter(), LightAreaFilter::Hysteresis);
            QCOMPARE(options->projectFile(), QString("/tmp/p.kpz"));
            QCOMPARE(options->projectBrokerHost(), QString("10.0.0.5"));
            QCOMPARE(options->projectBrokerPort(), 8883u);
            QCOMPARE(options->projectBrokerUserName(), QString("op"));
            QCOMPARE(options->projectBrokerPassword(), QString("brokerSecret"));
            QCOMPARE(options->projectBrokerSSL(), true);
            QCOMPARE(options->cloudRecent(),
                     (QJsonArray{QJsonObject{{"name", "Cloud A"}, {"key", "1111-2222-3333"}},
                                 QJsonObject{{"name", ""}, {"key", "4444-5555-6666"}}}));
            QCOMPARE(options->currentCloudKey(), QString("4444-5555-6666"));
            QCOMPARE(options->graphType(), 2);
            QCOMPARE(options->panelIndex(), 3);
            QCOMPARE(options->mnemoAnimated(), false);
            // The entries handed out carry hasPass in place of the password. Whoever shows the
            // list learns that a password exists, but has to ask serverPassword() for the text
            // itself.
            QCOMPARE(options->serversRecent(),
                     (QJsonArray{QJsonObject{{"name", "S1"}, {"ip", "10.0.0.1"}, {"port", 4000}, {"checkPass", true},
                                             {"hasPass", true}},
                                 QJsonObject{{"name", ""}, {"ip", "10.0.0.2"}, {"port", 4001}, {"checkPass", false},
                                             {"hasPass", false}}}));
            QCOMPARE(options->serverPassword("10.0.0.1", 4000), QString("srvSecret"));
            QCOMPARE(options->serverPassword("10.0.0.2", 4001), QString());
            QCOMPARE(options->currentServer(), 1);
            QCOMPARE(options->filesRecent(), (QJsonArray{QJsonObject{{"name", "F"}, {"path", "/a.kpz"}},
                                                         QJsonObject{{"name", ""}, {"path", "/b.kpz"}}}));
            QCOMPARE(options->currentFileProject(), 1);
            // The second entry shows the field defaults: an empty name and user, webport 80, ssl
            // off and no password.
            QCOMPARE(options->iotRecent(),
                     (QJsonArray{QJsonObject{{"name", "I"}, {"host", "h1"}, {"port", 1883}, {"webport", 8080},
                                             {"user", "u"}, {"ssl", true}, {"hasPass", true}},
                                 QJsonObject{{"name", ""}, {"host", "h2"}, {"port", 8883}, {"webport", 80},
                                             {"user", ""}, {"ssl", false}, {"hasPass", false}}}));
            QCOMPARE(options->iotPassword("h1", 1883), QString("iotSecret"));
            QCOMPARE(options->authRecent(), (QJsonArray{QJsonObject{{"name", "A"}, {"url", "http://a"}},
                                                        QJsonObject{{"name", ""}, {"url", "http://b"}}}));
            QCOMPARE(options->currentAuthUrl(), QString("http://a"));
            QCOMPARE(options->authParams(), (QJsonObject{{"x", 1}, {"y", "z"}}));
            QCOMPARE(options->currentIotProject(), 1);
            QCOMPARE(options->showErrorProjectVersion(), false);
            QCOMPARE(options->useProxy(), false);
            QCOMPARE(options->cloudConnectionAttemps(), 5u);
            QCOMPARE(options->iotConnectionAttemps(), 6u);
            QCOMPARE(options->useTolvexProto(), false);
            QCOMPARE(options->logServerOnAllAddresses(), true);
            QCOMPARE(options->useInternalChartKey(), false);
            QCOMPARE(options->useJSONPacketsInDemo(), false);
            QCOMPARE(options->useTokenLocationID(), false);
            QCOMPARE(options->disableDeviceControl(), true);
            QCOMPARE(options->enableSwitchTo1D(), true);
            QCOMPARE(options->clientName(), QString("Panel 7"));
            QCOMPARE(options->antialiasingSamples(), 8u);
            QCOMPARE(options->orientation(), CoreOptions::Portrait);
            QCOMPARE(options->ewsAccounts(),
                     (QJsonArray{QJsonObject{{"login", "l1"}, {"impersonate", true}, {"host", "mail.example"},
                                             {"domain", "corp"}, {"hasPassword", true}}}));
            QCOMPARE(options->ewsPassword("l1", "corp"), QString("ewsSecret"));
            QCOMPARE(options->ewsCurrentAccount(), QString("l1@corp"));
            QCOMPARE(options->baloonScale(), 150.0f);
            QCOMPARE(options->showLabels(), true);
            QCOMPARE(options->airLabels(), true);
            QCOMPARE(options->lightLabels(), true);
            QCOMPARE(options->labelsOnAllLevels(), true);
            QCOMPARE(options->ignoreLabelable(), true);
            QCOMPARE(options->laEweryWhere(), true);
            QCOMPARE(options->uiHeight(), 24u);
            QCOMPARE(options->homeLocation(1, 2), 32); // the later element wins
            QCOMPARE(options->homeLocation(1, 3), 31);
            QCOMPARE(options->homeLocation(2, 1), -1);
            QCOMPARE(options->alarmsListSize(), 5u);
            QCOMPARE(options->alarmsHideBar(), true);
            QCOMPARE(options->eventsHideBar(), true);
            QCOMPARE(options->maxLogDataLen(), 2048);
            QCOMPARE(options->rawQueryLimit(), 500);
            QCOMPARE(options->pageQueryLimit(), 50);
            QCOMPARE(options->pendingQueryTimeout(), 10000);
            QCOMPARE(options->ignoreLoggable(), true);
            QCOMPARE(options->enableEngineryDefaultType(), true);
            QCOMPARE(options->unexpectedRowView(), UnexpectedRowView::Show);
            QCOMPARE(options->subgineryColumnView(), SubgineryColumnView::HideAlways);
            options.reset();

            const QByteArray after = fileText(confName());
            for (const char *secret : {"brokerSecret", "srvSecret", "iotSecret", "ewsSecret"}) {
                // Both directions are checked: the text must be gone from the file and present in
                // the store. Either check alone would also pass if a password had been lost or
                // merely copied.
                QVERIFY2(!after.contains(secret), secret);
                QVERIFY(m_store->secrets().values().contains(secret));
            }
            // Four passwords were set in the fixture. The server with an empty password and the
            // broker without one add no secret.
            QCOMPARE(m_store->secrets().size(), 4);
            if (pass == 1)
                QCOMPARE(after, before); // nothing left to move: nothing written
        }
        const QMap<QString, QString> raw = rawIni(confName());
        QCOMPARE(raw.value("ServersRecent/1/pass", "absent"), QString());
        QCOMPARE(raw.value("IotRecent/1/pass", "absent"), QString());
        QCOMPARE(raw.value("EWSAccounts/1/password", "absent"), QString());
        QCOMPARE(raw.value("ProjectBrokerPassword", "absent"), QString());
        // The four passwords are moved with a single save, and the second load saves nothing. One
        // save per password would make this 4.
        QCOMPARE(m_store->saveCount(), 1);
    }

    // A store that cannot keep the secrets leaves them in the file: nothing is lost.
    void migrationWaitsForAWorkingStore()
    {
        QFile file(confName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The server list is written here as keys of [General] with backslashes in their names.
        // QSettings takes ServersRecent\1\ip there for the same key as 1\ip in a section of its
        // own, so the list loads as usual.
        file.write("[General]\nProjectBrokerPassword=brokerSecret\nServersRecent\\1\\ip=h\nServersRecent\\1\\port=1\n"
                   "ServersRecent\\1\\pass=srvSecret\nServersRecent\\size=1\n");
        file.close();
        const QByteArray before = fileText(confName());
        // The flag has to be set before open(), because the move to the store is tried while the
        // settings load.
        m_store->setFailing(true);
        MessageCapture capture;
        auto options = open();
        // The failed save does not take the passwords away from the running program: they are read
        // from the file and can be used, and hasPass is still true.
        QCOMPARE(options->projectBrokerPassword(), QString("brokerSecret"));
        QCOMPARE(options->serverPassword("h", 1), QString("srvSecret"));
        QCOMPARE(options->serversRecent().at(0).toObject()["hasPass"].toBool(), true);
        options.reset();
        // The file has to be the same byte for byte. Blanking the fields before the store has
        // confirmed the save would lose the passwords, and a later start with a working store
        // could not move them.
        QCOMPARE(fileText(confName()), before);
        QVERIFY(capture.countContaining(QtWarningMsg, "passwords could not be stored") > 0);
    }

    void setters_data()
    {
        // One row for each property that emits a signal when it changes. The value has to differ
        // from the default, or the first write would be no change and give no signal.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        // The key is the name in the file, which often differs from the property: useAntialiasing
        // is stored as useAA and laEweryWhere as ShowLightAreasEweryWhere.
        QTest::addColumn<QString>("key");
        // A deferred key is kept in memory when it is set and reaches the file when the object is
        // destroyed; the others are in the file as soon as the setter returns. A change of this
        // flag means that a crash could lose the setting, or that it is written more often.
        QTest::addColumn<bool>("deferred");
        const struct {
            const char *property;
            QVariant value;
            const char *key;
            bool deferred;
        } rows[] = {
            {"start3D", false, "start3D", false},
            {"useExternalBrowser", true, "useExternalBrowser", false},
            {"mnemoAnimated", false, "MnemoAnimated", false},
            {"showIntro", false, "ShowIntro", false},
            {"interfaceV5", false, "interfaceV5", false},
            {"showCursor", false, "Video/ShowCursor", false},
            {"language", "de", "Interface/Language", true},
            {"lightFilter", int(LightFilter::Emergency), "Filters/LightFilter", true},
            {"lightSensFilter", int(LightSensFilter::HoldTime), "Filters/LightSensFilter", true},
            {"lightAreaFilter", int(LightAreaFilter::TuningSpeed), "Filters/LightAreaFilter", true},
            {"showLabels", true, "Labels/showLabels", true},
            {"airLabels", true, "Labels/AirLabels", true},
            {"lightLabels", true, "Labels/LightLabels", false},
            {"showErrorProjectVersion", false, "ErrorProjectFileVersion", false},
            {"useAntialiasing", true, "useAA", false},
            {"antialiasingSamples", 16u, "AntialiasingSamples", false},
            {"scaleFactor", 1.5f, "scaleFactor", true},
            {"fullScreen", true, "fullScreen", false},
            {"skin", "Night", "Interface/Skin", false},
            {"graphType", 3, "GraphType", false},
            {"useHelp", false, "useHelp", false},
            {"useProxy", false, "useProxy", false},
            {"cloudConnectionAttemps", 7u, "CloudConnectionAttemps", false},
            {"iotConnectionAttemps", 9u, "IOTConnectionAttemps", false},
            {"useTolvexProto", false, "useTolvexProto", false},
            {"logServerOnAllAddresses", true, "Logging/LogServerOnAllAddresses", false},
            {"useInternalChartKey", false, "useInternalChartKey", false},
            {"useJSONPacketsInDemo", false, "useJSONPacketsInDemo", false},
            {"useTokenLocationID", false, "useTokenLocationID", false},
            {"disableDeviceControl", true, "disableDeviceControl", false},
            {"enableSwitchTo1D", true, "enableSwitchTo1D", true},
            {"clientName", "Lobby", "clientName", false},
            {"ewsCurrentAccount", "a@b", "EWSCurrentAccount", false},
            {"mute", true, "mute", false},
            {"baloonScale", 120.0f, "baloonScale", false},
            {"labelsOnAllLevels", true, "Labels/labelsOnAllLevels", false},
            {"laEweryWhere", true, "ShowLightAreasEweryWhere", false},
            {"ignoreLabelable", true, "Labels/IgnoreLabelable", false},
            {"uiHeight", 30u, "uiHeight", false},
            {"alarmsListSize", 8u, "Alarms/ListSize", false},
            {"alarmsHideBar", true, "Alarms/HideBar", false},
            {"eventsHideBar", true, "Events/HideBar", false},
            {"orientation", int(CoreOptions::PortraitReverse), "Orientation", false},
        };
        for (const auto &row : rows)
            QTest::newRow(row.property) << QByteArray(row.property) << row.value << QString(row.key) << row.deferred;
    }
    void setters()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(bool, deferred);
        auto options = open();
        // The property is found by name through the meta object, so one body tests them all. The
        // spy takes the notify signal from the same place, which ties the signal to the property
        // that QML would watch.
        const QMetaProperty meta = options->metaObject()->property(options->metaObject()->indexOfProperty(property));
        QVERIFY(meta.hasNotifySignal());
        QSignalSpy spy(options.get(), meta.notifySignal());

        QVERIFY(meta.write(options.get(), value));
        QCOMPARE(spy.count(), 1);
        // The file is read directly at this point. A look through QSettings would find a deferred
        // key as well, because it shares the unsaved values within the process.
        QCOMPARE(rawIni(confName()).contains(key), !deferred);

        // The same value again: no signal, nothing written.
        const QByteArray written = fileText(confName());
        QVERIFY(meta.write(options.get(), value));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(fileText(confName()), written);

        options.reset(); // a deferred key is written with the store's last write
        QVERIFY(rawIni(confName()).contains(key));
        auto reread = open();
        // An enumeration property was written from an int and comes back as its own type, so both
        // sides are compared as numbers.
        if (value.userType() == QMetaType::Int)
            QCOMPARE(reread->property(property).toInt(), value.toInt());
        else
            QCOMPARE(reread->property(property), value);
    }

    void accessorsWithoutSignal()
    {
        auto options = open();
        // The project setters have no notify signal to test, so they are checked through the file
        // and a second load. The panel index does have one, and two equal calls must emit it once.
        QSignalSpy panel(options.get(), &CoreOptions::panelIndexChanged);
        options->setProjectType("cloud");
        options->setProjectFile("/x.kpz");
        options->setEmbeddedProject("://Project3");
        options->setProjectBrokerHost("broker.local");
        options->setProjectBrokerPort(8883);
        options->setProjectBrokerUserName("me");
        options->setProjectBrokerPassword("s3cret");
        options->setProjectBrokerSSL(true);
        options->setPanelIndex(4);
        options->setPanelIndex(4);
        QCOMPARE(panel.count(), 1);
        QCOMPARE(m_store->saveCount(), 1);
        options->setProjectBrokerPassword("s3cret");
        // Setting the same password again must not save again, as a save can be a slow call to an
        // outside service.
        QCOMPARE(m_store->saveCount(), 1);
        const QMap<QString, QString> raw = rawIni(confName());
        QCOMPARE(raw.value("ProjectType"), QString("cloud"));
        QCOMPARE(raw.value("ProjectBrokerPort"), QString("8883"));
        // The panel index reaches the file on destruction only; the check after the reread shows
        // that it arrives there.
        QVERIFY(!raw.contains("PanelIndex")); // deferred
        QVERIFY(!fileText(confName()).contains("s3cret"));
        options.reset();
        auto reread = open();
        QCOMPARE(reread->projectType(), QString("cloud"));
        QCOMPARE(reread->projectFile(), QString("/x.kpz"));
        QCOMPARE(reread->embeddedProject(), QString("://Project3"));
        QCOMPARE(reread->projectBrokerHost(), QString("broker.local"));
        QCOMPARE(reread->projectBrokerPort(), 8883u);
        QCOMPARE(reread->projectBrokerUserName(), QString("me"));
        QCOMPARE(reread->projectBrokerPassword(), QString("s3cret"));
        QCOMPARE(reread->projectBrokerSSL(), true);
        QCOMPARE(reread->panelIndex(), 4);
    }

    // QML gets no passwords: the demo Exchange password is read by C++ only.
    void demoExchangePasswordIsNoProperty()
    {
        auto options = open();
        // An index of -1 means that the meta object has no such property, so QML cannot read the
        // value even though it can reach the object. The signal still exists, and the getter and
        // setter are ordinary C++ methods.
        QCOMPARE(options->metaObject()->indexOfProperty("demoExchangePassword"), -1);
        QCOMPARE(options->demoExchangePassword(), QString("KWMB83zexu41"));
        QSignalSpy changed(options.get(), &CoreOptions::demoExchangePasswordChanged);
        options->setDemoExchangePassword("other");
        options->setDemoExchangePassword("other");
        QCOMPARE(changed.count(), 1);
        // This value is written to the file at once and as plain text; it does not go through the
        // credential store like the passwords of the lists.
        QCOMPARE(rawIni(confName()).value("Exchange/DemoPassword"), QString("other"));
        options.reset();
        QCOMPARE(open()->demoExchangePassword(), QString("other"));
    }

    void settersThatAlwaysWrite()
    {
        auto options = open();
        QSignalSpy src(options.get(), &CoreOptions::projectSrcChanged);
        // Demo is already the default, yet both calls emit. Code that reacts to the signal can
        // count on it for each call, even when the same source is chosen again.
        options->setProjectSrc(ProjectSrc::Demo);
        options->setProjectSrc(ProjectSrc::Demo);
        QCOMPARE(src.count(), 2);
        QVERIFY(!QFileInfo::exists(confName())); // not stored

        options->setCurrentServer(0); // unchanged, still written and flushed
        QCOMPARE(rawIni(confName()).value("CurrentServer"), QString("0"));
        // The file is removed so that its return can be put down to the next setter alone. That
        // setter gets the value it already holds and still has to write it.
        QVERIFY(QFile::remove(confName()));
        options->setCurrentCloudKey(options->currentCloudKey());
        QCOMPARE(rawIni(confName()).value("CurrentCloudKey"), QString("0000-0000-0000"));
        // The index is stored as given although the server list is empty, and the next load does
        // not correct it. Code that uses it has to check it against the list.
        options->setCurrentServer(5);
        options.reset();
        QCOMPARE(open()->currentServer(), 5);
    }

    void baloonScaleCutsTowardZero_data()
    {
        // The scale is stored as a whole number, so the fraction is dropped toward zero and not
        // rounded: 120.9 gives 120 and -7.9 gives -7. The setter has no lower limit, and negative
        // values are kept.
        QTest::addColumn<float>("written");
        QTest::addColumn<float>("read");
        QTest::newRow("120.9") << 120.9f << 120.0f;
        QTest::newRow("-0.5") << -0.5f << 0.0f;
        QTest::newRow("-7.9") << -7.9f << -7.0f;
        // NaN and values beyond int need a case of their own, because converting them to int
        // directly is undefined in C++. NaN becomes 0 and 1e20 is held at the largest int, which
        // as a float is 2147483648.
        QTest::newRow("NaN") << std::nanf("") << 0.0f;
        QTest::newRow("huge") << 1e20f << float(std::numeric_limits<int>::max());
    }
    void baloonScaleCutsTowardZero()
    {
        QFETCH(float, written);
        QFETCH(float, read);
        auto options = open();
        options->setBaloonScale(written);
        // The cut value is visible at once and not just after a reload, so the running program and
        // the next start work with the same scale.
        QCOMPARE(options->baloonScale(), read);
        options.reset();
        QCOMPARE(open()->baloonScale(), read);
    }

    void scaleFactorComparesExactly()
    {
        auto options = open();
        QSignalSpy spy(options.get(), &CoreOptions::scaleFactorChanged);
        // 1.0 is the default, so this is no change and gives no signal.
        options->setScaleFactor(1.0f);
        QCOMPARE(spy.count(), 0);
        // NaN is unequal to itself, so with an exact comparison the second call is a change again
        // and both calls emit. A comparison with a tolerance could give another count.
        options->setScaleFactor(std::nanf(""));
        options->setScaleFactor(std::nanf(""));
        QCOMPARE(spy.count(), 2);
    }

    void devModeOffDropsShowKeys()
    {
        // Resources that are linked in from a static library are not registered by themselves;
        // without this call the language packs might not be found.
        Q_INIT_RESOURCE(langpack);
        QQmlEngine engine;
        Engine::Langpack langpack(&engine);
        Engine::Langpack::setInstance(&langpack);
        Engine::RootUIControl root;
        // Connects the settings with the engine, so that a change of language, showKeys or devMode
        // can load packs and show messages. It works on process-wide state, which is why the end
        // of this test takes it back.
        Engine::installOptionsUi();
        auto options = open();

        QStringList events;
        // Each event is stored with the pack in use when it fired. That makes the order of the
        // signals and the reload of the pack visible in one list.
        const auto packName = [&langpack] { return langpack.pack() ? langpack.pack()->property("pack").toString() : "none"; };
        connect(options.get(), &CoreOptions::devModeChanged, this, [&] { events << "devMode:" + packName(); });
        connect(options.get(), &CoreOptions::showKeysChanged, this, [&] { events << "showKeys:" + packName(); });
        connect(&root, &Engine::RootUIControl::showMessage, this, [&](const QString &text, const QColor &colour) {
            events << "message:" + packName() + ":" + text;
            QCOMPARE(colour, QColor(Qt::white));
        });

        langpack.load("en", false); // as the view does at its start
        QCOMPARE(packName(), QString("EN"));
        // The default language is Russian here, so "En" is a change and triggers a reload. The
        // pack is found whatever the case of the letters: "en" and "En" both give EN.
        options->setLanguage("En");     // a changed language reloads the pack
        QCOMPARE(packName(), QString("EN"));
        QVERIFY(!rawIni(confName()).contains("Interface/Language")); // deferred
        options->setDevMode(true);
        options->setShowKeys(true);
        // With showKeys on, the Base pack takes the place of the language's own pack.
        QCOMPARE(packName(), QString("Base"));
        QCOMPARE(engine.rootContext()->contextProperty("Langpack").value<QObject *>(), langpack.pack());
        QCOMPARE(QLocale().name(), QString("en_GB")); // the locale still follows the language
        // Drops what switching the two modes on recorded, so that the list below holds the events
        // of switching off alone.
        events.clear();

        options->setDevMode(false);
        // Both signals come while Base is still loaded, then the language's own pack returns, and
        // the message comes last. With the message before the reload, the user would see its text
        // from the Base pack and not in English.
        QCOMPARE(events, (QStringList{"devMode:Base", "showKeys:Base", "message:EN:Configuration mode off"}));
        QCOMPARE(options->showKeys(), false);
        options->setDevMode(false);
        // Switching off twice adds no event: neither signal nor message is repeated.
        QCOMPARE(events.size(), 3);
        options.reset();
        QVERIFY(!rawIni(confName()).contains("devMode"));
        // The instance pointer refers to a local object of this test and would dangle once the
        // test returns. The settings hook and the default locale are process-wide as well and
        // would carry over into the tests that follow.
        Engine::Langpack::setInstance(nullptr);
        CoreOptions::setUi(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // A language without a pack gives English, reported once.
    void unknownLanguageLoadsEnglish()
    {
        Q_INIT_RESOURCE(langpack);
        QQmlEngine engine;
        Engine::Langpack langpack(&engine);
        MessageCapture capture;
        // "xx" is loaded twice but reported once. "../EN" must not work as a path to an existing
        // pack, and the empty name is treated like any other unknown one; each load still leaves a
        // usable English pack.
        for (const QString &name : {"xx", "xx", "../EN", ""}) {
            langpack.load(name, false);
            QVERIFY(langpack.pack());
            QCOMPARE(langpack.pack()->property("pack").toString(), QString("EN"));
        }
        QCOMPARE(capture.texts(QtWarningMsg), (QStringList{"language pack \"xx\" does not exist; EN is used",
                                                           "language pack \"../EN\" does not exist; EN is used",
                                                           "language pack \"\" does not exist; EN is used"}));
        langpack.load("ru", false); // no Russian pack among the test's own: English too
        QCOMPARE(langpack.pack()->property("pack").toString(), QString("EN"));
        // Loading a pack changes the default locale of the process, so it is set back for the
        // following tests.
        QLocale::setDefault(QLocale::c());
    }

    void devModeWithoutShell()
    {
        // Before the view exists the settings still work and show no message.
        auto options = open();
        // Nothing has connected the settings to the engine in this test, so the setter must cope
        // without a pack or a window for the message. The mode is not stored either, hence no
        // file.
        QSignalSpy spy(options.get(), &CoreOptions::devModeChanged);
        options->setDevMode(true);
        QCOMPARE(spy.count(), 1);
        QVERIFY(options->devMode());
        QVERIFY(!QFileInfo::exists(confName()));
    }

    void homeLocationsAreWrittenInOrder()
    {
        auto options = open();
        options->setHomeLocation(2, 1, 20);
        options->setHomeLocation(1, 5, 15);
        options->setHomeLocation(1, 2, 12);
        // The pair of project 2 and user 1 is set a second time, so location 21 replaces 20 and
        // the size stays at 3.
        options->setHomeLocation(2, 1, 21);
        const QMap<QString, QString> raw = rawIni(confName());
        QCOMPARE(raw.value("Access/size"), QString("3"));
        // The entries are sorted by project and then by user, not by the order of the calls: (1,
        // 2), (1, 5), (2, 1). That puts user 2 in the first element, user 5 in the second and
        // location 21 in the third.
        QCOMPARE(raw.value("Access/1/user"), QString("2"));
        QCOMPARE(raw.value("Access/2/user"), QString("5"));
        QCOMPARE(raw.value("Access/3/location"), QString("21"));
        options.reset();
        auto reread = open();
        QCOMPARE(reread->homeLocation(2, 1), 21);
        QCOMPARE(reread->homeLocation(1, 5), 15);
        // The pair is ordered: project 1 with user 5 is known, project 5 with user 1 is not.
        QCOMPARE(reread->homeLocation(5, 1), -1);
    }

    void listOperations_data()
    {
        // The ops column changes the settings, expected gives the list in the form of summary(),
        // newest first, and expectedCurrent is the marker afterwards. New entries go to the front
        // in all lists, but the lists differ in how they treat known entries and how the marker
        // follows.
        QTest::addColumn<QString>("list");
        QTest::addColumn<Ops>("ops");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QVariant>("expectedCurrent");
        // Rows tagged "cap" add 101 entries and expect the first entries of the
        // 100 kept; the row tagged "no limit" expects all 101.

        const auto files = [](CoreOptions &o, QStringList paths) {
            for (const QString &p : paths)
                o.addFileProject(p);
        };
        const auto iot = [](CoreOptions &o, QStringList hosts) {
            for (const QString &h : hosts)
                o.addIotProject(h, 1883, 80, "u", "", false);
        };
        const auto servers = [](CoreOptions &o, QStringList ips) {
            for (const QString &ip : ips)
                o.addServerProject(ip, 10, "", "", false);
        };

        // Cloud projects.
        QTest::newRow("cloud add") << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("A"); o.addCloudProject("B"); })
                                   << QStringList{"B", "A"} << QVariant("B");
        // A known key is not moved: the order stays B, A and only the marker goes to A.
        QTest::newRow("cloud add known makes it current")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("A"); o.addCloudProject("B"); o.addCloudProject("A"); })
            << QStringList{"B", "A"} << QVariant("A");
        // B is listed already, so A is not renamed, which would give two entries with one key. The
        // list stays as it is and B becomes current.
        QTest::newRow("cloud change to a listed key")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("B"); o.addCloudProject("A"); o.changeCloudProject("A", "B"); })
            << QStringList{"A", "B"} << QVariant("B");
        // The marker holds a key and not an index, and renaming an entry does not update it. It
        // still says A although the list now holds C.
        QTest::newRow("cloud change renames, current stays")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("A"); o.changeCloudProject("A", "C"); })
            << QStringList{"C"} << QVariant("A");
        // C stands last, so no entry follows it and the marker goes to the new last one, B. In the
        // next row the deleted B has C behind it, and C takes over both its place and the marker.
        QTest::newRow("cloud delete current last of three")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("C"); o.addCloudProject("B"); o.addCloudProject("A");
                                                   o.addCloudProject("C"); o.delCloudProject("C"); })
            << QStringList{"A", "B"} << QVariant("B");
        QTest::newRow("cloud delete current in the middle")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("C"); o.addCloudProject("B"); o.addCloudProject("A");
                                                   o.addCloudProject("B"); o.delCloudProject("B"); })
            << QStringList{"A", "C"} << QVariant("C");
        // With nothing left to choose, the marker becomes an empty string.
        QTest::newRow("cloud delete only entry")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("A"); o.delCloudProject("A"); })
            << QStringList{} << QVariant("");
        QTest::newRow("cloud delete unknown")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("A"); o.delCloudProject("Z"); })
            << QStringList{"A"} << QVariant("A");
        // Naming doubles as adding: N is not in the list, so it is created at the front with its
        // name and becomes current. A known key is moved to the front in the next row.
        QTest::newRow("cloud name unknown adds it")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("A"); o.nameCloudProject("Tower", "N"); })
            << QStringList{"Tower=N", "A"} << QVariant("N");
        QTest::newRow("cloud name moves to front")
            << "cloud" << Ops([](CoreOptions &o) { o.addCloudProject("A"); o.addCloudProject("B"); o.nameCloudProject("Hall", "A"); })
            << QStringList{"Hall=A", "B"} << QVariant("A");
        // Keys 0 to 100 are 101 entries. Each goes to the front, so 100 and 99 lead the list and
        // key 0 falls off its end.
        QTest::newRow("cloud cap") << "cloud" << Ops([](CoreOptions &o) {
            for (int i = 0; i < 101; ++i)
                o.addCloudProject(QString::number(i));
        }) << QStringList{"100", "99"} << QVariant("100");

        // Server projects.
        QTest::newRow("server add known keeps position")
            << "servers" << Ops([servers](CoreOptions &o) {
                   servers(o, {"a", "b", "c", "d", "e"});
                   o.addServerProject("b", 10, "", "Bee", true);
               })
            << QStringList{"e:10", "d:10", "c:10", "Bee=b:10", "a:10"} << QVariant(3);
        // Adding b left the marker at 0, and the change does not touch it. The call has no
        // parameter for the name, so Alpha is carried over to the new address.
        QTest::newRow("server change keeps name and current")
            << "servers" << Ops([](CoreOptions &o) {
                   o.addServerProject("a", 1, "", "Alpha", false);
                   o.addServerProject("b", 2, "", "", false);
                   o.changeServerProject("a", 1, "z", 9, "", true);
               })
            << QStringList{"b:2", "Alpha=z:9"} << QVariant(0);
        // The marker stood at 2, on a. After b is gone a has index 1, but the marker is set to 0
        // and not moved along, so c is current.
        QTest::newRow("server delete makes 0 current")
            << "servers" << Ops([servers](CoreOptions &o) {
                   servers(o, {"a", "b", "c"});
                   o.setCurrentServer(2);
                   o.delServerProject("b", 10);
               })
            << QStringList{"c:10", "a:10"} << QVariant(0);
        QTest::newRow("server delete last gives -1")
            << "servers" << Ops([servers](CoreOptions &o) { servers(o, {"a"}); o.delServerProject("a", 10); })
            << QStringList{} << QVariant(-1);
        // Address and port have to match together: port 11 finds no entry, so neither the list nor
        // the marker of 4 changes, even though 4 lies outside the list.
        QTest::newRow("server delete unknown port")
            << "servers" << Ops([servers](CoreOptions &o) { servers(o, {"a"}); o.setCurrentServer(4); o.delServerProject("a", 11); })
            << QStringList{"a:10"} << QVariant(4);
        QTest::newRow("server name moves to front")
            << "servers" << Ops([servers](CoreOptions &o) { servers(o, {"a", "b"}); o.nameServerProject("Apple", "a", 10); })
            << QStringList{"Apple=a:10", "b:10"} << QVariant(0);
        QTest::newRow("server cap") << "servers" << Ops([](CoreOptions &o) {
            for (int i = 0; i < 101; ++i)
                o.addServerProject("h" + QString::number(i), i, "", "", false);
        }) << QStringList{"h100:100", "h99:99"} << QVariant(0);

        // Project files.
        QTest::newRow("file add from none") << "files" << Ops([files](CoreOptions &o) { files(o, {"/a"}); })
                                            << QStringList{"/a"} << QVariant(0);
        // A new file at the front pushes the others down by one, and the marker goes with its
        // entry. /a is current at 0; after /d is added /a stands at 1, and so does the marker.
        QTest::newRow("file add keeps current entry")
            << "files" << Ops([files](CoreOptions &o) {
                   files(o, {"/a", "/b", "/c"});
                   o.nameFileProject("", "/a"); // current 0 is /a
                   files(o, {"/d"});
               })
            << QStringList{"/d", "/a", "/c", "/b"} << QVariant(1);
        // Unlike a cloud key or a server, a known file moves to the front when it is added again.
        // It keeps the name Alpha, though the call passes none.
        QTest::newRow("file add known moves it keeping name")
            << "files" << Ops([files](CoreOptions &o) { files(o, {"/a", "/b"}); o.nameFileProject("Alpha", "/a");
                                                        files(o, {"/b", "/a"}); })
            << QStringList{"Alpha=/a", "/b"} << QVariant(0);
        // The marker follows /a from 0 to 2 while /x and /y are added. Deleting index 2 moves it
        // to the entry before, /x at 1. By the same rule, deleting a current entry at 0 gives -1,
        // as the next row shows.
        QTest::newRow("file delete current makes previous current")
            << "files" << Ops([files](CoreOptions &o) {
                   files(o, {"/e", "/d", "/c", "/b", "/a"});
                   o.nameFileProject("", "/c");
                   o.nameFileProject("", "/b");
                   o.nameFileProject("", "/a");   // order /a /b /c /d /e, current 0
                   o.addFileProject("/x");        // current 1 (/a)
                   o.addFileProject("/y");        // current 2 (/a)
                   o.delFileProject(2);
               })
            << QStringList{"/y", "/x", "/b", "/c", "/d", "/e"} << QVariant(1);
        QTest::newRow("file delete first current gives -1")
            << "files" << Ops([files](CoreOptions &o) { files(o, {"/a"}); o.delFileProject(0); })
            << QStringList{} << QVariant(-1);
        // Two entries have the indices 0 and 1, so -1 and 2 are both just outside. The marker is 1
        // because /a was first and /b pushed it down.
        QTest::newRow("file delete outside changes nothing")
            << "files" << Ops([files](CoreOptions &o) { files(o, {"/a", "/b"}); o.delFileProject(-1); o.delFileProject(2); })
            << QStringList{"/b", "/a"} << QVariant(1);
        QTest::newRow("file change") << "files" << Ops([files](CoreOptions &o) { files(o, {"/a", "/b"}); o.changeFileProject(1, "/z"); })
                                     << QStringList{"/b", "/z"} << QVariant(1);
        QTest::newRow("file change outside ignored")
            << "files" << Ops([files](CoreOptions &o) { files(o, {"/a"}); o.changeFileProject(1, "/z"); o.changeFileProject(-1, "/z"); })
            << QStringList{"/a"} << QVariant(0);
        // The marker rises by one with each file added after the first and reaches 99 with the
        // hundredth. The next one drops /0 from the end, and the marker is held at 99, the last
        // valid index.
        QTest::newRow("file cap") << "files" << Ops([](CoreOptions &o) {
            for (int i = 0; i < 101; ++i)
                o.addFileProject("/" + QString::number(i));
        }) << QStringList{"/100", "/99"} << QVariant(99);

        // Broker projects.
        QTest::newRow("iot add known only makes it current")
            << "iot" << Ops([iot](CoreOptions &o) { iot(o, {"a", "b", "c"}); o.addIotProject("b", 1883, 1, "x", "", true); })
            << QStringList{"c:1883", "b:1883", "a:1883"} << QVariant(1);
        // The list is a, b, c, d with c current at 2. Deleting it leaves the marker at 2, which is
        // now d. The file list would move to the entry before instead.
        QTest::newRow("iot delete current keeps index")
            << "iot" << Ops([iot](CoreOptions &o) { iot(o, {"d", "c", "b", "a"}); o.addIotProject("b", 1883, 80, "", "", false);
                                                    o.addIotProject("c", 1883, 80, "", "", false); o.delIotProject(2); })
            << QStringList{"a:1883", "b:1883", "d:1883"} << QVariant(2);
        // In a, b, c the current entry is c at 2. Deleting index 0 shifts the marker to 1, so c
        // stays current.
        QTest::newRow("iot delete before current shifts it")
            << "iot" << Ops([iot](CoreOptions &o) { iot(o, {"c", "b", "a"}); o.addIotProject("c", 1883, 80, "", "", false);
                                                    o.delIotProject(0); })
            << QStringList{"b:1883", "c:1883"} << QVariant(1);
        QTest::newRow("iot delete outside") << "iot" << Ops([iot](CoreOptions &o) { iot(o, {"a"}); o.delIotProject(1); o.delIotProject(-1); })
                                            << QStringList{"a:1883"} << QVariant(0);
        // Naming b moves it to the front, so index 0 is Bee when it is changed. Host, port and the
        // other fields are replaced and the name is kept.
        QTest::newRow("iot change keeps name")
            << "iot" << Ops([iot](CoreOptions &o) { iot(o, {"a", "b"}); o.nameIotProject("Bee", "b", 1883);
                                                    o.changeIotProject(0, "z", 1, 2, "v", "", true); })
            << QStringList{"Bee=z:1", "a:1883"} << QVariant(0);
        QTest::newRow("iot change outside ignored")
            << "iot" << Ops([iot](CoreOptions &o) { iot(o, {"a"}); o.changeIotProject(1, "z", 1, 2, "v", "", true);
                                                    o.changeIotProject(-1, "z", 1, 2, "v", "", true); })
            << QStringList{"a:1883"} << QVariant(0);
        // The change to index 1 gives two entries with the same host and port, which adding would
        // not allow. Naming has to reach both: they get the name and move to the front together,
        // ahead of c.
        QTest::newRow("iot name every match")
            << "iot" << Ops([iot](CoreOptions &o) {
                   iot(o, {"b", "a"});
                   o.changeIotProject(1, "a", 1883, 80, "", "", false); // two entries for a:1883
                   iot(o, {"c"});
                   o.nameIotProject("Ay", "a", 1883);
               })
            << QStringList{"Ay=a:1883", "Ay=a:1883", "c:1883"} << QVariant(0);
        QTest::newRow("iot cap") << "iot" << Ops([](CoreOptions &o) {
            for (int i = 0; i < 101; ++i)
                o.addIotProject("h" + QString::number(i), 1883, 80, "", "", false);
        }) << QStringList{"h100:1883", "h99:1883"} << QVariant(0);

        // Authentication URLs: no cap, no current marker of their own.
        QTest::newRow("auth add and move")
            << "auth" << Ops([](CoreOptions &o) { o.addAuthUrl("u1"); o.addAuthUrl("u2"); o.addAuthUrl("u1"); })
            << QStringList{"u1", "u2"} << QVariant("");
        // The list is u3, u2, u1. Naming u1 moves it to the front, which puts u2 at index 2, where
        // it is deleted; index 7 does not exist and is ignored.
        QTest::newRow("auth name and delete")
            << "auth" << Ops([](CoreOptions &o) { o.addAuthUrl("u1"); o.addAuthUrl("u2"); o.addAuthUrl("u3");
                                                  o.setAuthName("One", "u1"); o.delAuthUrl(2); o.delAuthUrl(7);
                                                  o.setCurrentAuthUrl("u1"); })
            << QStringList{"One=u1", "u3"} << QVariant("u1");
        // All 101 stay, since adding does not cut this list. Loading still stops at 1000 entries,
        // so a longer list would not come back whole.
        QTest::newRow("auth has no limit") << "auth" << Ops([](CoreOptions &o) {
            for (int i = 0; i < 101; ++i)
                o.addAuthUrl(QString::number(i));
        }) << QStringList{"100", "99"} << QVariant("");

        // Exchange accounts.
        QTest::newRow("ews delete current selects first")
            << "ews" << Ops([](CoreOptions &o) {
                   o.addEWSAccount("a", "", false, "h", "d");
                   o.addEWSAccount("b", "", false, "h", "d");
                   o.addEWSAccount("c", "", false, "h", "d");
                   o.setEwsCurrentAccount("b@d");
                   o.deleteEWSAccount("b", "d");
               })
            << QStringList{"c@d", "a@d"} << QVariant("c@d");
        QTest::newRow("ews delete last clears current")
            << "ews" << Ops([](CoreOptions &o) { o.addEWSAccount("a", "", false, "h", "d"); o.setEwsCurrentAccount("a@d");
                                                 o.deleteEWSAccount("a", "d"); })
            << QStringList{} << QVariant("");
        // A renamed current account stays current under its new name: the
        // old name would name no account.
        QTest::newRow("ews change in place, current follows")
            << "ews" << Ops([](CoreOptions &o) { o.addEWSAccount("a", "", false, "h", "d"); o.addEWSAccount("b", "", false, "h", "d");
                                                 o.setEwsCurrentAccount("a@d"); o.changeEWSAccount("a", "d", "z", "", true, "h2", "e"); })
            << QStringList{"b@d", "z@e"} << QVariant("z@e");
    }
    void listOperations()
    {
        QFETCH(QString, list);
        QFETCH(Ops, ops);
        QFETCH(QStringList, expected);
        QFETCH(QVariant, expectedCurrent);

        auto options = open();
        ops(*options);
        const QStringList actual = summary(*options, list);
        const QByteArray tag = QTest::currentDataTag();
        // The tag steers the check: "cap" expects the limit of 100, "no limit" expects 101, other
        // rows expect exactly the listed entries. A new row whose tag happens to contain "cap"
        // would be held to 100 entries.
        const int size = tag.contains("cap") ? CoreOptions::recentLimit : tag.contains("no limit") ? 101 : expected.size();
        QCOMPARE(actual.size(), size);
        // Rows with many entries list the first ones alone, so the comparison covers as many as
        // the row gives. For the others the size check above makes it a comparison of the whole
        // list.
        QCOMPARE(actual.mid(0, expected.size()), expected);
        // The marker is a string for some lists and an index for others; as text, both kinds are
        // compared in one line.
        QCOMPARE(current(*options, list).toString(), expectedCurrent.toString());

        // What was written reads back the same.
        const QStringList before = summary(*options, list);
        const QVariant currentBefore = current(*options, list);
        options.reset();
        auto reread = open();
        QCOMPARE(summary(*reread, list), before);
        // The marker has to survive the reload unchanged, including one that points at no entry,
        // such as index 4 with one server or a cloud key that was renamed.
        QCOMPARE(current(*reread, list), currentBefore);
    }

    void listOperationsEmitOnlyForExchange()
    {
        auto options = open();
        QSignalSpy cloud(options.get(), &CoreOptions::cloudRecentChanged);
        QSignalSpy accounts(options.get(), &CoreOptions::ewsAccountsChanged);
        QSignalSpy currentAccount(options.get(), &CoreOptions::ewsCurrentAccountChanged);
        options->addCloudProject("A");
        options->nameCloudProject("N", "A");
        options->delCloudProject("A");
        options->addServerProject("s", 1, "", "", false);
        options->addFileProject("/f");
        options->addIotProject("i", 1, 1, "", "", false);
        options->addAuthUrl("u");
        // Operations on these lists change the data without a signal, so a view that shows them
        // has to read the list again after its own call.
        QCOMPARE(cloud.count(), 0);
        QCOMPARE(accounts.count(), 0);

        MessageCapture capture;
        options->addEWSAccount("a", "pw", false, "h", "d");
        // Login and domain are the identity, so this is the same account in spite of another host
        // and password. The call is refused with a warning: no signal, no second entry, and the
        // first password stays.
        options->addEWSAccount("a", "other", true, "h2", "d");
        QCOMPARE(accounts.count(), 1);
        QCOMPARE(options->ewsAccounts().size(), 1);
        QCOMPARE(options->ewsPassword("a", "d"), QString("pw"));
        QCOMPARE(capture.count(QtWarningMsg, "ews account already exist"), 1);

        options->changeEWSAccount("x", "d", "y", "", false, "h", "d"); // unknown: nothing
        QCOMPARE(accounts.count(), 1);
        // This is the second change of the accounts, which together with the deletion below gives
        // the count of 3. Selecting the same account twice emits once.
        options->addEWSAccount("b", "", false, "h", "d");
        options->setEwsCurrentAccount("a@d");
        options->setEwsCurrentAccount("a@d");
        QCOMPARE(currentAccount.count(), 1);
        options->deleteEWSAccount("a", "d");
        QCOMPARE(accounts.count(), 3);
        // Deleting the current account selects the first one left, so a second signal is emitted
        // here, and it carries the new marker as its argument.
        QCOMPARE(currentAccount.count(), 2);
        QCOMPARE(currentAccount.last().at(0).toString(), QString("b@d"));
        options->deleteEWSAccount("a", "d"); // gone already
        QCOMPARE(accounts.count(), 3);
    }

    void passwordsStayOutOfTheFile()
    {
        auto options = open();
        options->addServerProject("10.1.1.1", 5000, "srvPw", "S", true);
        options->addIotProject("broker", 8883, 443, "user", "iotPw", true);
        options->addEWSAccount("login", "ewsPw", true, "mail", "corp");
        QCOMPARE(options->serversRecent().at(0).toObject()["hasPass"].toBool(), true);
        QVERIFY(!options->serversRecent().at(0).toObject().contains("pass"));
        QCOMPARE(options->iotRecent().at(0).toObject()["hasPass"].toBool(), true);
        QCOMPARE(options->ewsAccounts().at(0).toObject()["hasPassword"].toBool(), true);
        QVERIFY(!options->ewsAccounts().at(0).toObject().contains("password"));
        // One secret each for the server, the broker and the account; their entries hold just a
        // flag that says a password exists.
        QCOMPARE(m_store->secrets().size(), 3);

        // A changed identity carries the new password; the old one is dropped.
        options->changeServerProject("10.1.1.1", 5000, "10.1.1.2", 5001, "newPw", false);
        QCOMPARE(options->serverPassword("10.1.1.2", 5001), QString("newPw"));
        // Passwords are stored under the identity of the entry, so a change of address has to
        // remove the old key. Otherwise the secret would stay in the store with no entry that
        // leads to it.
        QCOMPARE(options->serverPassword("10.1.1.1", 5000), QString());
        // The identity is the same and the password is empty, which clears the stored one. An
        // empty password in a change therefore means "none" and not "keep the old one".
        options->changeIotProject(0, "broker", 8883, 443, "user", "", true);
        QCOMPARE(options->iotPassword("broker", 8883), QString());
        QCOMPARE(options->iotRecent().at(0).toObject()["hasPass"].toBool(), false);
        options.reset();

        const QByteArray text = fileText(confName());
        for (const char *secret : {"srvPw", "iotPw", "ewsPw", "newPw"})
            QVERIFY2(!text.contains(secret), secret);
        auto reread = open();
        QCOMPARE(reread->serverPassword("10.1.1.2", 5001), QString("newPw"));
        QCOMPARE(reread->ewsPassword("login", "corp"), QString("ewsPw"));
        reread->delServerProject("10.1.1.2", 5001);
        reread->deleteEWSAccount("login", "corp");
        // Three secrets were stored. The change of the server replaced its own, the broker's was
        // cleared, and the two deletions remove the rest, so nothing may be left behind.
        QVERIFY(m_store->secrets().isEmpty());
    }

    // With no secret service reachable the store answers from its file, soon.
    void keychainFallsBackToFile()
    {
        // The session bus address names a socket that does not exist, so no secret service can
        // answer even on a desktop where one is running.
        m_env->set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_env->runtimeDir()) + "/no-bus");
        const QString name = m_env->configHome() + "/pavik.credentials";
        QElapsedTimer timer;
        timer.start();
        KeychainCredentialStore store(name, 3000);
        QVERIFY(store.load().isEmpty());
        QVERIFY(!store.usesKeychain());
        QVERIFY(store.save({{"k", "secret"}}));
        // The bound of 30 seconds covers loading and saving together, so a store that waited for
        // the missing service without end would fail here.
        QVERIFY(timer.elapsed() < 30000);
        // The file is read once with the plain file store, which shows that both use the same
        // format and place, and once with a new keychain store, which has to fall back again by
        // itself.
        QCOMPARE(FileCredentialStore(name).load(), (CredentialStore::Secrets{{"k", "secret"}}));
        QCOMPARE(KeychainCredentialStore(name, 3000).load(), (CredentialStore::Secrets{{"k", "secret"}}));
    }

    void fileCredentialStoreIsPrivate()
    {
        // The directory "sub" is not there yet, so saving has to create it. Before that, loading a
        // missing file gives an empty set and no failure.
        const QString name = m_env->configHome() + "/sub/pavik.credentials";
        FileCredentialStore store(name);
        QVERIFY(store.load().isEmpty());
        QVERIFY(store.save({{"k", "secret"}, {"k2", "ü"}}));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(name).constData(), &info), 0);
        // The mask keeps the nine permission bits, and 0600 lets the owner alone read and write.
        // Group and others must have no access, because the passwords are in this file.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        FileCredentialStore again(name);
        QCOMPARE(again.load(), (CredentialStore::Secrets{{"k", "secret"}, {"k2", "ü"}}));
        // Saving an empty set succeeds and removes the file, so no empty credentials file stays
        // behind after the last password is deleted.
        QVERIFY(again.save({}));
        QVERIFY(!QFileInfo::exists(name));
    }
};

int main(int argc, char *argv[])
{
    // The default language follows the system locale: fix the locale before
    // Qt first reads it, so that the expected default is a known one.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    // LC_ALL overrides LANG and the other LC_ variables, so the locale set above holds whatever
    // the machine uses. A locale set after this line could come too late for Qt.
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Built after the application object and so destroyed before it, which lets the tests use Qt
    // classes that need a running application.
    TestCoreOptions test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_coreoptions.moc"
