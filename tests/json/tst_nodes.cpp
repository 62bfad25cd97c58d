// Node bases, the layer's exception, clone and optional-field holders.
#include "json/clonable.h"
#include "json/jsonerror.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"
#include "json/valueshell.h"
#include "samplerecords.h"
#include "support/messagecapture.h"

#include <QtTest>

#include <stdexcept>

using namespace Quor::Ferlo;
using TestSupport::MessageCapture;

namespace Shapes {

// A polymorphic record family held through its abstract base, the way
// attribute records are held: each concrete type clones through XShape<T>.
class Shape : public QClonable
{
public:
    virtual int corners() const = 0;
    QString label;
};

// T must be the class that itself derives from XShape<T>, as Square does with XShape<Square>. Each
// concrete shape then gets a clone() of its own type without writing one.
template<typename T>
class XShape : public Shape
{
public:
    // The cast is right only when the object was declared with itself as T; a class derived from
    // Square would be copied as a plain Square. T's copy constructor carries over label and T's
    // own fields, and the caller owns the new object.
    QClonable *clone() const override { return new T(static_cast<const T &>(*this)); }
};

class Square : public XShape<Square>
{
public:
    int corners() const override { return 4; }
    int side = 1;
};

class Triangle : public XShape<Triangle>
{
public:
    int corners() const override { return 3; }
};

} // namespace Shapes

// By default QSharedDataPointer detaches by copy constructing its own type, which the abstract
// Shape does not allow. holderDetachesByClone below needs a holder that detaches through clone()
// instead.
FERLO_CLONABLE_HOLDER(Shapes::Shape)

namespace {

// A record whose JSON form is one value, overriding nothing.
class Bare : public JsonGeneric
{
};

// Counts live instances, to see who deletes what.
struct Counted : JsonItem, JsonObject<Counted>
{
    // Shared by all instances for the whole run, so a test that leaves one alive changes the
    // starting count of whatever runs after it.
    static inline int alive = 0;
    Counted() { ++alive; }
    // Written out because an implicit copy constructor would not raise alive, while the destructor
    // would still lower it and spoil the count.
    Counted(const Counted &other) : JsonItem(other), JsonObject<Counted>(other), value(other.value) { ++alive; }
    ~Counted() override { --alive; }
    // A missing or non-numeric value gives -1, which can be told from the 0 of an object that was
    // not filled.
    void fill(const QJsonObject &object) override { value = object.value("value").toInt(-1); }
    int value = 0;
};

} // namespace

class TestNodes : public QObject
{
    Q_OBJECT

private slots:
    // QFAIL after each call ends the test when the call returns normally; without it a call that
    // stopped throwing would pass unnoticed, since the checks sit in the catch blocks.
    void defaultsThrow()
    {
        Sample::Note note;
        note.fill(QJsonObject{{"text", "x"}});
        try {
            note.save();
            QFAIL("save did not throw");
        } catch (const JsonError &error) {
            QCOMPARE(error.message(), QString("save is not possible"));
        }

        JsonItem item;
        try {
            item.fill(QJsonObject());
            QFAIL("fill did not throw");
        } catch (const JsonError &error) {
            QCOMPARE(error.message(), QString("fiil is not possible"));
        }

        Bare bare;
        try {
            bare.fill(QJsonValue(1));
            QFAIL("fill did not throw");
        } catch (const JsonError &error) {
            QCOMPARE(error.message(), QString("fiil is not possible"));
        }
        try {
            bare.save();
            QFAIL("save did not throw");
        } catch (const JsonError &error) {
            QCOMPARE(error.message(), QString("save is not possible"));
        }
    }

    // If JsonError derived from std::exception, the inner handler would take it: standard would be
    // true and caughtAll would stay false. Code that catches only std::exception therefore lets
    // this error through.
    void errorPassesStandardHandlers()
    {
        bool standard = false;
        bool caughtAll = false;
        try {
            try {
                throw JsonError("not exists");
            } catch (const std::exception &) {
                standard = true;
            }
        } catch (...) {
            caughtAll = true;
        }
        QVERIFY(!standard);
        QVERIFY(caughtAll);
    }

    void cloneKeepsTypeAndCounts()
    {
        QSharedDataPointer<Sample::Dish> a(new Sample::Dish);
        a->name = "soup";
        QSharedDataPointer<Sample::Dish> b = a, c = a;
        // Read through constData(), because non-const access to a shared record would detach a and
        // lower the count being checked.
        QCOMPARE(int(a.constData()->ref.loadRelaxed()), 3);

        const QClonable *base = a.constData();
        QScopedPointer<QClonable> copy(base->clone());
        auto *dish = dynamic_cast<Sample::Dish *>(copy.data());
        QVERIFY(dish);
        // No holder has taken the copy yet, so its count is 0 and not the source's 3; the scoped
        // pointer deletes it.
        QCOMPARE(int(dish->ref.loadRelaxed()), 0);
        QCOMPARE(dish->name, QString("soup"));
        QCOMPARE(int(a.constData()->ref.loadRelaxed()), 3);
    }

