// The values rows bring from another file, checked against the destination's declarations
// before a copy takes them as they stand.
#include "Fixture.h"
#include "TestEnvironment.h"
#include "base/AppError.h"
#include "objdb/CopiedValues.h"
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace fixture;

namespace {

void sql(const QString& path, const QString& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Another file of the program: a document of Rossi's with one line of a notebook, in boxes;
// a pen and a customer the document does not reach.
QString archive(const QString& name)
{
    const QString path = newDatabasePath(name);
    {
        Shop s(path);
    }
    sql(path,
        "INSERT INTO Cliente(OID, Nome, Punti) VALUES (11, 'Rossi', 3), (12, 'Verdi', 0);"
        "INSERT INTO Unita(OID, Codice, Descrizione) VALUES (21, 'CF', 'Confezione');"
        "INSERT INTO Articolo(OID, Codice, Descrizione, Prezzo, OID_Unita) VALUES (31, 'A1', 'Quaderno', 2.5, 21),"
        " (32, 'A2', 'Penna', 1, 21);"
        "INSERT INTO Documento(OID, Data, Totale, Note, OID_Cliente) VALUES (41, '2007-03-01 10:00:00', 2.5, 'prima', "
        "11);"
        "INSERT INTO Riga(OID, objParent, Quantita, Importo, Progressivo) VALUES (51, 31, 1, 2.5, 1);"
        "INSERT INTO \"Documento$Righe\"(OwnerOID, MemberOID) VALUES (41, 51);");
    return path;
}

}   // namespace

// Each field as the row editor would take it typed: a text within its size and without a
// NUL, a number where a number goes, a date in the stored form. The rows the documents carry
// along are checked too (their lines, the lines' articles, the articles' unit, the customer);
// the rows they do not reach are not. The refusal names the row.
TEST(CopiedValues, EveryValueACopyBringsIsCheckedAsTyped)
{
    const QString tooLong = QString(65, u'x');
    struct Case {
        const char* name;
        QString change;
        QString refusal;   // empty: none
    };
    const Case cases[] = {
        {"as stored", QString(), QString()},
        {"a customer's name too long", "UPDATE Cliente SET Nome = '" + tooLong + "' WHERE OID = 11",
         "Il testo del campo <Nome> è di 65 caratteri: supera la dimensione dichiarata di 64 caratteri\r(<Cliente>, "
         "Nome = "
             + tooLong.left(60) + ")"},
        {"a word for the points", "UPDATE Cliente SET Punti = 'molti' WHERE OID = 11",
         "Tipo non corrispondente per il campo <Punti>: molti\r(<Cliente>, Nome = Rossi)"},
        {"a date in another form", "UPDATE Documento SET Data = '24/12/2007'",
         "Tipo non corrispondente per il campo <Data>: 24/12/2007\r(<Documento>, OID = 41)"},
        {"a total past the range", "UPDATE Documento SET Totale = 1e300", "Overflow\r(<Documento>, OID = 41)"},
        {"a NUL in the notes", "UPDATE Documento SET Note = 'a' || char(0) || 'b'",
         "Il testo del campo <Note> (al massimo 128 caratteri) contiene un carattere nullo\r(<Documento>, OID = 41)"},
        {"a word for a line's quantity", "UPDATE Riga SET Quantita = 'tanti'",
         "Tipo non corrispondente per il campo <Quantita>: tanti\r(<Riga>, OID = 51)"},
        {"the line's article", "UPDATE Articolo SET Descrizione = '" + tooLong + "' WHERE OID = 31",
         "Il testo del campo <Descrizione> è di 65 caratteri: supera la dimensione dichiarata di 64 caratteri\r("
         "<Articolo>, Codice = A1)"},
        {"the article's unit", "UPDATE Unita SET Descrizione = '" + tooLong + "' WHERE OID = 21",
         "Il testo del campo <Descrizione> è di 65 caratteri: supera la dimensione dichiarata di 64 caratteri\r("
         "<Unita>, Codice = CF)"},
        {"an article no line has", "UPDATE Articolo SET Descrizione = '" + tooLong + "' WHERE OID = 32", QString()},
        {"a customer no document has", "UPDATE Cliente SET Punti = 'molti' WHERE OID = 12", QString()},
    };
    const QString destination = newDatabasePath("copied-values-destination");
    Shop target(destination);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = archive(QStringLiteral("copied-values-%1").arg(++n));
        if (!c.change.isEmpty()) sql(path, c.change);
        auto engine = std::make_shared<DBEngine>();
        engine->OpenDatabase(DBEngine::kReadOnlyOpen, path);
        auto source = LibraryGlobal::OpenExistingDatabase(engine, nullptr);
        try {
            objdb::CheckValuesToCopy(*source, "Documento", *target.db);
            EXPECT_TRUE(c.refusal.isEmpty()) << "not refused";
        } catch (const AppError& e) {
            EXPECT_EQ(e.description, c.refusal);
        }
        source->Close();
        engine->Close();
    }
}
