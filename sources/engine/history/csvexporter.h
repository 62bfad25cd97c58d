#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

#include <functional>

class QAbstractItemModel;
class QFileDialog;
class QTextStream;

namespace Quor::Ferlo::Engine {

class HistoryGridSFModel;

// Writes the journal rows as the page filters and sorts them into a
// comma-separated file (Windows-1251, LF line ends) the user chooses. Cells
// holding a separator, a quote or a line break are quoted with their quotes
// doubled; text cells are always quoted. The exporter never reads what it
// wrote, so nothing is prefixed against spreadsheet formulas.
class CSVExporter : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CSVExporter)

public:
    // Asks the user for a file and calls back with it; never calls back on
    // cancel. The default opens a save dialog without blocking.
    using Chooser = std::function<void(CSVExporter *exporter)>;

    explicit CSVExporter(QObject *parent = nullptr);
    ~CSVExporter() override;

    Q_INVOKABLE void doExport(Quor::Ferlo::Engine::HistoryGridSFModel *model);
    // The last failure's cause; empty after a written file.
    QString lastError() const { return m_lastError; }

    // The header line, without its line end.
    static QString header();
    // The header and one line per row of model (roles of the history grid);
    // a role without a value is a one-blank cell.
    static void writeRows(const QAbstractItemModel *model, QTextStream &stream);
    // One cell as written: quoted when asked or when its text needs it.
    static QString cell(const QString &text, bool quoted);
    // file with the ".csv" suffix added unless it ends so (case-sensitive).
    static QString exportPath(const QString &file);
    // Tests replace the dialog; an empty function restores it.
    static void setChooser(Chooser chooser);

public slots:
    void saveToFile(const QString &file);

signals:
    // After each attempt: the path written, or the failure's cause.
    void exported(const QString &path);
    void failed(const QString &path, const QString &cause);

private:
    void openDialog();
    void fail(const QString &path, const QString &cause);

    QPointer<HistoryGridSFModel> m_model;
    QFileDialog *m_dialog = nullptr;
    QString m_lastError;
};

} // namespace Quor::Ferlo::Engine
