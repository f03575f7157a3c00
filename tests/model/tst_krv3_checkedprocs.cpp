// The checked writes of the model at two workstations, column by column: for each column of
// each procedure that writes a stored row only while it holds what was read, another
// workstation (A) stores a value first, then this one (B) writes through the shared checked
// save. Whole states are compared with a second copy of the model on which the outcome the
// user chose was written alone.
#include "platform/db/Database.h"
#include "platform/db/RowEdit.h"
#include "platform/db/SqlCommand.h"
#include "platform/db/Transaction.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QtTest>

#include <memory>

namespace {

// One column of a checked procedure: the row it is tried on, the value the other
// workstation stores and the one typed here.
struct CheckedColumn {
    const char* proc;
    const char* key; // the procedure's key parameter
    int id;
    const char* column;
    QVariant other;
    QVariant mine;
};

const QList<CheckedColumn>& checkedColumns()
{
    const auto s = [](const char* t) { return QVariant(QString::fromUtf8(t)); };
    const auto doc = [](const char* t) { return QVariant(QByteArray(t)); };
    static const QList<CheckedColumn> rows = {
        {"KRV_U_SUBJECT", "ID", 1004, "NAME", s("Математика (A)"), s("Математика (B)")},
        {"KRV_U_SUBJECT", "ID", 1004, "EDULEVELID", 2, 3},
        {"KRV_U_SUBJECT", "ID", 1004, "REGIONID", 5, 6},
        {"KRV_U_FOLDER", "ID", 1110, "NAME", s("Числа (A)"), s("Числа (B)")},
        {"KRV_U_FOLDER", "ID", 1110, "NUM", 41, 42},
        {"KRV_U_FOLDER", "ID", 1110, "EDULEVELID", 2, 3},
        {"KRV_U_DE_ITEMS", "ID", 2025, "NAME", s("Сравнение (A)"), s("Сравнение (B)")},
        {"KRV_U_DE_ITEMS", "ID", 2025, "NUM", 41, 42},
        {"KRV_U_DE_ITEMS", "ID", 2025, "PARALLELID", 4, 5},
        {"KRV_U_DE_ITEMS", "ID", 2025, "EDULEVELID", 2, 3},
        {"KRV_U_VEA", "ID", 4001, "NAME", s("Действие (A)"), s("Действие (B)")},
        {"KRV_U_VEA", "ID", 4001, "NUM", 41, 42},
        {"KRV_U_VEA", "ID", 4001, "METHODS", s("Методы (A)"), s("Методы (B)")},
        {"KRV_U_VEATARGETS", "ID", 4506, "NAME", s("Цель (A)"), s("Цель (B)")},
        {"KRV_U_VEATARGETS", "ID", 4506, "NUM", 41, 42},
        {"KRV_U_VEATARGETS", "ID", 4506, "EDULEVELID", 2, 3},
        {"KRV_U_STUDYRES", "ID", 6003, "NAME", s("Результат (A)"), s("Результат (B)")},
        {"KRV_U_STUDYRES", "ID", 6003, "RESTYPEID", 2, 3},
        {"KRV_U_STUDYRES", "ID", 6003, "RESPROCID", 1, 3},
        {"KRV_U_STUDYRES", "ID", 6003, "SUBJECTID", 1001, 1002},
        {"KRV_U_STUDYRES", "ID", 6003, "SPHEREID", 4, 5},
        {"KRV_U_STUDYRES", "ID", 6003, "EDULEVELID", 2, 3},
        {"KRV_U_VPTGFOLDER", "ID", 5103, "NAME", s("Задачи (A)"), s("Задачи (B)")},
        {"KRV_U_VPTGFOLDER", "ID", 5103, "NUM", 41, 42},
        {"KRV_U_VPTG", "ID", 5201, "NAME", s("читать (A)"), s("читать (B)")},
        {"KRV_U_VPTG", "ID", 5201, "NUM", 41, 42},
        {"KRV_U_VPTG", "ID", 5201, "EDULEVELID", 2, 3},
        {"KRV_U_VPTG", "ID", 5201, "BLUMMID", 4, 5},
        {"KRV_U_VPTGCONCRETE", "ID", 5501, "NAME", s("умение (A)"), s("умение (B)")},
        {"KRV_U_VPTGCONCRETE", "ID", 5501, "NUM", 41, 42},
        {"KRV_U_METAPROGRAMS", "ID", 2, "NAME", s("Система (A)"), s("Система (B)")},
        {"KRV_U_METAPROGRAMS", "ID", 2, "EDULEVELID", 2, 3},
        {"KRV_U_METAPROGRAMS", "ID", 2, "EDUSTAGEID", 2, 3},
        {"KRV_U_METAPROGRAMS", "ID", 2, "INFO", s("Сведения (A)"), s("Сведения (B)")},
        {"KRV3_EXTRASTUDYTYPES_U", "ID", 2, "NAME", s("Направление (A)"), s("Направление (B)")},
        {"KRV3_EXTRASTUDYTYPES_U", "ID", 2, "POSNUM", 41, 42},
        {"KRV3_EXTRASTUDY_U", "ID", 3, "NAME", s("Краеведы (A)"), s("Краеведы (B)")},
        {"KRV3_EXTRASTUDY_U", "ID", 3, "NUM", 41, 42},
        {"KRV_U_THEMEPLANS", "ID", 1, "NAME", s("План (A)"), s("План (B)")},
        {"KRV_U_THEMEPLANS", "ID", 1, "EDUSTAFFNAMEID", 1, 2},
        {"KRV_U_THEMEPLANS", "ID", 1, "TEACHERNAME", s("Учитель (A)"), s("Учитель (B)")},
        {"KRV_U_THEMEPLANS", "ID", 1, "APPLYYEAR", 2031, 2032},
        {"KRV_U_THEMEPLANS", "ID", 1, "PLANNOTE", s("Заметка (A)"), s("Заметка (B)")},
        {"KRV_U_THEMEPLANS", "ID", 1, "TEACHERCATEGORY", s("Первая (A)"), s("Высшая (B)")},
        {"KRV_U_THEMEPLANS", "ID", 1, "STUDYPROGRAM", s("Программа (A)"), s("Программа (B)")},
        {"KRV_U_THEMEPLANS", "ID", 1, "PROGRAMEDITOR", s("Редактор (A)"), s("Редактор (B)")},
        {"KRV_U_THEMEPLANS", "ID", 1, "SUBJECTSYSTEM", s("Система (A)"), s("Система (B)")},
        {"KRV3_THEMES_U", "ID", 16, "NAME", s("Тема (A)"), s("Тема (B)")},
        {"KRV3_THEMES_U", "ID", 16, "NUM", 41, 42},
        {"KRV3_THEMES_U", "ID", 16, "HOURS", 31.5, 32.5},
        {"KRV3_THEMES_U", "ID", 16, "PARALLELNUM", 2, 3},
        {"KRV3_THEMES_U", "ID", 16, "THEMETEXT", s("Содержание (A)"), s("Содержание (B)")},
        {"KRV_U_THEMEITEMS", "ITEMID", 19, "THEMEID", 17, 18},
        {"KRV_U_THEMEITEMS", "ITEMID", 19, "ITEMPOS", 41, 42},
        // Units no theme of that plan holds, so that the move to theme 18 meets no other row
        // of the same unit.
        {"KRV_U_THEMEITEMS", "ITEMID", 19, "DEID", 10063, 10064},
        {"KRV_U_THEMEITEMS", "ITEMID", 19, "HOURS", 2.5, 3.5},
        {"KRV_U_THEMEITEMS", "ITEMID", 19, "NAME", s("Работа (A)"), s("Работа (B)")},
        {"KRV_U_THEMESUBITEM", "ID", 20, "NAME", s("Подпункт (A)"), s("Подпункт (B)")},
        {"KRV_U_BLOBOPTION", "OPTIONNUM", 2, "BLOBVALUE", doc("{\\rtf1 A}"), doc("{\\rtf1 B}")},
        {"KRV3_U_PLANPROPERTIES", "ID", 3, "NAME", s("Учебный план (A)"), s("Учебный план (B)")},
        {"KRV3_U_PLANPROPERTIES", "ID", 3, "STATUSID", 1, 2},
        {"KRV3_U_PLANPROPERTIES", "ID", 3, "SPECS", s("Особенности (A)"), s("Особенности (B)")},
        {"KRV3_U_PLANPROPERTIES", "ID", 3, "APPLYYEAR", 2031, 2032},
        {"KRV3_U_PLANPROPERTIES", "ID", 3, "INFO", s("Пояснение (A)"), s("Пояснение (B)")},
    };
    return rows;
}

QList<CheckedColumn> columnsOf(const QString& proc)
{
    QList<CheckedColumn> out;
    for (const CheckedColumn& c : checkedColumns())
        if (proc == QLatin1String(c.proc))
            out << c;
    return out;
}

CheckedColumn columnRow(const QString& proc, const QString& column)
{
    for (const CheckedColumn& c : checkedColumns())
        if (proc == QLatin1String(c.proc) && column == QLatin1String(c.column))
            return c;
    return {};
}

// The statement of a checked procedure: its key, then each column and OLD_<column>.
QString callOf(const CheckedColumn& row)
{
    QStringList params{QStringLiteral(":") + QString::fromLatin1(row.key).toLower()};
    for (const CheckedColumn& c : columnsOf(QString::fromLatin1(row.proc))) {
        const QString col = QString::fromLatin1(c.column).toLower();
        params << QStringLiteral(":") + col << QStringLiteral(":old_") + col;
    }
    return QStringLiteral("execute procedure %1(%2)").arg(QString::fromLatin1(row.proc), params.join(QStringLiteral(", ")));
}

std::function<void(qw::SqlCommand&)> keyOf(const CheckedColumn& row)
{
    return [row](qw::SqlCommand& c) { c.setParam(QString::fromLatin1(row.key).toLower(), row.id); };
}

QList<std::pair<QString, QString>> labelsOf(const CheckedColumn& row)
{
    QList<std::pair<QString, QString>> labels;
    for (const CheckedColumn& c : columnsOf(QString::fromLatin1(row.proc)))
        labels.append({QString::fromLatin1(c.column).toLower(), QString::fromLatin1(c.column)});
    return labels;
}

// A model file and a connection to it with the program's role.
struct Workstation {
    std::unique_ptr<qw::test::TestDb> file = std::make_unique<qw::test::TestDb>(QStringLiteral("model"));
    qw::Database db;
    Workstation()
    {
        if (!file->ok())
            return;
        // The provision list is empty in the demo model: two entries to choose from.
        qw::test::execAsOtherWorkstation(file->path(), QStringLiteral("insert into KRV_EDUSTAFFNAMES (ID, NAME) "
                                                                      "values (1, 'Учебники (A)')"));
        qw::test::execAsOtherWorkstation(file->path(), QStringLiteral("insert into KRV_EDUSTAFFNAMES (ID, NAME) "
                                                                      "values (2, 'Учебники (B)')"));
        db.setDatabaseName(file->path());
        db.setParams(qw::test::embeddedParams(QStringLiteral("krv_role")));
        db.connect();
    }
    qw::test::DbSnapshot snapshot() { return qw::test::DbSnapshot::take(db); }
};

// The columns of the row as stored now (lower-case names), read through the procedure
// itself in a transaction that is rolled back.
QVariantMap storedRow(qw::Database& db, const CheckedColumn& row)
{
    qw::Transaction tr(&db);
    qw::SqlCommand c(&db, &tr);
    c.setSql(callOf(row));
    c.clearParams();
    keyOf(row)(c);
    c.execQuery();
    QVariantMap m;
    for (const CheckedColumn& col : columnsOf(QString::fromLatin1(row.proc)))
        m.insert(QString::fromLatin1(col.column).toLower(),
                 c.fieldByName(QStringLiteral("stored_") + QString::fromLatin1(col.column)).value());
    c.close();
    tr.rollback();
    return m;
}

// One write of `values` over the row as stored now by a workstation alone; the write must
// go through.
void writeAlone(qw::Database& db, const CheckedColumn& row, const QVariantMap& values)
{
    const QVariantMap stored = storedRow(db, row);
    QVariantMap now = stored;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        now.insert(it.key(), it.value());
    qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("запись"), labelsOf(row), stored, now);
    QString err;
    const qw::EditOutcome out = qw::saveChecked(
        db, callOf(row), keyOf(row), edit,
        [](const qw::RowEdit&, const qw::EditedColumn&, const QVariant&) {
            qFatal("a write alone was refused");
            return false;
        },
        err);
    QVERIFY2(out == qw::EditOutcome::Written, qPrintable(err));
}

