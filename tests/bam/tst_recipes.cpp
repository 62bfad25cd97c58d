// Recipes and ingredients: kinds read only when given, ingredient lists with
// null entries, the reports of a mistyped kind, and sharing.
#include "../zenkot/payloadtesting.h"
#include "bam/recipe.h"
#include "json/jsonerror.h"

#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;
using namespace PayloadTesting;
using TestSupport::MessageCapture;

namespace {

// "type" and the ingredients as "id:type:index", "null" for a null entry.
QString summary(const Recipe &recipe)
{
    // The kind's key goes first, so a recipe with no ingredients gives the bare key without a
    // trailing space, as in "Piecemeal".
    QStringList parts{enumValueToKey(recipe.type)};
    for (const QSharedDataPointer<Ingredient> &entry : recipe.ingredients) {
        // constData() reads without detaching and gives null for a null entry, which has to be
        // tested before a field is read.
        const Ingredient *ingredient = entry.constData();
        parts << (ingredient ? QStringLiteral("%1:%2:%3")
                                   .arg(ingredient->id)
                                   .arg(enumValueToKey(ingredient->type))
                                   .arg(ingredient->index)
                             : QStringLiteral("null"));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestRecipes : public QObject
{
    Q_OBJECT

private slots:
    // "input" is the JSON text, "expected" the summary() of what was read, and "reports" the
    // messages that reading it must produce.
    void read_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("reports");
        const QStringList none;

        // With no kinds given, the recipe reads as Simple and the ingredient as Solid.
        QTest::newRow("simple") << R"({"ingredients":[{"id":17,"index":0}]})" << "Simple 17:Solid:0" << none;
        QTest::newRow("kind without ingredients") << R"({"type":"Piecemeal"})" << "Piecemeal" << none;
        QTest::newRow("lighting area")
            << R"({"type":"Piecemeal","ingredients":[{"id":3,"type":"Actuation","index":0},{"id":4,"type":"Presence","index":1},{"id":5,"type":"Luminosity","index":2}]})"
            << "Piecemeal 3:Actuation:0 4:Presence:1 5:Luminosity:2" << none;
        QTest::newRow("ingredients null") << R"({"type":"Rgb","ingredients":null})" << "Rgb" << none;
        QTest::newRow("null ingredient kept") << R"({"ingredients":[null,{"id":2}]})" << "Simple null 2:Solid:0" << none;
        // The bad kind costs only itself: the ingredient stays in the list with its id 8 and the
        // kind Solid.
        QTest::newRow("ingredient kind a number")
            << R"({"ingredients":[{"id":8,"type":3}]})" << "Simple 8:Solid:0"
            << QStringList{"C:invalid type of IngredientType::Enum"};
        // The missing id is reported and reads as 0, while the kind and index beside it are still
        // taken.
        QTest::newRow("ingredient without id")
            << R"({"ingredients":[{"type":"Red","index":1}]})" << "Simple 0:Red:1" << QStringList{"C:not exists"};
        // An unknown key does not fall back to Simple: the expected summary is empty, so the kind
        // that was stored has no key.
        QTest::newRow("recipe kind unknown")
            << R"({"type":"Soup"})" << "" << QStringList{"C:unknown key Soup of Quor::Ferlo::Bam::RecipeType"};
    }
    void read()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(QStringList, reports);

        // The capture has to exist before create(), because the reports are issued while the JSON
        // is read.
        MessageCapture capture;
        QSharedDataPointer<Recipe> recipe(Recipe::create(parse(input)));
        QCOMPARE(capturedReports(capture), expectedReports(reports));
        QCOMPARE(summary(*recipe), expected);
    }

    // A copy shares the ingredients; changing it leaves the source alone.
    void copyOnWrite()
    {
        QSharedDataPointer<Recipe> source(Recipe::create(parse(R"({"ingredients":[{"id":1}]})")));
        QSharedDataPointer<Recipe> copy = source;
        // The non-const arrow detaches the copy before the append, so the new entry goes into a
        // recipe of its own.
        copy->ingredients.append(QSharedDataPointer<Ingredient>(Ingredient::create(parse(R"({"id":2})"))));
        QCOMPARE(summary(*source), QString("Simple 1:Solid:0"));
        QCOMPARE(summary(*copy), QString("Simple 1:Solid:0 2:Solid:0"));
        // Equal addresses show that detaching copied the list of pointers and not the ingredients.
        // constData() is needed here, as a non-const access could clone the shared ingredient and
        // change its address.
        QCOMPARE(copy->ingredients.at(0).constData(), source->ingredients.at(0).constData());
    }

    void readOnly()
    {
        Recipe recipe;
        // Stays empty if save() throws nothing, so the comparison below also fails when no
        // exception comes.
        QString message;
        try {
            recipe.save();
        } catch (const JsonError &error) {
            message = error.message();
        }
        QCOMPARE(message, QString("save is not possible"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestRecipes)
#include "tst_recipes.moc"
