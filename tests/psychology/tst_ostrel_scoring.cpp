// Scoring of results into category codes, the saving rules, and the small text helpers.
#include "platform/ui/Application.h"
#include "psychology/PasswordHash.h"
#include "psychology/ResultScoring.h"
#include "psychology/SavingRules.h"

#include <QtTest>

using namespace ResultScoring;

Q_DECLARE_METATYPE(QVariantMap)

class TestOstrelScoring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Numbers as the program reads and shows them.
        qw::Application::setUpLocale();
    }

    // Each row scores one typed field. column and text are the edit and its contents, and others
    // supplies the page's other edits for sums and pairs. The outcome must match the message, a
    // subset of the values, and the date and flag columns of the field's block. Refused rows
    // expect empty date and flag columns.
    void scoreField_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("others");  // texts of the page's other edits
        QTest::addColumn<QString>("message");     // empty when accepted
        QTest::addColumn<QVariantMap>("values");  // expected subset of the outcome
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("flag");

        // Serves both for rows with no other edits and for refused rows, which expect no values.
        const QVariantMap none;
        const QString k0to9 = QStringLiteral("Показатель должен быть от 0 до 9");
        const QString kAnx = QStringLiteral("Показатель по общей тревожности должен быть от 0 до 14");
        // Builds a QVariantMap from key/value pairs so that each row's expectations fit on one
        // line.
        auto vm = [](std::initializer_list<std::pair<const char*, QVariant>> l) {
            QVariantMap m;
            for (const auto& [k, v] : l)
                m.insert(QString::fromLatin1(k), v);
            return m;
        };

        // Motivation: the other count is 9 minus the value, one code for both.
        QTest::newRow("A=3") << "BA1" << "3" << none << "" << vm({{"BA1", 3}, {"BB1", 6}, {"BA1C", -2}, {"BB1C", -2}})
                             << "D3" << "BN1";
        // Typing the second count fills the first: 9 - 8 = 1, and both codes stay -2. Stage-1
        // fields record to D3 and BN1, stage-2 fields to D4 and BN2.
        QTest::newRow("B=8") << "BB1" << "8" << none << "" << vm({{"BB1", 8}, {"BA1", 1}, {"BA1C", -2}, {"BB1C", -2}})
                             << "D3" << "BN1";
        // B=1 means A=8, and both codes are 2, the same as for A=9. With A=4 at -2 and A=5 and A=7
        // at 0, these rows put the code edges between 4 and 5 and between 7 and 8.
        QTest::newRow("B=1") << "BB2" << "1" << none << "" << vm({{"BA2", 8}, {"BA2C", 2}, {"BB2C", 2}}) << "D4" << "BN2";
        QTest::newRow("A=4") << "BA2" << "4" << none << "" << vm({{"BA2C", -2}}) << "D4" << "BN2";
        QTest::newRow("A=5") << "BA2" << "5" << none << "" << vm({{"BA2C", 0}, {"BB2C", 0}}) << "D4" << "BN2";
        // Blanks around the number are trimmed before it is parsed.
        QTest::newRow("A=7") << "BA2" << " 7 " << none << "" << vm({{"BA2C", 0}}) << "D4" << "BN2";
        QTest::newRow("A=9") << "BA1" << "9" << none << "" << vm({{"BB1", 0}, {"BA1C", 2}}) << "D3" << "BN1";
        QTest::newRow("A=0 scores lowest") << "BA1" << "0" << none << "" << vm({{"BB1", 9}, {"BA1C", -2}, {"BB1C", -2}})
                                           << "D3" << "BN1";
        // Out-of-range, empty, non-digit and fractional input all get the same range message and
        // no values, since motivation takes whole numbers only.
        QTest::newRow("A=10") << "BA1" << "10" << none << k0to9 << none << "" << "";
        QTest::newRow("A=-1") << "BA1" << "-1" << none << k0to9 << none << "" << "";
        QTest::newRow("A empty") << "BA1" << "" << none << k0to9 << none << "" << "";
        QTest::newRow("A not a number") << "BB2" << "3а" << none << k0to9 << none << "" << "";
        QTest::newRow("A fractional") << "BA2" << "3,5" << none << k0to9 << none << "" << "";

        // Anxiety index = score * 100 / 14, rounded.
        QTest::newRow("TE=0") << "TE1" << "0" << none << "" << vm({{"TIT1", 0}, {"TIT1C", 2}}) << "D3" << "TN1";
        // Worked numbers: 2 * 100 / 14 = 14.29, stored as 14, and 3 gives 21.43, stored as 21.
        // Scores 0 and 2 give code 2, 3 to 7 give 0, and 8 and 14 give -2.
        QTest::newRow("TE=2") << "TE1" << "2" << none << "" << vm({{"TIT1", 14}, {"TIT1C", 2}}) << "D3" << "TN1";
        QTest::newRow("TE=3") << "TE2" << "3" << none << "" << vm({{"TIT2", 21}, {"TIT2C", 0}}) << "D4" << "TN2";
        QTest::newRow("TE=7") << "TE2" << "7" << none << "" << vm({{"TIT2", 50}, {"TIT2C", 0}}) << "D4" << "TN2";
        QTest::newRow("TE=8") << "TE2" << "8" << none << "" << vm({{"TIT2", 57}, {"TIT2C", -2}}) << "D4" << "TN2";
        // 11 * 100 / 14 = 78.57, which rounds up to 79; only the index is checked here.
        QTest::newRow("TE=11") << "TE1" << "11" << none << "" << vm({{"TIT1", 79}}) << "D3" << "TN1";
        QTest::newRow("TE=14") << "TE1" << "14" << none << "" << vm({{"TIT1", 100}, {"TIT1C", -2}}) << "D3" << "TN1";
        // 14 is the highest score, so 15 gets the anxiety range message.
        QTest::newRow("TE=15") << "TE1" << "15" << none << kAnx << none << "" << "";

        // Attention.
        QTest::newRow("VO=399") << "VO2" << "399" << none << "" << vm({{"VO2C", -2}}) << "D4" << "VN2";
        // The VO code changes at 400 (from -2 to 0) and at 510 (to 2); 399, 400, 509 and 510 pin
        // both edges.
        QTest::newRow("VO=400") << "VO2" << "400" << none << "" << vm({{"VO2C", 0}}) << "D4" << "VN2";
        QTest::newRow("VO=509") << "VO2" << "509" << none << "" << vm({{"VO2C", 0}}) << "D4" << "VN2";
        QTest::newRow("VO=510") << "VO2" << "510" << none << "" << vm({{"VO2C", 2}}) << "D4" << "VN2";
        // A negative value and 32001 get the same message, and that message names no upper bound.
        QTest::newRow("VO=-1") << "VO2" << "-1" << none << "Показатель должен быть от 0" << none << "" << "";
        QTest::newRow("VO=32001") << "VO2" << "32001" << none << "Показатель должен быть от 0" << none << "" << "";
        // VK runs the other way: 10 still scores 0 and 11 drops to -2.
        QTest::newRow("VK=10") << "VK2" << "10" << none << "" << vm({{"VK2C", 0}}) << "D4" << "VN2";
        QTest::newRow("VK=11") << "VK2" << "11" << none << "" << vm({{"VK2C", -2}}) << "D4" << "VN2";

        // Memory.
        const QString k0to10 = QStringLiteral("Показатель должен быть от 0 до 10");
        // Each pair is a PZ score and its expected code: 0 and 1 give -2, 2 and 3 give -1, 4 to 7
        // give 0, 8 and 9 give 1, and 10 gives 2.
        const std::pair<int, int> memory[] = {{0, -2}, {1, -2}, {2, -1}, {3, -1}, {4, 0}, {7, 0}, {8, 1}, {9, 1}, {10, 2}};
        // addRow formats the tag, so each score gets its own row: PZ=0, PZ=1 and so on.
        for (const auto& [v, code] : memory) {
            QTest::addRow("PZ=%d", v) << "PZ2" << QString::number(v) << none << "" << vm({{"PZ2C", code}}) << "D4"
                                      << "PN2";
        }
        // PS shares the 0 to 10 range, so 11 is refused.
        QTest::newRow("PS=11") << "PS2" << "11" << none << k0to10 << none << "" << "";
        QTest::newRow("PS=5") << "PS2" << "5" << none << "" << vm({{"PS2C", 0}}) << "D4" << "PN2";

        // Thinking: the sum of the four subtests, rounded half to even.
        QTest::newRow("sum 59.5 -> 60")
            << "MS23" << "19,5" << vm({{"MS21", "20"}, {"MS22", "20"}, {"MS24", "0"}}) << ""
            << vm({{"MS23", 19.5}, {"MS2", 59.5}, {"MS2C", 1}}) << "D4" << "MSN2";
        // The row above sums 20 + 20 + 19.5 + 0 = 59.5, which rounds to 60 and gives code 1. Here
        // 19.7 + 19.9 + 19.9 + 0 must also reach exactly 59.5. Summing the raw doubles may land a
        // hair off, and the exact comparison in scoreField would catch that.
        QTest::newRow("sum of tenths 59,5 -> 60")
            << "MS24" << "0" << vm({{"MS21", "19,7"}, {"MS22", "19.9"}, {"MS23", "19,9"}}) << ""
            << vm({{"MS2", 59.5}, {"MS2C", 1}}) << "D4" << "MSN2";
        // 8.64 + 10.39 + 16.99 + 3.48 = 39.50, which rounds half to even to 40 and scores 0.
        QTest::newRow("sum of hundredths 39,5 -> 40")
            << "MS21" << "8,64" << vm({{"MS22", "10,39"}, {"MS23", "16,99"}, {"MS24", "3,48"}}) << ""
            << vm({{"MS2", 39.5}, {"MS2C", 0}}) << "D4" << "MSN2";
        // Absent others count as zero, so 20.5 stands alone and rounds to 20, code -1. Further
        // rows show 80 scoring 2, 19 scoring -2 and 40 scoring 0.
        QTest::newRow("sum 20.5 -> 20") << "MS21" << "20,5" << none << "" << vm({{"MS2", 20.5}, {"MS2C", -1}}) << "D4"
                                        << "MSN2";
        QTest::newRow("sum 80") << "MS24" << "25" << vm({{"MS21", "26"}, {"MS22", "26"}, {"MS23", "3"}}) << ""
                                << vm({{"MS2", 80.0}, {"MS2C", 2}}) << "D4" << "MSN2";
        // Empty and non-numeric others add nothing: 19 + 0 + 0 = 19.
        QTest::newRow("sum 19") << "MS22" << "19" << vm({{"MS21", ""}, {"MS23", "x"}}) << ""
                                << vm({{"MS2", 19.0}, {"MS2C", -2}}) << "D4" << "MSN2";
        QTest::newRow("sum 40") << "MS22" << "20" << vm({{"MS21", "20"}}) << "" << vm({{"MS2C", 0}}) << "D4" << "MSN2";
        // 26 is accepted for MS22 and kept as a double.
        QTest::newRow("MS22=26") << "MS22" << "26" << none << "" << vm({{"MS22", 26.0}}) << "D4" << "MSN2";
        // Upper bounds differ per subtest: 26 for MS21, 23 for MS23 and 25 for MS24. Half a point
        // above each is refused with that bound named.
        QTest::newRow("MS21=26,5") << "MS21" << "26,5" << none << "Показатель должен быть от 0 до 26" << none << ""
                                   << "";
        QTest::newRow("MS23=23,5") << "MS23" << "23,5" << none << "Показатель должен быть от 0 до 23" << none << ""
                                   << "";
        QTest::newRow("MS24=25,5") << "MS24" << "25,5" << none << "Показатель должен быть от 0 до 25" << none << ""
                                   << "";
        // A point is a decimal separator as well as the comma, in the value and in the
        // other subtests summed; a number that is still malformed gets the range message.
        QTest::newRow("MS21 with a point") << "MS21" << "19.5" << none << "" << vm({{"MS21", 19.5}, {"MS2", 19.5}})
                                           << "D4" << "MSN2";
        // 19.999 + 0.001 must come to exactly 20.0, keeping all three decimals.
        QTest::newRow("MS22 three decimals, a point")
            << "MS22" << "19.999" << vm({{"MS21", "0.001"}}) << "" << vm({{"MS22", 19.999}, {"MS2", 20.0}})
            << "D4" << "MSN2";
        // Others may mix separators: 20.5 + 20,5 + 3,5 = 44.5, which scores 0.
        QTest::newRow("MS23 others mixed") << "MS23" << "3,5" << vm({{"MS21", "20.5"}, {"MS22", "20,5"}}) << ""
                                           << vm({{"MS2", 44.5}, {"MS2C", 0}}) << "D4" << "MSN2";
        // A value written with a point is range-checked the same way as one with a comma.
        QTest::newRow("MS21 point out of range") << "MS21" << "26.5" << none << "Показатель должен быть от 0 до 26"
                                                 << none << "" << "";
        // A number with two separators is malformed and gets the range message, not a message of
        // its own.
        QTest::newRow("MS21 two separators") << "MS21" << "1.2,5" << none << "Показатель должен быть от 0 до 26"
                                             << none << "" << "";

        // Self-esteem: 2 only for a whole 4, 5 or 6.
        const QString k1to9 = QStringLiteral("Показатель должен быть от 1 до 9");
        // 3 and 7 fall outside 4 to 6, so both score -2, while the accepted range is 1 to 9.
        QTest::newRow("S21=3") << "S21" << "3" << none << "" << vm({{"S21C", -2}}) << "D4" << "SN2";
        QTest::newRow("S22=4") << "S22" << "4" << none << "" << vm({{"S22C", 2}}) << "D4" << "SN2";
        QTest::newRow("S23=6") << "S23" << "6" << none << "" << vm({{"S23C", 2}}) << "D4" << "SN2";
        QTest::newRow("S24=7") << "S24" << "7" << none << "" << vm({{"S24C", -2}}) << "D4" << "SN2";
        // 4,5 is accepted and stored, but because it is not whole it scores -2.
        QTest::newRow("S24=4,5") << "S24" << "4,5" << none << "" << vm({{"S24", 4.5}, {"S24C", -2}}) << "D4" << "SN2";
        QTest::newRow("S21=9") << "S21" << "9" << none << "" << vm({{"S21C", -2}}) << "D4" << "SN2";
        // 0 and 9,5 fall outside 1 to 9.
        QTest::newRow("S21=0") << "S21" << "0" << none << k1to9 << none << "" << "";
        QTest::newRow("S21=9,5") << "S21" << "9,5" << none << k1to9 << none << "" << "";

        // Readiness: pair codes follow the pair left, the sum follows every subtest.
        const QVariantMap ready = vm({{"S1", "5"}, {"S2", "9"}, {"S3", "5"}, {"S4", "5"}, {"S5", "5"}, {"S6", "-1"}});
        // Worked sum: 5 + 9 + 5 + 5 + 5 - 1 = 28, code 2. S6 = -1 itself scores 2.
        QTest::newRow("sum 28") << "S6" << "-1" << ready << ""
                                << vm({{"S6", -1}, {"S6C", 2}, {"S", 28.0}, {"SC", 2}}) << "D1" << "SN";
        // Lowering S4 to 0 and S5 to 4 gives 5 + 9 + 5 + 0 + 4 - 1 = 22, code 0.
        QVariantMap s22 = ready;
        s22.insert(QStringLiteral("S4"), QStringLiteral("0"));
        s22.insert(QStringLiteral("S5"), QStringLiteral("4"));
        QTest::newRow("sum 22") << "S6" << "-1" << s22 << "" << vm({{"S", 22.0}, {"SC", 0}}) << "D1" << "SN";
        // With S5 = 2,5 the sum is 20.5, still code 0, though S5 alone scores -2. With S5 = 2 the
        // sum is 20 and the code falls to -2.
        QTest::newRow("sum 20.5") << "S5" << "2,5" << s22 << "" << vm({{"S5", 2.5}, {"S5C", -2}, {"S", 20.5}, {"SC", 0}})
                                  << "D1" << "SN";
        QTest::newRow("sum 20") << "S5" << "2" << s22 << "" << vm({{"S", 20.0}, {"SC", -2}}) << "D1" << "SN";
        // A pair's two codes move together: 4 + 5 = 9 gives -2 to both, and 4 + 6 = 10 gives 2 to
        // both. For S3 and S4 the edge lies between 7 and 8.
        QTest::newRow("S1+S2=9") << "S1" << "4" << vm({{"S2", "5"}}) << ""
                                 << vm({{"S1C", -2}, {"S2C", -2}, {"S", 9.0}}) << "D1" << "SN";
        QTest::newRow("S1+S2=10") << "S2" << "6" << vm({{"S1", "4"}}) << "" << vm({{"S1C", 2}, {"S2C", 2}}) << "D1"
                                  << "SN";
        QTest::newRow("S3+S4=8") << "S3" << "3" << vm({{"S4", "5"}}) << "" << vm({{"S3C", 2}, {"S4C", 2}}) << "D1"
                                 << "SN";
        QTest::newRow("S3+S4=7") << "S4" << "4" << vm({{"S3", "3"}}) << "" << vm({{"S3C", -2}, {"S4C", -2}}) << "D1"
                                 << "SN";
        // S5 alone scores 2 at 3,5 and -2 at 3,4.
        QTest::newRow("S5=3,5") << "S5" << "3,5" << none << "" << vm({{"S5C", 2}}) << "D1" << "SN";
        QTest::newRow("S5=3,4") << "S5" << "3,4" << none << "" << vm({{"S5C", -2}}) << "D1" << "SN";
        // S6 scores 2 only at -1; -2 and -4 give -2. With no others, the sum is just S6, here -4.
        QTest::newRow("S6=-2") << "S6" << "-2" << none << "" << vm({{"S6C", -2}}) << "D1" << "SN";
        QTest::newRow("S6=-4") << "S6" << "-4" << none << "" << vm({{"S6C", -2}, {"S", -4.0}}) << "D1" << "SN";
        // S6 is accepted only from -4 to -1, so -5 and 0 are both refused.
        QTest::newRow("S6=-5") << "S6" << "-5" << none << "Показатель должен быть от -4 до -1" << none << "" << "";
        QTest::newRow("S6=0") << "S6" << "0" << none << "Показатель должен быть от -4 до -1" << none << "" << "";
        // S1 and S5 accept 0 to 5 and S2 accepts 0 to 9, each with its own range message.
        QTest::newRow("S1=6") << "S1" << "6" << none << "Показатель должен быть от 0 до 5" << none << "" << "";
        QTest::newRow("S2=10") << "S2" << "10" << none << k0to9 << none << "" << "";
        QTest::newRow("S5=5,5") << "S5" << "5,5" << none << "Показатель должен быть от 0 до 5" << none << "" << "";
        // The point works as a separator in readiness and self-esteem fields too.
        QTest::newRow("S5=3.5") << "S5" << "3.5" << none << "" << vm({{"S5", 3.5}, {"S5C", 2}}) << "D1" << "SN";
        QTest::newRow("S24=4.5") << "S24" << "4.5" << none << "" << vm({{"S24", 4.5}, {"S24C", -2}}) << "D4" << "SN2";
        // Motivation refuses 3.5 written with a point just as it refuses 3,5, because it needs a
        // whole number.
        QTest::newRow("A with a point") << "BA1" << "3.5" << none << "Показатель должен быть от 0 до 9" << none << ""
                                        << "";
    }

    void scoreField()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QVariantMap, others);
        QFETCH(QString, message);
        QFETCH(QVariantMap, values);
        QFETCH(QString, date);
        QFETCH(QString, flag);

        // A column missing from others reads as an empty string, the same as an empty edit.
        const Outcome o = ResultScoring::scoreField(column, text, [&](const QString& c) {
            return others.value(c).toString();
        });
        QCOMPARE(o.message, message);
        // A field is accepted exactly when there is no message, and a refused outcome must carry
        // no values.
        QCOMPARE(o.accepted, message.isEmpty());
        QCOMPARE(o.dateColumn, date);
        QCOMPARE(o.flagColumn, flag);
        if (!o.accepted)
            QVERIFY(o.values.isEmpty());
        // Only the expected keys are checked; extra values in the outcome pass.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            QVERIFY2(o.values.contains(it.key()), qPrintable(it.key()));
            // Integer expectations compare through toInt, so their variant type is not checked.
            const QVariant got = o.values.value(it.key());
            // Sums exactly: a hair off the typed decimals is what sends a code the wrong way.
            if (it.value().typeId() == QMetaType::Double)
                QVERIFY2(got.toDouble() == it.value().toDouble(),
                         qPrintable(it.key() + QLatin1Char(' ') + QString::number(got.toDouble(), 'g', 17)));
            else
                QCOMPARE(got.toInt(), it.value().toInt());
        }
    }

    // Every score from 0 to 14 is checked. For example, 4 * 100 / 14 = 28.57 gives 29, and 13
    // gives 92.86, which becomes 93.
    void anxietyIndexTable()
    {
        const int expected[] = {0, 7, 14, 21, 29, 36, 43, 50, 57, 64, 71, 79, 86, 93, 100};
        for (int te = 0; te <= 14; ++te)
            QCOMPARE(anxietyIndex(te), expected[te]);
    }

    // The second argument of categoryColor is passed as white. Code 0, a null code and the
    // unlisted 3 all expect that colour. A text code is read as its number.
    void categoryColor_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QColor>("colour");
        const QColor neutral(Qt::white);
        QTest::newRow("-2") << QVariant(-2) << QColor(255, 0, 0);
        QTest::newRow("-1") << QVariant(-1) << QColor(255, 0, 255);
        QTest::newRow("0") << QVariant(0) << neutral;
        QTest::newRow("1") << QVariant(1) << QColor(0, 255, 128);
        QTest::newRow("2") << QVariant(2) << QColor(0, 255, 0);
        QTest::newRow("null") << QVariant() << neutral;
        QTest::newRow("3") << QVariant(3) << neutral;
        QTest::newRow("text code") << QVariant(QStringLiteral("-2")) << QColor(255, 0, 0);
    }

    void categoryColor()
    {
        QFETCH(QVariant, code);
        QFETCH(QColor, colour);
        QCOMPARE(ResultScoring::categoryColor(code, Qt::white), colour);
    }

    // Whole numbers, bare or followed by " %", are read. Empty text, letters and a decimal
    // fraction all give 0.
    void percentToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("100 %") << "100 %" << 100;
        QTest::newRow("7 %") << "7 %" << 7;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one digit") << "5" << 5;
        QTest::newRow("not a number") << "ab %" << 0;
        QTest::newRow("fraction") << "7,5 %" << 0;
    }

    void percentToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(PercentToInt(text), value);
    }

    // Names are trimmed of blanks and control characters. The first letter goes to upper case, and
    // every later letter, even after a hyphen or apostrophe, goes to lower case. Blanks only give
    // an empty name.
    void normalizeName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("mixed case and blanks") << "  иВАНОВА " << "Иванова";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("control characters") << "\tо'коннор\n" << "О'коннор";
        QTest::newRow("double-barrelled") << "римский-Корсаков" << "Римский-корсаков";
        // Ё is handled like any other letter.
        QTest::newRow("ё") << "ЁЛКИНА" << "Ёлкина";
    }

    void normalizeName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(NormalizeName(typed), sent);
    }

    // check reads columns through the first lambda and writes through the second. It returns the
    // message for the first unfilled block, or an empty string, and may null the columns of blocks
    // flagged as having no data.
    void savingRules_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("emptied");  // columns that must be null afterwards
        QTest::addColumn<QStringList>("kept");     // columns that must keep their value

        // A flag of exactly "1" marks a block as having no data, so it is not required. "0" marks
        // the block as in use, which makes its fields required.
        const QStringList flags{"BN1", "BN2", "TN1", "TN2", "VN1", "VN2", "MSN1", "MSN2", "PN1", "PN2", "SN1", "SN2", "SN"};
        QVariantMap fresh;
        for (const QString& f : flags)
            fresh.insert(f, QStringLiteral("1"));
        // With every block flagged as having no data, nothing is required and nothing is refused.
        QTest::newRow("new row") << fresh << "" << QStringList() << QStringList();

        // A stage-2 block filled only where the page lets the user type.
        QVariantMap filled = fresh;
        // SN1, VN1, PN1 and MSN1 stay at 1. Every other block is in use, and each of its required
        // fields holds 1.
        for (const char* f : {"BN1", "TN1", "BN2", "TN2", "VN2", "PN2", "MSN2", "SN2", "SN"})
            filled.insert(QString::fromLatin1(f), QStringLiteral("0"));
        for (const char* c : {"BA1", "BB1", "TE1", "BA2", "BB2", "TE2", "VO2", "VK2", "PZ2", "PS2", "MS21", "MS22",
                              "MS23", "MS24", "S21", "S22", "S23", "S24", "S1", "S2", "S3", "S4", "S5", "S6"})
            filled.insert(QString::fromLatin1(c), 1);
        // Columns outside any block, such as the date and the note, must keep their values.
        filled.insert(QStringLiteral("D1"), QDateTime(QDate(2025, 9, 10), QTime(10, 0)));
        filled.insert(QStringLiteral("INFO"), QStringLiteral("заметка"));
        QTest::newRow("complete") << filled << "" << QStringList() << QStringList{"BA1", "S6", "MS24", "D1", "INFO"};

        // Memory is in use with PZ2 filled but PS2 missing, so it is refused. The refusal leaves
        // PZ2 as typed.
        QVariantMap memory = fresh;
        memory.insert(QStringLiteral("PN2"), QStringLiteral("0"));
        memory.insert(QStringLiteral("PZ2"), 5);
        QTest::newRow("memory half filled") << memory << "Не заполнен блок \"Память\"" << QStringList()
                                            << QStringList{"PZ2"};

        // Every block is flagged as having no data, so the listed value and code columns, from
        // both stages and readiness, are nulled through the setter. D4 and INFO keep their values.
        QVariantMap noData = fresh;
        for (const char* c : {"BA2", "BB2", "BA2C", "BB2C", "S", "SC", "S1", "S1C", "S5", "MS2", "MS2C", "TIT2", "IST2",
                              "ILT1C", "S21", "S24C"})
            noData.insert(QString::fromLatin1(c), 3);
        noData.insert(QStringLiteral("D4"), QDateTime(QDate(2026, 5, 12), QTime(9, 0)));
        noData.insert(QStringLiteral("INFO"), QStringLiteral("x"));
        QTest::newRow("no-data blocks emptied")
            << noData << ""
            << QStringList{"BA2", "BB2", "BA2C", "BB2C", "S", "SC", "S1", "S1C", "S5", "MS2", "MS2C", "TIT2", "IST2",
                           "ILT1C", "S21", "S24C"}
            << QStringList{"D4", "INFO"};

        // Three in-use blocks are unfilled at once, so the report shows the order: stage-1
        // motivation, then stage-2 thinking, then readiness. Each step below flags the reported
        // block as having no data and expects the next one.
        QVariantMap order = fresh;
        order.insert(QStringLiteral("BN1"), QStringLiteral("0"));
        order.insert(QStringLiteral("MSN2"), QStringLiteral("0"));
        order.insert(QStringLiteral("SN"), QStringLiteral("0"));
        QTest::newRow("stage-1 motivation first") << order << "Не заполнен блок \"Мотивация\"" << QStringList()
                                                  << QStringList();
        order.insert(QStringLiteral("BN1"), QStringLiteral("1"));
        QTest::newRow("thinking before readiness") << order << "Не заполнен блок \"Мышление\"" << QStringList()
                                                   << QStringList();
        order.insert(QStringLiteral("MSN2"), QStringLiteral("1"));
        order.insert(QStringLiteral("S1"), 5);
        // S1 alone does not fill readiness, and the refusal keeps S1.
        QTest::newRow("readiness incomplete") << order << "Не заполнен блок \"Начало года\"" << QStringList()
                                              << QStringList{"S1"};

        // A stage-1 block marked in use is checked even though the page offers it no edits.
        QVariantMap attention = fresh;
        attention.insert(QStringLiteral("VN1"), QStringLiteral("0"));
        QTest::newRow("stage-1 attention from elsewhere") << attention << "Не заполнен блок \"Внимание\""
                                                          << QStringList() << QStringList();

        // A null flag counts as in use, and so does "1 " with a trailing blank. Either way the
        // empty anxiety block is refused.
        QVariantMap odd = fresh;
        odd.insert(QStringLiteral("TN2"), QVariant());
        QTest::newRow("null flag is not set") << odd << "Не заполнен блок \"Тревожность\"" << QStringList()
                                              << QStringList();
        odd.insert(QStringLiteral("TN2"), QStringLiteral("1 "));
        QTest::newRow("flag must be exactly 1") << odd << "Не заполнен блок \"Тревожность\"" << QStringList()
                                                << QStringList();

        // Three self-esteem subtests are filled and S24 holds an empty string, which counts as
        // unfilled.
        QVariantMap selfEsteem = fresh;
        selfEsteem.insert(QStringLiteral("SN2"), QStringLiteral("0"));
        for (const char* c : {"S21", "S22", "S23"})
            selfEsteem.insert(QString::fromLatin1(c), 5);
        selfEsteem.insert(QStringLiteral("S24"), QString());
        QTest::newRow("empty text is not filled") << selfEsteem << "Не заполнен блок \"Самооценка\"" << QStringList()
                                                  << QStringList();
    }

    void savingRules()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, message);
        QFETCH(QStringList, emptied);
        QFETCH(QStringList, kept);

        // This copy lets the kept columns be compared with their old values after the setter has
        // run.
        const QVariantMap before = row;
        const QString got = SavingRules::check([&](const QString& c) { return row.value(c); },
                                               [&](const QString& c, const QVariant& v) { row.insert(c, v); });
        QCOMPARE(got, message);
        // Columns named in neither list are not checked.
        for (const QString& c : emptied)
            QVERIFY2(row.value(c).isNull(), qPrintable(c));
        for (const QString& c : kept)
            QCOMPARE(row.value(c), before.value(c));
    }

    // A row where every block has data and every required field is filled but one: that
    // field's block is refused, whichever block and stage it is.
    void savingRulesEachRequiredField_data()
    {
        // Each required field gets one row, tagged with its column, that expects its block's
        // message. The final row removes nothing and expects no message.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");

        struct Block {
            const char* flag;
            QStringList required;
            const char* name;
        };
        // Each block's flag and required fields, with the name its message uses. Stage-1 and
        // stage-2 blocks share names, so the message does not tell the stage.
        const QList<Block> blocks = {
            {"BN1", {"BA1", "BB1"}, "Мотивация"},
            {"TN1", {"TE1"}, "Тревожность"},
            {"SN1", {"S11", "S12", "S13", "S14"}, "Самооценка"},
            {"VN1", {"VO1", "VK1"}, "Внимание"},
            {"PN1", {"PZ1", "PS1"}, "Память"},
            {"MSN1", {"MS11", "MS12", "MS13", "MS14"}, "Мышление"},
            {"BN2", {"BA2", "BB2"}, "Мотивация"},
            {"TN2", {"TE2"}, "Тревожность"},
            {"SN2", {"S21", "S22", "S23", "S24"}, "Самооценка"},
            {"VN2", {"VO2", "VK2"}, "Внимание"},
            {"PN2", {"PZ2", "PS2"}, "Память"},
            {"MSN2", {"MS21", "MS22", "MS23", "MS24"}, "Мышление"},
            {"SN", {"S1", "S2", "S3", "S4", "S5", "S6"}, "Начало года"},
        };
        for (const Block& b : blocks) {
            for (const QString& c : b.required)
                QTest::newRow(qPrintable(c)) << c << QStringLiteral("Не заполнен блок \"%1\"").arg(QString::fromUtf8(b.name));
        }
        QTest::newRow("nothing empty") << QString() << QString();
    }

    void savingRulesEachRequiredField()
    {
        QFETCH(QString, column);
        QFETCH(QString, message);
        QVariantMap row;
        // All flags are 0, so all thirteen blocks are in use.
        for (const char* flag : {"BN1", "BN2", "TN1", "TN2", "VN1", "VN2", "MSN1", "MSN2", "PN1", "PN2", "SN1", "SN2", "SN"})
            row.insert(QString::fromLatin1(flag), QStringLiteral("0"));
        // Every required field holds 1, so the only gap is the column removed below, which then
        // reads back as a null variant.
        for (const char* c : {"BA1", "BB1", "TE1", "S11", "S12", "S13", "S14", "VO1", "VK1", "PZ1", "PS1", "MS11", "MS12",
                              "MS13", "MS14", "BA2", "BB2", "TE2", "S21", "S22", "S23", "S24", "VO2", "VK2", "PZ2", "PS2",
                              "MS21", "MS22", "MS23", "MS24", "S1", "S2", "S3", "S4", "S5", "S6"})
            row.insert(QString::fromLatin1(c), 1);
        // The row with an empty column removes nothing.
        if (!column.isEmpty())
            row.remove(column);
        const QVariantMap before = row;
        const QString got = SavingRules::check([&](const QString& c) { return row.value(c); },
                                               [&](const QString& c, const QVariant& v) { row.insert(c, v); });
        QCOMPARE(got, message);
        // Blocks with data are never emptied.
        QCOMPARE(row, before);
    }

    // stored is the saved value, either a hash string or plain text, and typed is checked against
    // it with verify.
    void passwords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // 1000 iterations keeps the test quick. The string has four $-separated fields: scheme,
        // count, salt and digest.
        const QString h = PasswordHash::hash(QStringLiteral("Пароль 1"), 1000);
        QTest::newRow("hash, right") << h << "Пароль 1" << true;
        QTest::newRow("hash, wrong") << h << "Пароль 2" << false;
        // Typing the stored hash itself must not match it.
        QTest::newRow("hash typed as is") << h << h << false;
        // A stored value that is not a hash is compared as plain text, exactly: a blank, an extra
        // character or a missing one fails.
        QTest::newRow("plain, right") << "1234" << "1234" << true;
        QTest::newRow("plain, blanks count") << "1234" << " 1234" << false;
        QTest::newRow("plain, typed longer") << "1234" << "12345" << false;
        QTest::newRow("plain, typed shorter") << "1234" << "123" << false;
        QTest::newRow("plain, typed empty") << "1234" << "" << false;
        // An empty stored value refuses even an empty entry.
        QTest::newRow("empty stored") << "" << "" << false;
        // A value shaped like a hash whose fields don't parse is refused.
        QTest::newRow("malformed hash") << "pbkdf2-sha256$x$y$z" << "x" << false;
        // A well-formed hash with a huge iteration count must be refused as well.
        QTest::newRow("absurd iterations")
            << "pbkdf2-sha256$2000000000$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="
            << "x" << false;
        // Made by the demo data's generator (Python's hashlib), to keep the two in step.
        QTest::newRow("made elsewhere")
            << "pbkdf2-sha256$10000$c2FsdHNhbHRzYWx0c2FsdA==$9p3a+4z+08eqHUCxIcljCtQv/hsrJgbqKl5ZP8iVQII="
            << "1234" << true;
    }

    void passwords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // verify takes the typed text first and the stored value second.
        QCOMPARE(PasswordHash::verify(typed, stored), accepted);
    }

    // New hashes carry today's iteration count, and salts differ between them.
    void newHashesUseCurrentCount()
    {
        // Without a count, hash uses 600000 iterations, which the prefix shows.
        const QString a = PasswordHash::hash(QStringLiteral("Пароль 1"));
        QVERIFY2(a.startsWith(QStringLiteral("pbkdf2-sha256$600000$")), qPrintable(a));
        QVERIFY(PasswordHash::isHashed(a));
        QVERIFY(PasswordHash::verify(QStringLiteral("Пароль 1"), a));
        QVERIFY(PasswordHash::hash(QStringLiteral("Пароль 1"), 1000) != PasswordHash::hash(QStringLiteral("Пароль 1"), 1000));
    }
};

QTEST_GUILESS_MAIN(TestOstrelScoring)
#include "tst_ostrel_scoring.moc"