QString col(const char* c) { return QString::fromLatin1(c).toLower(); }

} // namespace

class TestKrv3CheckedProcs : public QObject {
    Q_OBJECT

private slots:
    // Every checked procedure of the model and every column it checks has its row above.
    void everyCheckedColumnHasARow()
    {
        Workstation w;
        QVERIFY2(w.file->ok(), qPrintable(w.file->error()));
        qw::Transaction tr(&w.db);
        qw::SqlCommand c(&w.db, &tr);
        c.setSql(QStringLiteral(
            "select trim(p.RDB$PROCEDURE_NAME), trim(substring(p.RDB$PARAMETER_NAME from 5)) "
            "from RDB$PROCEDURE_PARAMETERS p where p.RDB$PARAMETER_TYPE = 0 and p.RDB$PARAMETER_NAME starting 'OLD_' "
            "and exists (select 1 from RDB$PROCEDURE_PARAMETERS r where r.RDB$PROCEDURE_NAME = p.RDB$PROCEDURE_NAME "
            "and r.RDB$PARAMETER_TYPE = 1 and r.RDB$PARAMETER_NAME = 'CONFLICT')"));
        QStringList stored, listed;
        for (c.execQuery(); !c.eof(); c.next())
            stored << c.field(0).asString() + QLatin1Char('.') + c.field(1).asString();
        c.close();
        tr.commit();
        for (const CheckedColumn& r : checkedColumns())
            listed << QString::fromLatin1(r.proc) + QLatin1Char('.') + QString::fromLatin1(r.column);
        // A curriculum cell and a week count have a key of several columns: the model
        // database's plan checks test each of their columns at two workstations.
        for (const char* c : {"KRV3_U_PLANHOURS.HF", "KRV3_U_PLANHOURS.HR", "KRV3_U_PLANHOURS.HS",
                              "KRV3_U_PLANWEEKS.WCOUNT"})
            listed << QString::fromLatin1(c);
        stored.sort();
        listed.sort();
        QCOMPARE(listed, stored);
    }

