/*
 * Tests how a qw::RowEdit settles a conflict and which form of a value it passes to the next
 * write. In settle, each row builds a one-column edit from the value read and the value typed,
 * then hands settleConflict the value now stored. A callback counts the questions and answers each
 * one with the row's yes. The checks then compare the column's value and read, through
 * sameStoredValue, and ask changes() whether a write is still pending. storedForm checks what make
 * keeps when a value is typed over a NULL, and question checks the text replaceQuestion builds
 * under the Russian locale, including names given through showAs.
 */
#include "platform/db/RowEdit.h"

#include <QtTest>

// How an edit refused because another workstation changed the row is settled, column by
// column, before it is written again.
class TestRowEdit : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the column as first read, as typed here and as stored by the other
    // workstation. A question is expected only where both sides changed the column to values that
    // differ from each other.
    void settle_data()
    {
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("stored");
        // The test expects no callback when asked is false, so yes is only consulted in rows where
        // asked is true.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QVariant>("written"); // the value the next write passes
        QTest::addColumn<bool>("writes");      // whether the next write changes the column

        const QVariant a = QStringLiteral("Звуки"), b = QStringLiteral("Звуки (A)"), c = QStringLiteral("Звуки (B)");
        // Only the other side changed the name: the stored value is kept, the read moves to it,
        // and the next write changes nothing.
        QTest::newRow("left alone here, changed there") << a << a << b << true << false << b << false;
        // Only this side changed the name: the typed value survives without a question and still
        // counts as a change.
        QTest::newRow("changed here only") << a << c << a << true << false << c << true;
        QTest::newRow("both to the same") << a << b << b << true << false << b << false;
        // A NULL typed here and an empty text stored there count as one value, so nobody is asked
        // and nothing is written.
        QTest::newRow("both cleared") << a << QVariant() << QVariant(QString()) << false << false << QVariant()
                                      << false;
        // A float read and typed against a double stored: 2.5f and 2.5 must compare equal, so both
        // sides agree even though the types differ.
        QTest::newRow("both to the same hours") << QVariant(1.0f) << QVariant(2.5f) << QVariant(2.5) << false << false
                                                << QVariant(2.5) << false;
        // Both sides changed the name to different values. Here the question is asked once and a
        // yes keeps the typed c, which is then written.
        QTest::newRow("both, the user replaces") << a << c << b << true << true << c << true;
        // The same conflict declined: the stored b is taken, and since read now equals b, no
        // change remains.
        QTest::newRow("both, the user declines") << a << c << b << false << true << b << false;
        // Cleared there but typed here is a real conflict, unlike cleared on both sides; declining
        // takes the stored NULL.
        QTest::newRow("cleared there, typed here") << a << c << QVariant() << false << true << QVariant() << false;
        // Read NULL, typed empty, stored empty: the typed value goes out as NULL, matching the
        // storedForm rule for a NULL held as empty text, so nothing is written.
        QTest::newRow("NULL and empty are one") << QVariant() << QVariant(QString()) << QVariant(QString()) << true
                                                << false << QVariant() << false;
        // 72.5f read and 72.5 stored must compare equal, or the float-to-double difference would
        // look like a change there and force a question.
        QTest::newRow("hours read as float") << QVariant(72.5f) << QVariant(73.5f) << QVariant(72.5) << true
                                             << false << QVariant(73.5f) << true;
        // The hours went from 1.0 to 1.5 here and to 2.0 there, so the user is asked; declining
        // takes 2.0.
        QTest::newRow("hours, both changed") << QVariant(1.0f) << QVariant(1.5f) << QVariant(2.0) << false << true
                                             << QVariant(2.0) << false;
        // Stored documents in a code page: bytes that are no UTF-8 still tell them apart.
        const QVariant doc1 = QByteArray("{\\rtf1 \xe0}"), doc2 = QByteArray("{\\rtf1 \xe1}"),
                       doc3 = QByteArray("{\\rtf1 \xe2}");
        // Byte arrays are compared by their bytes, so documents that differ in one byte that is
        // not valid UTF-8 still count as changed here only.
        QTest::newRow("document changed here only") << doc1 << doc2 << doc1 << true << false << doc2 << true;
        QTest::newRow("document, the user declines") << doc1 << doc2 << doc3 << false << true << doc3 << false;
    }

    void settle()
    {
        QFETCH(QVariant, read);
        QFETCH(QVariant, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(QVariant, written);
        QFETCH(bool, writes);
        // make takes the item's caption, a map from column to label, the values read and the
        // values typed; the question test shows that the label is what a question prints.
        qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("тема «Звуки»"), {{QStringLiteral("name"), QStringLiteral("название")}},
                                                 {{QStringLiteral("name"), read}}, {{QStringLiteral("name"), typed}});
        int questions = 0;
        // The map passed here is the row as now stored. The callback gets the edit, the column and
        // that stored value, and its return decides whether the typed value wins: the replace row
        // keeps c, the decline row takes b.
        qw::settleConflict(edit, {{QStringLiteral("name"), stored}},
                             [&](const qw::RowEdit&, const qw::EditedColumn&, const QVariant&) {
                                 ++questions;
                                 return yes;
                             });
        // Rows without a conflict must never reach the callback, and a conflict must reach it only
        // once.
        QCOMPARE(questions, asked ? 1 : 0);
        QVERIFY(qw::sameStoredValue(edit.columns[0].value, written));
        // The next write is checked against the row as it is stored now.
        QVERIFY(qw::sameStoredValue(edit.columns[0].read, stored));
        // changes() must be false whenever the settled value equals the stored one, as in every
        // row whose writes is false.
        QCOMPARE(edit.changes(), writes);
    }

    // A value the record holds as it was read goes back in its stored form: a NULL held as 0
    // or as an empty text stays NULL, so that the procedure sees the column unchanged.
    void storedForm_data()
    {
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<QVariant>("passed");
        QTest::addColumn<bool>("changed");
        // A 0 or 0.0 held over a NULL read goes back as NULL; a 0 that was read as 0 stays 0, so
        // only a NULL read is restored.
        QTest::newRow("NULL held as 0") << QVariant() << QVariant(0) << QVariant() << false;
        QTest::newRow("NULL held as 0.0") << QVariant() << QVariant(0.0) << QVariant() << false;
        QTest::newRow("NULL held as ''") << QVariant() << QVariant(QString("")) << QVariant() << false;
        QTest::newRow("0 held as 0") << QVariant(0) << QVariant(0) << QVariant(0) << false;
        QTest::newRow("'' held as ''") << QVariant(QString("")) << QVariant(QString("")) << QVariant(QString("")) << false;
        // Any real value typed over a NULL is passed as it is and counts as a change.
        QTest::newRow("NULL, a number typed") << QVariant() << QVariant(5) << QVariant(5) << true;
        QTest::newRow("NULL, a text typed") << QVariant() << QVariant(QStringLiteral("Звуки"))
                                            << QVariant(QStringLiteral("Звуки")) << true;
        QTest::newRow("0, a number typed") << QVariant(0) << QVariant(3) << QVariant(3) << true;
    }

    void storedForm()
    {
        QFETCH(QVariant, read);
        QFETCH(QVariant, held);
        QFETCH(QVariant, passed);
        QFETCH(bool, changed);
        const qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("тема «Звуки»"), {{QStringLiteral("v"), QStringLiteral("значение")}},
                                                       {{QStringLiteral("v"), read}}, {{QStringLiteral("v"), held}});
        // value is what the next write passes. Its null flag and string type are checked apart
        // from sameStoredValue, because that function treats NULL and empty text as one.
        const QVariant v = edit.columns[0].value;
        QCOMPARE(v.isNull(), passed.isNull());
        QVERIFY2(qw::sameStoredValue(v, passed), qPrintable(v.toString()));
        // Without this check, an empty text passed for a NULL read would still satisfy
        // sameStoredValue but differ in type.
        QCOMPARE(v.typeId() == QMetaType::QString, passed.typeId() == QMetaType::QString);
        QCOMPARE(edit.changes(), changed);
    }

    // The question names the item, the field and both values.
    void question()
    {
        // The hours are read as float 72.5 and typed as double 80.25; replaceQuestion is then
        // given 70.5 as the stored value.
        qw::RowEdit edit = qw::RowEdit::make(QStringLiteral("тема «Звуки»"), {{QStringLiteral("hours"), QStringLiteral("часы")}},
                                                 {{QStringLiteral("hours"), 72.5f}}, {{QStringLiteral("hours"), 80.25}});
        // Under the Russian default locale, numbers print with a decimal comma, so 70.5 must
        // appear as 70,5. The default is reset to C before the check, so a failing QVERIFY cannot
        // leave it changed.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const QString q = qw::replaceQuestion(edit, edit.columns[0], 70.5);
        QLocale::setDefault(QLocale::c());
        QVERIFY2(q.contains(QStringLiteral("тема «Звуки»")) && q.contains(QStringLiteral("часы")) &&
                     q.contains(QStringLiteral("Сохранено: 70,5")) && q.contains(QStringLiteral("Ваше значение: 80,25")),
                 qPrintable(q));
        // An id is shown by the name the column gives it.
        qw::RowEdit level = qw::RowEdit::make(QStringLiteral("раздел «Числа»"), {{QStringLiteral("edulevelid"), QStringLiteral("уровень")}},
                                                  {{QStringLiteral("edulevelid"), 1}}, {{QStringLiteral("edulevelid"), 2}});
        // showAs replaces the printed value for this column: 2 maps to one name and every other
        // value to the other, so the stored 3 appears by name rather than as a number.
        level.showAs(QStringLiteral("edulevelid"), [](const QVariant& v) {
            return v.toInt() == 2 ? QStringLiteral("«Повышенный»") : QStringLiteral("«Базовый»");
        });
        const QString named = qw::replaceQuestion(level, level.columns[0], 3);
        QVERIFY2(named.contains(QStringLiteral("Сохранено: «Базовый»")) &&
                     named.contains(QStringLiteral("Ваше значение: «Повышенный»")),
                 qPrintable(named));
    }
};

QTEST_MAIN(TestRowEdit)
#include "tst_rowedit.moc"
