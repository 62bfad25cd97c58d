// Answers from outside built to flood the log: a 30 MB Exchange answer of
// elements in the SOAP namespace the reader does not know, and a 22 MB chart
// answer of entries that do not read; and a settings file with a 100 MB line
// that does not read. Each goes through the real reader with the file log and
// the log container installed, after a good answer of the same kind (the
// settings: the program's own read of pavik.conf); prints per answer the
// lines it added to the log files and the container, the time, the peak
// resident memory during the call and the resident memory after it (against
// the figure after the good answer; both read after malloc_trim), and
// whether a log file of the run was rotated away. Each time and peak comes
// with a plain pass over the same bytes (a QXmlStreamReader reading every
// token; a QJsonDocument parse; QSettings reading the file).
//
//   bench_hostile_answers [--mb-ews N] [--mb-chart N] [--mb-settings N]
#include "app/filelog.h"
#include "app/logcontainer.h"
#include "ews/ewsanswer.h"
#include "logic/entities/history/chartblocks.h"
#include "system/coreoptions.h"
#include "system/filecredentialstore.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <unistd.h>

using namespace Quor::Ferlo;

namespace {

// VmRSS or VmHWM of this process in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Starts the peak anew (Linux 4.0 on).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct LogState
{
    qint64 lines = 0;
    QStringList files;
    QByteArray firstHead; // the start of message_0.log, gone when it was rotated away
};

LogState logState()
{
    LogState state;
    std::lock_guard<LogMutex> lock(*logMutex());
    QDirIterator it(logRootFolder().path(), {QStringLiteral("message_*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        state.lines += text.count('\n');
        state.files << QFileInfo(file).fileName();
        if (state.files.last() == QLatin1String("message_0.log"))
            state.firstHead = text.left(4096);
    }
    state.files.sort();
    return state;
}

int containerSize()
{
    LogContainer *container = LogContainer::instance();
    return container ? container->errors().size() : 0;
}

// Resident memory once freed memory went back to the system.
double residentMiB()
{
    malloc_trim(0);
    return statusMiB("VmRSS:");
}

// The table goes here; the log's copy on standard output goes nowhere.
FILE *table = stdout;

// Makes the input, then times the call on it and a plain pass over the same
// bytes (the baseline: the machines are noisy, the ratio less so); the input
// is released (as the caller's reply would be) before the memory after the
// call is read.
void measure(const char *label, const std::function<QByteArray()> &make, const std::function<void(const QByteArray &)> &call,
             const std::function<void(const QByteArray &)> &baseline)
{
    const double goodAfter = residentMiB();
    QByteArray input = make();
    const LogState before = logState();
    const int containerBefore = containerSize();
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    call(input);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double peak = statusMiB("VmHWM:");
    malloc_trim(0);
    resetPeak();
    timer.restart();
    baseline(input);
    const double plain = double(timer.nsecsElapsed()) / 1e9;
    const double plainPeak = statusMiB("VmHWM:");
    input = QByteArray();
    const double after = residentMiB();
    const LogState later = logState();
    const bool rotated = later.files != before.files || !later.firstHead.startsWith(before.firstHead.left(1024));
    std::fprintf(table,
                 "%s\n  lines logged %lld (log container %+d); %.2f s (plain pass over the bytes %.2f s, ratio %.1f);\n"
                 "  peak %.0f MiB (plain pass %.0f MiB); after the call %.0f MiB (after a good answer %.0f MiB, %+.0f MiB);"
                 " log files rotated away: %s\n",
                 label, static_cast<long long>(later.lines - before.lines), containerSize() - containerBefore, seconds,
                 plain, plain > 0 ? seconds / plain : 0.0, peak, plainPeak, after, goodAfter, after - goodAfter,
                 rotated ? "yes" : "none");
    std::fflush(table);
}

const QByteArray envelopeHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\n <s:Body>\n"
                                "  <m:GetItemResponse xmlns:m=\"http://schemas.microsoft.com/exchange/services/2006/messages\""
                                " xmlns:t=\"http://schemas.microsoft.com/exchange/services/2006/types\">\n"
                                "   <m:ResponseMessages>\n    <m:GetItemResponseMessage ResponseClass=\"Success\">\n"
                                "     <m:ResponseCode>NoError</m:ResponseCode>\n     <m:Items>\n"
                                "      <t:CalendarItem><t:ItemId Id=\"AAMk=\" ChangeKey=\"Dw==\"/>"
                                "<t:Subject>Review</t:Subject></t:CalendarItem>\n";
const QByteArray envelopeTail = "     </m:Items>\n    </m:GetItemResponseMessage>\n   </m:ResponseMessages>\n"
                                "  </m:GetItemResponse>\n </s:Body>\n</s:Envelope>\n";

QByteArray goodEwsAnswer()
{
    return envelopeHead + envelopeTail;
}

// Unknown elements in the SOAP namespace, before the body.
QByteArray floodedEwsAnswer(int megabytes)
{
    const QByteArray unknown = "<s:Unknown/>";
    QByteArray answer = envelopeHead;
    const int at = answer.indexOf(" <s:Body>");
    answer.insert(at, unknown.repeated(megabytes * 1024 * 1024 / unknown.size()));
    return answer + envelopeTail;
}

QJsonObject chartBlock(qint64 second, double value)
{
    return {{"time", QDateTime::fromSecsSinceEpoch(1715670000 + second, Qt::UTC).toString(Qt::ISODateWithMs)},
            {"data", QJsonObject{{"len", 1}, {"num", 1}, {"avg", value}}}};
}

QByteArray goodChartAnswer()
{
    QJsonArray blocks;
    for (int i = 0; i < 700; ++i)
        blocks.append(chartBlock(i * 60, i));
    return QJsonDocument(QJsonObject{{"timeBlocks", blocks}}).toJson(QJsonDocument::Compact);
}

// Entries without a time and with values of the wrong kind, and nulls.
QByteArray badChartAnswer(int megabytes)
{
    const QByteArray entries[] = {"{\"data\":{\"avg\":\"x\",\"len\":\"y\"}}", "null",
                                  "{\"time\":7,\"data\":{\"min\":[]}}"};
    QByteArray text = "{\"timeBlocks\":[";
    text.reserve(megabytes * 1024 * 1024 + 64);
    for (int i = 0; text.size() < megabytes * 1024 * 1024; ++i) {
        if (i)
            text += ',';
        text += entries[i % 3];
    }
    return text + "]}";
}

void readChart(const QByteArray &text)
{
    Logic::Entities::ChartAnswerReader reader;
    Logic::Entities::ChartBlocks blocks;
    reader.read(QJsonDocument::fromJson(text).object(), blocks);
}

// The program's read of its settings file, which reports the lines it
// cannot read.
void readSettings()
{
    QSharedPointer<System::CredentialStore> store(
        new System::FileCredentialStore(QFileInfo(System::CoreOptions::settingsFileName()).dir().filePath("secrets")));
    System::CoreOptions options(store);
}

// The plain pass's copy of the settings file: QSettings keeps a file it
// has read, and would not read the program's own again.
QString plainCopy(const QString &name)
{
    return name + QStringLiteral(".plain");
}

// A settings file whose second line is megabytes of text without "=".
QByteArray settingsWithLongLine(int megabytes)
{
    const QString name = System::CoreOptions::settingsFileName();
    QDir().mkpath(QFileInfo(name).path());
    for (const QString &each : {name, plainCopy(name)}) {
        QFile file(each);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QByteArray();
        file.write("[General]\n");
        const QByteArray block(1024 * 1024, 'x');
        for (int i = 0; i < megabytes; ++i)
            file.write(block);
        file.write("\nmute=true\n");
    }
    return QFile::encodeName(name);
}

} // namespace

int main(int argc, char **argv)
{
    int ewsMb = 30;
    int chartMb = 22;
    int settingsMb = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mb-ews") == 0)
            ewsMb = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--mb-chart") == 0)
            chartMb = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--mb-settings") == 0)
            settingsMb = std::atoi(argv[i + 1]);
    }
    // A log of its own: the run's folder under a temporary data home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    // The log's standard output copy would drown the table.
    std::fflush(stdout);
    table = fdopen(dup(1), "w");
    FILE *devNull = std::fopen("/dev/null", "w");
    dup2(fileno(devNull), 1);

    startFileLog();
    // What a running client has logged before.
    for (int i = 0; i < 200; ++i)
        qInfo("earlier line %d", i);
    // The good answers first: their resident memory after the call is the figure to hold.
    EWS::readAnswer(goodEwsAnswer());
    char label[64];
    std::snprintf(label, sizeof label, "Exchange answer, %d MB unknown:", ewsMb);
    measure(label, [ewsMb] { return floodedEwsAnswer(ewsMb); }, [](const QByteArray &input) { EWS::readAnswer(input); },
            [](const QByteArray &input) {
                QXmlStreamReader xml(input);
                while (!xml.atEnd())
                    xml.readNext();
            });
    readChart(goodChartAnswer());
    std::snprintf(label, sizeof label, "Chart answer, %d MB bad entries:", chartMb);
    measure(label, [chartMb] { return badChartAnswer(chartMb); }, readChart,
            [](const QByteArray &input) { QJsonDocument::fromJson(input); });
    readSettings();
    std::snprintf(label, sizeof label, "Settings file, a %d MB line that does not read:", settingsMb);
    measure(label, [settingsMb] { return settingsWithLongLine(settingsMb); }, [](const QByteArray &) { readSettings(); },
            [](const QByteArray &input) {
                const QSettings settings(plainCopy(QFile::decodeName(input)), QSettings::IniFormat);
                settings.allKeys();
            });
    stopFileLog();
    return 0;
}