    // A changed the column; B changed it too and is asked (Yes keeps B's, No A's), or B
    // changed every other column and left this one alone (A's stays, nothing is asked).
    void columnAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("b"); // what B does
        for (const CheckedColumn& r : checkedColumns()) {
            for (const char* b : {"changes it too, Да", "changes it too, Нет", "changes the others"})
                QTest::addRow("%s %s: B %s", r.proc, r.column, b) << r.proc << r.column << b;
        }
    }

    void columnAtTwoWorkstations()
    {
        QFETCH(QString, proc);
        QFETCH(QString, column);
        QFETCH(QString, b);
        const CheckedColumn row = columnRow(proc, column);
        Workstation here, reference;
        QVERIFY2(here.file->ok() && reference.file->ok(), qPrintable(here.file->error()));
        const QVariantMap read = storedRow(here.db, row);
        // A's write, committed at once.
        qw::Database a;
        a.setDatabaseName(here.file->path());
        a.setParams(qw::test::embeddedParams(QStringLiteral("krv_role")));
        a.connect();
        writeAlone(a, row, {{col(row.column), row.other}});
        if (QTest::currentTestFailed())
            return;
        a.disconnect();

        // B's record as it was read, with what B typed.
        QVariantMap typed = read;
        QVariantMap expected; // the state B's save leaves, over the model as it was
        const bool both = b != QLatin1String("changes the others");
        const bool yes = b.endsWith(QStringLiteral("Да"));
        if (both) {
            typed.insert(col(row.column), row.mine);
            expected.insert(col(row.column), yes ? row.mine : row.other);
        } else {
            for (const CheckedColumn& c : columnsOf(proc))
                if (col(c.column) != col(row.column)) {
                    typed.insert(col(c.column), c.mine);
                    expected.insert(col(c.column), c.mine);
                }
            expected.insert(col(row.column), row.other);
        }
        qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("запись"), labelsOf(row), read, typed);
        int asked = 0;
        QString err;
        const qw::EditOutcome out = qw::saveChecked(
            here.db, callOf(row), keyOf(row), edit,
            [&](const qw::RowEdit&, const qw::EditedColumn& c, const QVariant&) {
                ++asked;
                return c.name == col(row.column) && yes;
            },
            err);
        QVERIFY2(out == qw::EditOutcome::Written, qPrintable(err));
        QCOMPARE(asked, both ? 1 : 0);

        writeAlone(reference.db, row, expected);
        QCOMPARE(here.snapshot().changes(reference.snapshot()), QStringList());
    }

    // A stored NULL that B's record holds as 0 or an empty text is the value read: B's write
    // of another column leaves it NULL.
    void nullHeldAsZeroOrEmpty_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<QString>("otherColumn"); // what B changes
        QTest::newRow("region held as 0") << "KRV_U_SUBJECT" << "REGIONID" << QVariant(0) << "NAME";
        QTest::newRow("unit's grade held as 0") << "KRV_U_DE_ITEMS" << "PARALLELID" << QVariant(0) << "NAME";
        QTest::newRow("category held as 0") << "KRV_U_VPTG" << "BLUMMID" << QVariant(0) << "NAME";
        QTest::newRow("result's subject held as 0") << "KRV_U_STUDYRES" << "SUBJECTID" << QVariant(0) << "NAME";
        QTest::newRow("teacher held as ''") << "KRV_U_THEMEPLANS" << "TEACHERNAME" << QVariant(QString()) << "NAME";
        QTest::newRow("year held as 0") << "KRV_U_THEMEPLANS" << "APPLYYEAR" << QVariant(0) << "NAME";
        QTest::newRow("note held as ''") << "KRV_U_THEMEPLANS" << "PLANNOTE" << QVariant(QString()) << "NAME";
        QTest::newRow("item's hours held as 0") << "KRV_U_THEMEITEMS" << "HOURS" << QVariant(0.0) << "ITEMPOS";
        QTest::newRow("item's name held as ''") << "KRV_U_THEMEITEMS" << "NAME" << QVariant(QString("")) << "ITEMPOS";
        QTest::newRow("system's note held as ''") << "KRV_U_METAPROGRAMS" << "INFO" << QVariant(QString("")) << "NAME";
    }

    void nullHeldAsZeroOrEmpty()
    {
        QFETCH(QString, proc);
        QFETCH(QString, column);
        QFETCH(QVariant, held);
        QFETCH(QString, otherColumn);
        const CheckedColumn row = columnRow(proc, column);
        const CheckedColumn other = columnRow(proc, otherColumn);
        Workstation here, reference;
        QVERIFY2(here.file->ok() && reference.file->ok(), qPrintable(here.file->error()));
        for (Workstation* w : {&here, &reference})
            writeAlone(w->db, row, {{col(row.column), QVariant()}});
        if (QTest::currentTestFailed())
            return;
        const QVariantMap read = storedRow(here.db, row);
        QVERIFY(read.value(col(row.column)).isNull());
        QVariantMap typed = read;
        typed.insert(col(row.column), held);
        typed.insert(col(other.column), other.mine);
        qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("запись"), labelsOf(row), read, typed);
        QString err;
        const qw::EditOutcome out = qw::saveChecked(
            here.db, callOf(row), keyOf(row), edit,
            [](const qw::RowEdit&, const qw::EditedColumn&, const QVariant&) { return true; }, err);
        QVERIFY2(out == qw::EditOutcome::Written, qPrintable(err));
        writeAlone(reference.db, row, {{col(other.column), other.mine}});
        QCOMPARE(here.snapshot().changes(reference.snapshot()), QStringList());
    }
};

QTEST_MAIN(TestKrv3CheckedProcs)
#include "tst_krv3_checkedprocs.moc"