    void cloneSharesShellsUntilWritten()
    {
        QSharedDataPointer<Sample::Dish> source(new Sample::Dish);
        source->setSpicy(new QValueShell<bool>(true));
        QCOMPARE(int(source.constData()->spicy.constData()->ref.loadRelaxed()), 1);

        QScopedPointer<Sample::Dish> copy(cloneRecord(source.constData()));
        // Copying the record copies the holder, not the shell, so the shell's count goes from 1 to
        // 2. The write below gives the copy a shell of its own and brings the count back to 1.
        QCOMPARE(copy->spicy.constData(), source.constData()->spicy.constData());
        QCOMPARE(int(source.constData()->spicy.constData()->ref.loadRelaxed()), 2);

        copy->spicy->value = false; // detaches the copy's shell only
        QVERIFY(copy->spicy.constData() != source.constData()->spicy.constData());
        QCOMPARE(source.constData()->spicy.constData()->value, true);
        QCOMPARE(int(source.constData()->spicy.constData()->ref.loadRelaxed()), 1);

        // An absent field stays absent in a copy, not present with a default.
        QVERIFY(!copy->colour.constData());
    }

    void holderDetachesByClone()
    {
        QSharedDataPointer<Shapes::Shape> a(new Shapes::Square);
        a->label = "first";
        QSharedDataPointer<Shapes::Shape> b = a;
        b->label = "second"; // detach through the base must keep the concrete type
        QCOMPARE(b->corners(), 4);
        QVERIFY(dynamic_cast<const Shapes::Square *>(b.constData()));
        QCOMPARE(a.constData()->label, QString("first"));
        QCOMPARE(int(a.constData()->ref.loadRelaxed()), 1);
        QCOMPARE(int(b.constData()->ref.loadRelaxed()), 1);

        // A second concrete type shows that the detach follows the object held: 3 corners cannot
        // come from a copied Square.
        QSharedDataPointer<Shapes::Shape> t(new Shapes::Triangle);
        QSharedDataPointer<Shapes::Shape> u = t;
        u->label = "x";
        QCOMPARE(u->corners(), 3);
    }

    void lastHolderDeletes()
    {
        QCOMPARE(Counted::alive, 0);
        {
            QSharedDataPointer<Counted> a(JsonObject<Counted>::create(QJsonObject{{"value", 7}}));
            QCOMPARE(a.constData()->value, 7);
            QCOMPARE(int(a.constData()->ref.loadRelaxed()), 1);
            // Copying the holder raises the record's count, not the number of records, so alive
            // stays 1 until both holders go at the end of the block.
            QSharedDataPointer<Counted> b = a;
            QCOMPARE(Counted::alive, 1);
        }
        QCOMPARE(Counted::alive, 0);
    }

    void createFromEmptyObject()
    {
        MessageCapture capture;
        // A missing member is logged and not thrown: the caller still gets a record, with a null
        // text and one critical message.
        QScopedPointer<Sample::Note> note(JsonObject<Sample::Note>::create(QJsonObject()));
        QVERIFY(note);
        QVERIFY(note->text.isNull());
        QCOMPARE(int(note->ref.loadRelaxed()), 0);
        QCOMPARE(capture.texts(QtCriticalMsg), QStringList{TestSupport::quoted("not exists")});
    }

    void makeShell()
    {
        const QDateTime when(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
        // With false no shell is made at all, so an absent value is a null pointer and not a shell
        // holding a default.
        QVERIFY(!makeValueShell(when, false));
        QScopedPointer<QValueShell<QDateTime>> shell(makeValueShell(when, true));
        QVERIFY(shell);
        QCOMPARE(int(shell->ref.loadRelaxed()), 0);
        QCOMPARE(shell->value, when);

        // A shell's copy starts its own count at 0.
        QValueShell<QDateTime> copy(*shell);
        QCOMPARE(int(copy.ref.loadRelaxed()), 0);
        QCOMPARE(copy.value, when);
    }
};

#include "support/testmain.h"
// The test class is declared in a .cpp, so its moc code has to be included after it in the same
// file.
PAVIK_TEST_GUILESS_MAIN(TestNodes)
#include "tst_nodes.moc"
