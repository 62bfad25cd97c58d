/*
 * Saves the history grid's rows as comma-separated text. doExport remembers the model and hands
 * over to the chooser or, without one, to the dialog; nothing is written until saveToFile is
 * called with the picked name. saveToFile opens the file, lets writeRows produce the text through
 * cell, and ends with one signal, exported or failed. The chooser is shared by all exporters,
 * while the remembered model and the dialog belong to one.
 */
#include "engine/history/csvexporter.h"

#include "engine/gridvaluesresolver.h"
#include "engine/history/historygrid.h"
#include "engine/history/historygridsfmodel.h"
#include "system/viewoptions.h"

#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextStream>

namespace Quor::Ferlo::Engine {

namespace {

Q_LOGGING_CATEGORY(lcExport, "pavik.journal.export")

using GridRole = HistoryGrid::Role;

CSVExporter::Chooser &chooser()
{
    static CSVExporter::Chooser instance;
    return instance;
}

const QString dateFormat = QStringLiteral("dd.MM.yyyy:hh:mm:ss.zzz");

} // namespace

CSVExporter::CSVExporter(QObject *parent)
    : QObject(parent)
{
}

CSVExporter::~CSVExporter()
{
    // The dialog is created without a parent, so nothing else would free it.
    delete m_dialog;
}

QString CSVExporter::header()
{
    // The nine titles stand in the order of the nine add calls in writeRows; a column must be
    // changed in both places.
    return QStringLiteral("№,Тип записи,Дата,Событие,Знач. параметра,Локации,Устройство,Тип устройства, Имя пользователя");
}

QString CSVExporter::cell(const QString &text, bool quoted)
{
    const bool needs = quoted || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!needs)
        return text;
    QString escaped = text;
    // Quotes are doubled before the outer pair goes on, so a"b is written as "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString CSVExporter::exportPath(const QString &file)
{
    return file.endsWith(QLatin1String(".csv")) ? file : file + QLatin1String(".csv");
}

void CSVExporter::setChooser(Chooser chooser)
{
    // Qualified because the parameter hides the function of the same name.
    Engine::chooser() = std::move(chooser);
}

void CSVExporter::doExport(HistoryGridSFModel *model)
{
    // Held as a QPointer, since the model may be destroyed while the dialog is open; only the
    // header is written then.
    m_model = model;
    if (chooser())
        chooser()(this);
    else
        openDialog();
}

void CSVExporter::openDialog()
{
    // Built once and reused, so fileSelected is connected a single time and one choice saves one
    // file.
    if (!m_dialog) {
        m_dialog = new QFileDialog(nullptr, QString(), QString(), QString());
        m_dialog->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog->setFileMode(QFileDialog::AnyFile);
        m_dialog->setDefaultSuffix(QStringLiteral("csv"));
        m_dialog->setDirectory(
            System::ViewOptions::dialogFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
        m_dialog->selectFile(QStringLiteral("logbook.csv"));
        m_dialog->setModal(true);
        connect(m_dialog, &QFileDialog::fileSelected, this, &CSVExporter::saveToFile);
    }
    m_dialog->open();
}

void CSVExporter::writeRows(const QAbstractItemModel *model, QTextStream &stream)
{
    stream << header() << '\n';
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex at = model->index(row, 0);
        QStringList cells;
        const auto add = [&](int role, const std::function<QString(const QVariant &)> &text, bool quoted) {
            const QVariant value = model->data(at, role);
            // A missing value becomes an unquoted blank even in quoted columns; an empty string is
            // a value and becomes a pair of quotes there.
            cells << (value.isValid() ? cell(text(value), quoted) : QStringLiteral(" "));
        };
        const auto plain = [](const QVariant &value) { return value.toString(); };
        add(GridRole::IdRole, [](const QVariant &value) { return QString::number(value.toLongLong()); }, false);
        add(GridRole::EventTypeRole, [](const QVariant &value) { return GridValuesResolver::eventTypeToString(value.toInt()); },
            false);
        add(GridRole::TimestampRole, [](const QVariant &value) { return value.toDateTime().toString(dateFormat); }, true);
        add(GridRole::UnitRole, plain, true);
        add(GridRole::ValueRole, plain, true);
        add(GridRole::LocationRole, plain, true);
        add(GridRole::EntityNameRole, plain, true);
        add(GridRole::EngineryTypeRole, [](const QVariant &value) { return GridValuesResolver::engineryTypeText(value.toInt()); }, true);
        add(GridRole::DisplayNameRole, plain, true);
        stream << cells.join(QLatin1Char(',')) << '\n';
    }
}

void CSVExporter::fail(const QString &path, const QString &cause)
{
    m_lastError = cause;
    qCWarning(lcExport).noquote() << "The journal could not be written to" << path << ":" << cause;
    emit failed(path, cause);
}

void CSVExporter::saveToFile(const QString &file)
{
    const QString path = exportPath(file);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(path, out.errorString());
        return;
    }
    QTextStream stream(&out);
    // Set before the first write, since the header already holds Cyrillic letters.
    stream.setCodec(QTextCodec::codecForName("Windows-1251"));
    writeRows(m_model.data(), stream);
    // Pushes the buffered text out now, so that a write error shows in the checks below and not
    // after exported was sent.
    stream.flush();
    if (stream.status() != QTextStream::Ok || out.error() != QFileDevice::NoError) {
        fail(path, out.errorString());
        return;
    }
    m_lastError.clear();
    emit exported(path);
}

} // namespace Quor::Ferlo::Engine
