// The exchange archive and the three documents without a database: numbers in text, the
// written form of each document, reading back, and what malformed input gives.

#include "model/Krv3Exchange.h"
#include "platform/archive/ZipArchive.h"
#include "platform/text/Cp1251.h"
#include "tests/exchange/ExchangeChecks.h"
#include "tests/support/FileSizeLimit.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace krv3x;

namespace {

// Two fixed locales: the Russian one writes a comma as the decimal separator and the English one a
// dot, so the tests can show that written hours follow the locale given and that reading accepts
// either.
const QLocale Ru(QLocale::Russian, QLocale::Russia);
const QLocale En(QLocale::English, QLocale::UnitedStates);

// Builds a subject document with every optional field set. Its name holds an ampersand and
// guillemets, so writing must escape them. The writing, round-trip, encoding and archive tests
// reuse it as their reference text.
SubjectFile sampleSubject()
{
    SubjectFile s;
    s.HasRow = true;
    s.ID = 7;
    s.Name = QStringLiteral("Физика & «опыты»");
    s.EduStage = 2;
    s.EduLevel = 1;
    s.FullNum = QStringLiteral("Ф");
    s.MPID = 3;
    s.MPName = QStringLiteral("Школа");
    s.MPType = 1;
    s.SbjLinkID = 11;
    s.SbjLinkName = QStringLiteral("Физика (ПП)");
    // One top-level unit; its full number "Ф.1" is what the links below refer to.
    s.DEs = {{21, QStringLiteral("Тело"), QStringLiteral("Ф.1"), 1, 7, 1, 1}};
    // Two sections, the first holding one unit and the second none, so the written form must still
    // show an empty units container for section 33.
    s.Paras = {{31, QStringLiteral("Механика"), 2, 2, 1, QStringLiteral("Ф.2"), QStringLiteral("Ф"),
                {{32, QStringLiteral("Сила"), QStringLiteral("Ф.2.1"), 1, 7, 1, 2}}},
               {33, QStringLiteral("Пусто"), 3, 2, 1, QStringLiteral("Ф.3"), QStringLiteral("Ф"), {}}};
    // The link kinds interleave as VPTG, DE, VPTG, EXDE. The writing test expects one container
    // per kind in the order each kind first appears, so both VPTG links land in one container
    // ahead of DE. Only the EXDE link carries a subject name in its last field.
    s.Links = {{DELinkKind::VPTG, 0, QStringLiteral("Ф.1"), QStringLiteral("1.1"), {}},
               {DELinkKind::DE, 1, QStringLiteral("Ф.1"), QStringLiteral("Ф.2.1"), {}},
               {DELinkKind::VPTG, 0, QStringLiteral("Ф.2.1"), QStringLiteral("1.2"), {}},
               {DELinkKind::EXDE, 0, QStringLiteral("Ф.2.1"), QStringLiteral("М.1"), QStringLiteral("Математика")}};
    return s;
}

// Builds a planned-results set with one result outside any folder, one folder holding a result
// with one skill, and one link of each kind.
VptgSetFile sampleVptgSet()
{
    VptgSetFile v;
    v.HasRow = true;
    v.ID = 5;
    v.Name = QStringLiteral("Набор");
    v.SubjectName = QStringLiteral("Физика");
    v.MPName = QStringLiteral("Школа");
    // The std::nullopt leaves one optional field unset; the writing test expects the element for
    // ID 41 to carry no attribute for it.
    v.VPTGS = {{41, QStringLiteral("Без папки"), QStringLiteral("1"), 1, std::nullopt, 1, 0, {}}};
    // The empty QString() parent number is still written, as ParentFullNum="", unlike the unset
    // optional above.
    v.Folders = {{42, QStringLiteral("Папка"), 2, 1, QString(), QStringLiteral("2"),
                  {{43, QStringLiteral("Умеет"), QStringLiteral("2.1"), 1, 4, 2, 1,
                    {{44, QStringLiteral("навык"), 1}}}}}};
    // The VTG link comes first, so its container must be written before the VPTG one.
    v.Links = {{VptgLinkKind::VTG, QStringLiteral("2.1"), QStringLiteral("Ц.1")},
               {VptgLinkKind::VPTG, QStringLiteral("1"), QStringLiteral("2.1")}};
    return v;
}

// Builds a theme-plan band whose three plans cover three states a plan can be in: filled in,
// present but bare, and without a row.
TPBandFile sampleBand()
{
    TPBandFile b;
    b.HasRow = true;
    b.ID = 9;
    b.Name = QStringLiteral("Физика");
    b.Num = 1;
    b.SubjectName = QStringLiteral("Физика");
    b.EduStageID = 2;
    b.GroupsCount = 1;
    b.SubjectTypeID = 1;
    // The fully filled plan: its hours 1.5 and 1.1 exercise the decimal separator and the hiding
    // of a binary tail on write; its parallels 34 and 36 are whole hours.
    ThemePlanData full;
    full.ID = 1;
    full.HasRow = true;
    full.Name = QStringLiteral("План");
    full.TeacherName = QStringLiteral("Иванов");
    full.ApplyYear = 2026;
    full.Note = QStringLiteral("заметка");
    full.TeacherCategory = QStringLiteral("высшая");
    full.StudyProgram = QStringLiteral("программа");
    full.ProgramEditor = QStringLiteral("утверждена");
    full.SubjectSystem = QStringLiteral("учебник");
    full.Parallels = {{7, 34}, {8, 36}};
    Theme t;
    t.ID = 100;
    t.Name = QStringLiteral("Тема");
    t.Num = 1;
    t.Hours = 1.5;
    t.ParallelNum = 7;
    t.ThemeText = QStringLiteral("текст");
    t.TPDes = {{21, QStringLiteral("Тело"), QStringLiteral("Ф.1"), 1}};
    t.ThemeItems = {{200, QStringLiteral("Лабораторная"), 2, 4, 1.1}};
    full.Themes = {t};
    // Has a row but only a name; the writing test expects ApplyYear="0" and the round-trip test
    // expects the teacher name to stay unset.
    ThemePlanData bare;
    bare.ID = 2;
    bare.HasRow = true;
    bare.Name = QStringLiteral("Пустой");
    // HasRow stays false, so only the ID is written, and reading it back must keep HasRow false.
    ThemePlanData missing;
    missing.ID = 3;
    b.ThemePlans = {full, bare, missing};
    return b;
}

// Wraps a fragment in the UTF-8 declaration and the subject root. rootAttrs is pasted straight
// after the root name, so it must start with a space, e.g. " Name=\"x\"".
QByteArray subjectXml(const QByteArray& inner, const QByteArray& rootAttrs = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KRV3_Subject" + rootAttrs + ">" + inner + "</KRV3_Subject>";
}

// A zip archive of `count` empty stored entries named "x", its directory in the 64-bit form
// that counts beyond 65,535; only the first entry has its local header (a reader scanning
// the directory never reaches the others' data).
QByteArray archiveOfEntries(quint32 count)
{
    // Little-endian fields, each a (value, width in bytes) pair.
    const auto fields = [](std::initializer_list<std::pair<quint64, int>> list) {
        // Each value is emitted low byte first for its given width; {0x0102, 2} gives the byte
        // 0x02, then 0x01.
        QByteArray out;
        for (const auto& [v, bytes] : list)
            for (int i = 0; i < bytes; ++i)
                out += static_cast<char>((v >> (8 * i)) & 0xff);
        return out;
    };
    // local header: signature, version, flags, method, time, date, crc, sizes; name length 1
    QByteArray out = fields({{0x04034b50, 4}, {10, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}, {0, 4}, {0, 4}, {1, 2}, {0, 2}}) + 'x';
    // The directory starts right after the 31 bytes of the single local header and its name, and
    // every directory entry points at offset 0, that same header.
    const quint64 directory = out.size();
    // directory entry: as above with its own versions, then comment, disk, attributes, offset 0
    const QByteArray entry = fields({{0x02014b50, 4}, {20, 2}, {10, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}, {0, 4}, {0, 4},
                                     {1, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}}) + 'x';
    // Each directory entry is 47 bytes, so 600,000 entries make a directory of about 28 MB.
    out += entry.repeated(count);
    // size is the directory's length, and end64 is where the 64-bit end record begins, which the
    // locator must point at.
    const quint64 size = out.size() - directory, end64 = out.size();
    // The 64-bit end record: its size field 44 counts the bytes after its first 12. It holds the
    // true entry counts, directory size and directory offset that the classic record cannot.
    out += fields({{0x06064b50, 4}, {44, 8}, {45, 2}, {45, 2}, {0, 4}, {0, 4}, {count, 8}, {count, 8}, {size, 8},
                   {directory, 8}});
    // The locator: disk 0, the offset of the 64-bit end record, one disk in total.
    out += fields({{0x07064b50, 4}, {0, 4}, {end64, 8}, {1, 4}});
    // The classic end record sets its counts to 0xffff and its size and offset to 0xffffffff, the
    // zip convention telling a reader to take those values from the 64-bit record.
    out += fields({{0x06054b50, 4}, {0, 2}, {0, 2}, {0xffff, 2}, {0xffff, 2}, {0xffffffff, 4}, {0xffffffff, 4}, {0, 2}});
    return out;
}

} // namespace

// Each private slot is a Qt Test case. A slot with a _data twin runs once per row added there, and
// its columns are fetched by name with QFETCH.
class TestExchangeFormat : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a locale, a value and the exact text formatHours must return for them.
    void hoursAreWrittenInTheGeneralFormat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction, Russian") << Ru << 1.5 << "1,5";
        QTest::newRow("fraction, English") << En << 1.5 << "1.5";
        QTest::newRow("whole") << Ru << 2.0 << "2";
        // double(1.1f) is about 1.100000023841858, and the general format must still print it as
        // 1,1, without the float's binary tail.
        QTest::newRow("single tail hidden") << Ru << double(1.1f) << "1,1";
        // No grouping is expected: 12345.25 stays 12345,25 although the Russian locale groups
        // thousands.
        QTest::newRow("no group separator") << Ru << 12345.25 << "12345,25";
        QTest::newRow("negative") << Ru << -0.25 << "-0,25";
    }
    void hoursAreWrittenInTheGeneralFormat()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatHours(value, locale), text);
    }

    void hoursAreReadWithEitherSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "1,5" << true << 1.5;
        QTest::newRow("dot") << "1.5" << true << 1.5;
        QTest::newRow("whole") << "2" << true << 2.0;
        // "1,5.3" mixes both separators and must be refused, not read as 1.5 or 15.3.
        QTest::newRow("two separators") << "1,5.3" << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // "inf" names a double, but an amount of hours must be finite.
        QTest::newRow("not finite") << "inf" << false << 0.0;
    }
    void hoursAreReadWithEitherSeparator()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // Every row runs under both locales, so accepting either separator must not depend on the
        // locale passed in.
        for (const QLocale& locale : {Ru, En}) {
            const std::optional<double> v = parseFloat(text, locale);
            QCOMPARE(v.has_value(), ok);
            if (ok)
                QCOMPARE(*v, value);
        }
    }

    void parallelHoursRoundHalfToEven_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<int>("whole");
        // Halves go to the even neighbour: 34.5 gives 34, 35.5 gives 36 and 0.5 gives 0. Values
        // off the half round normally, so 34.6 gives 35.
        QTest::newRow("34.5") << 34.5 << 34;
        QTest::newRow("35.5") << 35.5 << 36;
        QTest::newRow("34.4") << 34.4 << 34;
        QTest::newRow("34.6") << 34.6 << 35;
        QTest::newRow("0.5") << 0.5 << 0;
    }
    void parallelHoursRoundHalfToEven()
    {
        QFETCH(double, hours);
        QFETCH(int, whole);
        QCOMPARE(roundHalfEven(hours), whole);
    }

    // The written text itself: declaration, no indentation, the optional attributes and
    // containers the formats leave out, containers in their order.
    void documentsHaveTheirWrittenForm()
    {
        // The root's first attribute must follow right after the declaration, with no space or
        // line break between.
        const QByteArray subject = writeSubject(sampleSubject(), Ru);
        QVERIFY(subject.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><KRV3_Subject ID=\"7\""));
        // trimmed() drops a final newline, so any newline left would be indentation or a line
        // break inside the text.
        QVERIFY(!subject.trimmed().contains('\n'));
        // The optional subject link is written when set, its ID before its name.
        QVERIFY(subject.contains("SbjLinkID=\"11\" SbjLinkName=\""));
        // Link containers in the order their first link was met, each kind grouped.
        const qsizetype vptg = subject.indexOf("<Links_DE_VPTG>");
        // A missing container gives -1 and fails the ordering check below.
        const qsizetype de = subject.indexOf("<Links_DE_DE>");
        const qsizetype ex = subject.indexOf("<Links_DE_EXDE>");
        QVERIFY(vptg > 0 && vptg < de && de < ex);
        // Two VPTG links still yield a single container.
        QCOMPARE(subject.count("<Links_DE_VPTG>"), 1);
        // The sample has no CoreDE link, so that container must be left out rather than written
        // empty.
        QVERIFY(!subject.contains("Links_DE_CoreDE"));
        // Section 33 has no units, yet its DEs container is written, self-closed.
        QVERIFY(subject.contains("<KRV3_Para ID=\"33\" Name=\"Пусто\" Num=\"3\" EduStage=\"2\" EduLevel=\"1\" "
                                 "FullNum=\"Ф.3\" ParentFullNum=\"Ф\"><DEs/></KRV3_Para>"));

        // A default subject has no row: no root attributes, only the two required empty
        // containers, and a newline after the root.
        SubjectFile noRow;
        QCOMPARE(writeSubject(noRow, Ru), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                     "<KRV3_Subject><DEs/><KRV3_Paras/></KRV3_Subject>\n"));
        // Resetting only the link ID must drop both link attributes, so the name is not written on
        // its own.
        SubjectFile noLink = sampleSubject();
        noLink.SbjLinkID.reset();
        QVERIFY(!writeSubject(noLink, Ru).contains("SbjLink"));

        const QByteArray vptgs = writeVptgSet(sampleVptgSet(), Ru);
        // The element for ID 41 ends after ReqTag. It has no attribute for the unset optional and
        // no child container, because its skills list is empty.
        QVERIFY(vptgs.contains("<VPTG ID=\"41\" Name=\"Без папки\" FullNum=\"1\" Num=\"1\" EduLevelID=\"1\" "
                               "ReqTag=\"0\"/>"));
        QVERIFY(vptgs.contains("BlummID=\"4\""));
        // The folder's empty parent number is written as an empty attribute.
        QVERIFY(vptgs.contains("ParentFullNum=\"\""));
        QVERIFY(vptgs.indexOf("<Links_VPTG_VTG>") < vptgs.indexOf("<Links_VPTG_VPTG>"));

        const QByteArray band = writeTPBand(sampleBand(), Ru);
        // The theme's 1.5 hours are written with the Russian comma.
        QVERIFY(band.contains("<Theme ID=\"100\" Name=\"Тема\" Num=\"1\" Hours=\"1,5\" ParallelNum=\"7\""));
        QVERIFY(band.contains("ItemType=\"4\" Hours=\"1,1\""));
        // Parallel hours are whole numbers and are written without a separator.
        QVERIFY(band.contains("<Parallel Num=\"7\" Hours=\"34\"/>"));
        QVERIFY(band.contains("<ThemePlan ID=\"2\" Name=\"Пустой\" ApplyYear=\"0\"/>"));
        // A plan without a row keeps only its ID.
        QVERIFY(band.contains("<ThemePlan ID=\"3\"/>"));
        // With no plans at all, the ThemePlans container is left out entirely.
        TPBandFile empty = sampleBand();
        empty.ThemePlans.clear();
        QVERIFY(!writeTPBand(empty, Ru).contains("ThemePlans"));
    }

    // Write, read, write again: the same text, nothing reported.
    void documentsReadBackAsWritten()
    {
        // One report is shared by all three reads, so the zero counts checked below cover all of
        // them together.
        ReadReport report;
        const QByteArray subject = writeSubject(sampleSubject(), Ru);
        // Reading and then rewriting must reproduce the exact bytes, which pins attribute order,
        // escaping and number text on both sides.
        QCOMPARE(writeSubject(readSubject(subject, report, Ru), Ru), subject);
        const QByteArray vptgs = writeVptgSet(sampleVptgSet(), Ru);
        QCOMPARE(writeVptgSet(readVptgSet(vptgs, report, Ru), Ru), vptgs);
        const QByteArray band = writeTPBand(sampleBand(), Ru);
        const TPBandFile read = readTPBand(band, report, Ru);
        QCOMPARE(writeTPBand(read, Ru), band);
        QCOMPARE(read.ThemePlans[0].Themes[0].Hours, 1.5);
        // The bare plan had no teacher name, and reading must leave it unset rather than make it
        // an empty string.
        QVERIFY(!read.ThemePlans[1].TeacherName);
        // The plan written with only its ID reads back without a row.
        QVERIFY(!read.ThemePlans[2].HasRow);
        QCOMPARE(report.unknownElements, 0);
        QCOMPARE(report.replacedChars, 0);

        // The same file under settings with the other separator reads the same hours.
        QCOMPARE(readTPBand(band, report, En).ThemePlans[0].Themes[0].Hours, 1.5);
    }

    // Elements a newer writer may add are skipped and counted; texts the code page cannot
    // hold are replaced and counted. A list in two containers (two files pasted together) is
    // read whole.
    void readingSkipsWhatItDoesNotKnow()
    {
        ReadReport report;
        // The Extra element at the root and the Note inside DEs are unknown. The DE nested in
        // Extra is skipped along with its parent, not read as a unit. The check mark is a
        // character the code page lacks.
        const SubjectFile s = readSubject(
            subjectXml("<Extra><DE Num=\"x\"/></Extra><DEs><DE Name=\"a✓b\" Num=\"1\" ParallelID=\"7\" EduLevel=\"1\"/>"
                       "<Note/></DEs><DEs><DE Name=\"c\" Num=\"2\" ParallelID=\"7\" EduLevel=\"1\"/></DEs>"),
            report, Ru);
        // Units from both DEs containers end up in one list, in document order.
        QCOMPARE(s.DEs.size(), 2);
        QCOMPARE(s.DEs[0].Name, QStringLiteral("a?b"));
        QCOMPARE(s.DEs[1].Name, QStringLiteral("c"));
        // Two unknown elements, Extra and Note; the child of Extra is not counted on its own.
        QCOMPARE(report.unknownElements, 2);
        // The check mark is replaced by '?' and counted once.
        QCOMPARE(report.replacedChars, 1);
        // No root attributes were given, so the subject has no row.
        QVERIFY(!s.HasRow);
        QVERIFY(s.Paras.isEmpty());
    }

    // A letter written as its base and a combining mark (as text copied from a PDF holds it)
    // is the code page's letter, not a replaced character.
    void decomposedLettersAreComposed_data()
    {
        QTest::addColumn<QString>("decomposed");
        QTest::addColumn<QString>("composed");
        // "и" followed by the combining breve U+0306 must compose to "й", and "е" with U+0308 to
        // "ё".
        QTest::newRow("й") << QStringLiteral("деи\u0306ствия") << QStringLiteral("действия");
        QTest::newRow("ё") << QStringLiteral("Сче\u0308т") << QStringLiteral("Счёт");
    }
    void decomposedLettersAreComposed()
    {
        QFETCH(QString, decomposed);
        QFETCH(QString, composed);
        ReadReport report;
        // The decomposed text goes in as the root's Name attribute, encoded as UTF-8.
        const SubjectFile s = readSubject(subjectXml("", " Name=\"" + decomposed.toUtf8() + "\""), report, Ru);
        QCOMPARE(s.Name, composed);
        // The letters compose before the code-page check, so nothing counts as replaced.
        QCOMPARE(report.replacedChars, 0);
    }

    void malformedDocumentsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        // Any other encoding than those a school's files come in is refused, saying what to do.
        const QString saveAsUtf8 = QStringLiteral("; сохраните файл в кодировке UTF-8 и повторите импорт");
        // No encoding is declared and the bytes of the root's name are not valid UTF-8. The
        // refusal must end with the advice to save as UTF-8.
        QTest::newRow("not UTF-8") << QByteArray("<?xml version=\"1.0\"?><KRV3_Subject Name=\"\xcf\xf0\"/>")
                                   << QStringLiteral("не в кодировке UTF-8") + saveAsUtf8;
        // A declared encoding outside those accepted is named in the refusal.
        QTest::newRow("other declared encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><KRV3_Subject Name=\"\xf0\xd2\"/>")
            << QStringLiteral("«KOI8-R», ожидается UTF-8") + saveAsUtf8;
        // The sample's own text encoded as Windows-1251 while its declaration still says UTF-8, so
        // the bytes contradict the declaration. The optional result is dereferenced directly, so
        // the sample's text must be representable in that code page.
        const QByteArray cp1251 = *qw::Cp1251::encode(QString::fromUtf8(writeSubject(sampleSubject(), Ru)));
        QTest::newRow("Windows-1251 declared UTF-8") << cp1251 << QStringLiteral("не в кодировке UTF-8") + saveAsUtf8;
        // The same bytes with the declaration removed, so UTF-8 is assumed and decoding fails.
        QTest::newRow("Windows-1251 undeclared") << QByteArray(cp1251).replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "")
                                                 << QStringLiteral("не в кодировке UTF-8") + saveAsUtf8;
        // The declaration claims UTF-16, but the bytes are single-byte text with no byte order
        // mark.
        QTest::newRow("UTF-16 declared on UTF-8 bytes")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><KRV3_Subject/>")
            << QStringLiteral("«UTF-16», ожидается UTF-8") + saveAsUtf8;
        // A byte order mark followed by five bytes, seven in all: the count is odd, so the last
        // UTF-16 unit is cut short.
        QTest::newRow("UTF-16 mark, odd length") << QByteArray("\xFF\xFE<\0K\0R", 7)
                                                 << QStringLiteral("UTF-16 обрезано") + saveAsUtf8;
        // Zero bytes alternate with ASCII characters in the shape of UTF-16 little-endian, but no
        // mark says so.
        QTest::newRow("UTF-16 without its mark") << QByteArray("<\0K\0R\0V\0", 8)
                                                 << QStringLiteral("UTF-16 без метки порядка байтов") + saveAsUtf8;
        // Faults of a hand-edited file are said in Russian, with their line.
        QTest::newRow("tags do not match") << subjectXml("<DEs>\n</KRV3_Paras>")
                                           << QStringLiteral("строка 2: документ XML повреждён: открывающий и закрывающий "
                                                             "теги не совпадают");
        // HTML entities such as nbsp are not declared in XML and must be refused, not passed
        // through.
        QTest::newRow("entity of HTML") << subjectXml("", " Name=\"a&nbsp;b\"")
                                        << QStringLiteral("сущность «nbsp» не объявлена");
        // Plain text with no element at all.
        QTest::newRow("no element") << QByteArray("Раздел 1") << QStringLiteral("ожидается открывающий тег");
        // The document is cut off at 60 bytes, inside its opening tags.
        QTest::newRow("truncated") << subjectXml("<DEs><DE Num=\"1\"").left(60) << "повреждён";
        // A valid document of another kind is refused, and the refusal names the root it found.
        QTest::newRow("other root") << QByteArray("<KRV3_TPBand/>") << "KRV3_TPBand";
        QTest::newRow("empty") << QByteArray() << "повреждён";
        // A document type declaration with an internal entity is refused outright rather than
        // expanded.
        QTest::newRow("DTD") << QByteArray("<!DOCTYPE KRV3_Subject [<!ENTITY a \"aaaa\">]><KRV3_Subject Name=\"&a;\"/>")
                             << "DTD";
        // Forty nested unknown elements under the root; the refusal must speak of nesting depth.
        QTest::newRow("deep nesting") << subjectXml(QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40))
                                      << "вложенность";
        // A required number is absent, and the refusal names the attribute.
        QTest::newRow("number missing") << subjectXml("<DEs><DE ParallelID=\"7\" EduLevel=\"1\"/></DEs>") << "«Num»";
        // A number that does not parse is refused, and the refusal quotes the bad text.
        QTest::newRow("number not a number")
            << subjectXml("<DEs><DE Num=\"один\" ParallelID=\"7\" EduLevel=\"1\"/></DEs>") << "один";
        // An optional number that is present but unparsable is refused too, naming the attribute,
        // rather than dropped.
        QTest::newRow("optional number not a number") << subjectXml("", " SbjLinkID=\"x\"") << "SbjLinkID";
        // A link to another subject needs MPType, and the refusal names it.
        QTest::newRow("system kind missing for links to other subjects")
            << subjectXml("<Links_DE_EXDE><Link_DE_EXDE DENum=\"1\"/></Links_DE_EXDE>") << "MPType";
    }
    void malformedDocumentsAreRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        ReadReport report;
        // An ExchangeError passes if its message contains the row's text, and the full message is
        // printed on a mismatch. Other exception types are not caught here.
        try {
            readSubject(xml, report, Ru);
            QFAIL("the document was accepted");
        } catch (const ExchangeError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // A file a Russian editor saved is read as its bytes say, as a general XML reader reads
    // it: Windows-1251 when the declaration names it, UTF-16 after its byte order mark.
    void filesSavedByARussianEditorAreRead_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const QByteArray utf8 = writeSubject(sampleSubject(), Ru);
        const QString text = QString::fromUtf8(utf8);
        // Rewrites only the declared encoding in the sample's text and leaves the rest of the text
        // unchanged.
        const auto declared = [&](const char* Encoding) {
            return QString(text).replace(QStringLiteral("encoding=\"UTF-8\""),
                                         QStringLiteral("encoding=\"%1\"").arg(QLatin1String(Encoding)));
        };
        // Encodes UTF-16 by hand: the mark first, then each 16-bit code unit, low byte first for
        // little-endian or high byte first for big-endian. Characters outside the basic plane stay
        // as their two surrogate units.
        const auto utf16 = [](const QString& t, bool littleEndian) {
            QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
            for (QChar c : t) {
                const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
                out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
            }
            return out;
        };
        QTest::newRow("windows-1251") << *qw::Cp1251::encode(declared("windows-1251"));
        // The encoding name must match regardless of case, and the cp alias must be accepted.
        QTest::newRow("cp1251, declared in capitals") << *qw::Cp1251::encode(declared("CP1251"));
        QTest::newRow("UTF-16LE with its mark, declared") << utf16(declared("UTF-16"), true);
        QTest::newRow("UTF-16BE with its mark, declared") << utf16(declared("UTF-16"), false);
        // With a mark but no declaration, the mark alone must select UTF-16.
        QTest::newRow("UTF-16LE with its mark, no declaration")
            << utf16(QString(text).remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")), true);
        // A UTF-8 byte order mark before the declaration must be skipped.
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + utf8;
    }
    void filesSavedByARussianEditorAreRead()
    {
        QFETCH(QByteArray, xml);
        ReadReport report;
        try {
            // Comparing the rewritten text rather than the read structure checks every field
            // against the sample at once.
            QCOMPARE(QString::fromUtf8(writeSubject(readSubject(xml, report, Ru), Ru)),
                     QString::fromUtf8(writeSubject(sampleSubject(), Ru)));
        } catch (const ExchangeError& e) {
            QFAIL(qPrintable(e.message()));
        }
        // Every letter of the sample is in each encoding used, so no character may be replaced.
        QCOMPARE(report.replacedChars, 0);
    }

    void hoursThatAreNoNumberAreRefused()
    {
        ReadReport report;
        // "1,5," has a trailing separator, and the hours must be refused rather than read as 1.5.
        QVERIFY_THROWS_EXCEPTION(ExchangeError, readTPBand("<KRV3_TPBand><ThemePlans><ThemePlan ID=\"1\"><Themes>"
                                                           "<Theme Num=\"1\" ParallelNum=\"7\" Hours=\"1,5,\"/>"
                                                           "</Themes></ThemePlan></ThemePlans></KRV3_TPBand>",
                                                           report, Ru));
    }

    // An archive written by us passes the standard tools and reads back.
    void archivesAreStandardZipFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.krv3"));
        const QByteArray xml = writeSubject(sampleSubject(), Ru);
        // Writes the document as the single entry of a new archive at path.
        qw::ZipArchive::writeSingleEntry(path, SubjectEntry, xml);
        // Has the external tools run by the helper check the archive and its entry.
        QVERIFY(exchange_test::checkedByTools(path, SubjectEntry));
        ReadReport report;
        // loadSubject opens the archive and reads the entry in one step, and the result must
        // rewrite to the same bytes.
        QCOMPARE(writeSubject(loadSubject(path, report, Ru), Ru), xml);
        // The entry is compressed.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Had the entry been stored uncompressed, the root element's name would appear in the
        // file's raw bytes.
        QVERIFY(!f.readAll().contains("KRV3_Subject"));
    }

    void writingOverAFileReplacesItWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.krv3"));
        // The first archive holds only a planned-results entry.
        qw::ZipArchive::writeSingleEntry(path, VptgEntry, "<x/>");
        qw::ZipArchive::writeSingleEntry(path, SubjectEntry, writeSubject(SubjectFile(), Ru));
        // After the second write the old entry is gone: the file was replaced, not added to.
        QVERIFY_THROWS_EXCEPTION(qw::ArchiveError, qw::ZipArchive::readEntry(path, VptgEntry));
        // A target that cannot be written leaves nothing behind and says so.
        const QString blocked = dir.filePath(QStringLiteral("missing/b.krv3"));
        // The folder "missing" does not exist, so the write must throw an ArchiveError.
        QVERIFY_THROWS_EXCEPTION(qw::ArchiveError, qw::ZipArchive::writeSingleEntry(blocked, SubjectEntry, "<x/>"));
        // The failed write leaves no temporary or partial file in the folder; only the first
        // archive remains.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.krv3")});
    }

    // The disk fills while an export replaces an archive: the old archive stays whole and
    // the user reads why, for a small archive as for one larger than any write buffer.
    void writingToAFullDiskKeepsTheOldArchive_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 200;
        QTest::newRow("large") << 200000;
    }

    void writingToAFullDiskKeepsTheOldArchive()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("предметы.krv3"));
        // The old archive that the failing write must leave intact; its bytes are kept in before
        // for comparison.
        qw::ZipArchive::writeSingleEntry(path, SubjectEntry, writeSubject(sampleSubject(), Ru));
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray before = old.readAll();
        old.close();
        // Random bytes do not compress: the archive is as large as its entry.
        QByteArray content(size, Qt::Uninitialized);
        // Bytes from the global generator, 200 or 200,000 of them depending on the row.
        for (char& c : content)
            c = char(QRandomGenerator::global()->bounded(256));

        // Smaller than either archive: the disk is full before the new one is whole.
        const qw::test::LimitedRun run = qw::test::underFileSizeLimit(64, [&] {
            // The lambda returns the write's error message, or an empty string if nothing was
            // thrown, so the run carries what the user would read.
            try {
                qw::ZipArchive::writeSingleEntry(path, SubjectEntry, content);
            } catch (const qw::ArchiveError& e) {
                return e.message();
            }
            return QString();
        });
        // fullDiskFault gets the run, the path and the old bytes, and an empty text from it means
        // the check passed.
        const QString fault = qw::test::fullDiskFault(run, path, before);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void malformedArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        const QByteArray xml = writeSubject(sampleSubject(), Ru);
        QTest::newRow("not a zip") << QByteArray("PK but not a zip archive at all") << "zip";
        QTest::newRow("empty file") << QByteArray() << "zip";
        QTest::newRow("another kind only") << qw::ZipArchive::build(VptgEntry, writeVptgSet(sampleVptgSet(), Ru))
                                           << "нет файла «krv3_subject.xml»";
        QTest::newRow("entry outside the folder") << qw::ZipArchive::build(QStringLiteral("../krv3_subject.xml"), xml)
                                                  << "нет файла";
        QTest::newRow("entry in a folder") << qw::ZipArchive::build(QStringLiteral("d/krv3_subject.xml"), xml)
                                           << "нет файла";

        // A damaged entry: its stored CRC no longer matches.
        QByteArray damaged = qw::ZipArchive::build(SubjectEntry, xml);
        // Offset of the central directory header, found by its signature.
        const qsizetype central = damaged.indexOf(QByteArray("PK\x01\x02", 4));
        // Offset 16 in a central directory header is the entry's CRC-32, whose bits are flipped
        // with 0x5a.
        damaged[central + 16] = static_cast<char>(damaged[central + 16] ^ 0x5a);
        // Offset 14 of the local header, at the start of the file, holds the same CRC and is
        // changed the same way. The two headers agree, but neither matches the data.
        damaged[14] = static_cast<char>(damaged[14] ^ 0x5a);
        QTest::newRow("damaged entry") << damaged << "повреждён";

        // An entry packed with LZMA (as an archiver offers): said by its method.
        QByteArray lzma = qw::ZipArchive::build(SubjectEntry, xml);
        // Offset 8 of the local header is the compression method, and 14 is the zip format's code
        // for LZMA.
        lzma[8] = 14;
        // The central header's method field at offset 10 is set to match.
        lzma[lzma.indexOf(QByteArray("PK\x01\x02", 4)) + 10] = 14;
        QTest::newRow("LZMA entry") << lzma << "сжат методом LZMA";

        // An entry whose header understates its size: it inflates past what it declared.
        QByteArray bomb = qw::ZipArchive::build(SubjectEntry, QByteArray(3 * 1024 * 1024, ' ') + xml);
        const qsizetype cd = bomb.indexOf(QByteArray("PK\x01\x02", 4));
        // Offset 24 in the central header and offset 22 in the local header hold the uncompressed
        // size. Both are set to 100, while the entry really inflates to over 3 MB.
        for (qsizetype at : {cd + 24, qsizetype(22)}) {
            bomb[at] = 100;
            bomb[at + 1] = bomb[at + 2] = bomb[at + 3] = 0;
        }
        QTest::newRow("size understated") << bomb << "повреждён";
        // 2 MiB of spaces inflate past the 1 MiB cap that readEntry is given below.
        QTest::newRow("larger than the cap")
            << qw::ZipArchive::build(SubjectEntry, QByteArray(2 * 1024 * 1024, ' ')) << "больше";
        // Searching a directory of this many entries takes far longer than a user waits.
        QTest::newRow("600,000 entries") << archiveOfEntries(600 * 1000) << "больше 1000 файлов";
    }
    void malformedArchivesAreRefused()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.krv3"));
        QFile f(path);
        // The archive bytes are written as given, bypassing the archive writer, so malformed
        // structures reach the reader.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(archive);
        f.close();
        try {
            // 1 MiB is the largest inflated size this read allows.
            qw::ZipArchive::readEntry(path, SubjectEntry, 1024 * 1024);
            QFAIL("the archive was accepted");
        } catch (const qw::ArchiveError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // Nothing was extracted beside the archive or above it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"in.krv3"});
        // The whole read names the file and the entry.
        ReadReport report;
        // loadSubject must turn the archive error into an ExchangeError naming both the file path
        // and the entry.
        try {
            loadSubject(path, report, Ru);
            QFAIL("the archive was loaded");
        } catch (const ExchangeError& e) {
            QVERIFY2(e.message().contains(path) && e.message().contains(SubjectEntry), qPrintable(e.message()));
        }
    }

    // An element may carry as many attributes as the cap and not one more; those the
    // format does not know are skipped.
    void attributesPerElementAtTheCap_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        // The base unit carries four attributes and the loop adds count − 4 more, so the rows test
        // exactly 32 and 33.
        QTest::newRow("32 on a unit") << 32 << true;
        QTest::newRow("33 on a unit") << 33 << false;
    }
    void attributesPerElementAtTheCap()
    {
        QFETCH(int, count);
        QFETCH(bool, accepted);
        QByteArray unit = "<DE Name=\"Единица\" Num=\"1\" ParallelID=\"7\" EduLevel=\"1\"";
        // The extra attributes are named x4, x5 and so on, with empty values that the format does
        // not know.
        for (int i = 4; i < count; ++i)
            unit += " x" + QByteArray::number(i) + "=\"\"";
        ReadReport report;
        try {
            // The unknown attributes are skipped, and the unit is read with its own name.
            const SubjectFile s = readSubject(subjectXml("<DEs>" + unit + "/></DEs>"), report, Ru);
            QVERIFY2(accepted, "the document was accepted");
            QCOMPARE(s.DEs.size(), 1);
            QCOMPARE(s.DEs[0].Name, QStringLiteral("Единица"));
        } catch (const ExchangeError& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            // The refusal must state the limit of 32.
            QVERIFY2(e.message().contains(QStringLiteral("у элемента больше 32 атрибутов")), qPrintable(e.message()));
        }
    }

    // Small archives that inflate to what would take the machine's memory or time: a
    // million empty elements, elements with many attributes, one element with very many
    // (the reader's duplicate check is quadratic), one huge value. The loader refuses each,
    // naming the file and what is too large, without taking that memory or time.
    void documentsTooLargeAreRefusedCheaply_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("results");  // a planned-results file rather than a subject's
        // 60 attributes named a0 to a59, reused below on many elements and on one unit.
        QByteArray attrs;
        for (int i = 0; i < 60; ++i)
            attrs += " a" + QByteArray::number(i) + "=\"1\"";
        // One million empty elements, about 4 MB of text that compresses to far less.
        QTest::newRow("elements") << "<KRV3_Subject>" + QByteArray("<x/>").repeated(1000 * 1000) + "</KRV3_Subject>"
                                  << "элементов" << false;
        // 140,000 elements of 60 attributes each, 8.4 million attributes in all.
        QTest::newRow("attributes in total")
            << "<KRV3_Subject>" + ("<x" + attrs + "/>").repeated(140 * 1000) + "</KRV3_Subject>" << "атрибутов"
            << false;
        // 200,000 attributes on the root alone.
        QByteArray many;
        for (int i = 0; i < 200 * 1000; ++i)
            many += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("attributes of one element") << "<KRV3_Subject" + many + "/>" << "атрибутов" << false;
        // Only 60 attributes on one unit, far fewer, yet still over the per-element cap of 32.
        QTest::newRow("attributes of one element, few")
            << "<KRV3_Subject><DEs><DE" + attrs + "/></DEs></KRV3_Subject>" << "атрибутов" << false;
        // Forty attributes on the root, each on its own line and in single quotes, so the count
        // must not depend on quote style or whitespace.
        QByteArray quoted;
        for (int i = 0; i < 40; ++i)
            quoted += "\n r" + QByteArray::number(i) + "='1'";
        QTest::newRow("attributes of the root, few, in single quotes")
            << "<KRV3_Subject" + quoted + "/>" << "у элемента больше" << false;
        // A 63 MiB attribute value, refused by its length.
        QTest::newRow("long value") << "<KRV3_Subject Name=\"" + QByteArray(63 * 1024 * 1024, 'a') + "\"/>"
                                    << "символов" << false;
        // The same length as a text node of spaces.
        QTest::newRow("long text") << "<KRV3_Subject>" + QByteArray(63 * 1024 * 1024, ' ') + "</KRV3_Subject>"
                                   << "символов" << false;
        // A subject file is written row by row: beyond its cap of sections, units and links
        // together the import would keep the user waiting, however they are mixed.
        const QByteArray section = "<KRV3_Para Name=\"Раздел\" Num=\"1\" EduStage=\"1\" EduLevel=\"1\" FullNum=\"1.1\" "
                                   "ParentFullNum=\"1\">";
        const QByteArray unit = "<DE Name=\"Единица\" Num=\"1\" ParallelID=\"1\" EduLevel=\"1\" FullNum=\"1.1.1\"/>";
        const QByteArray link = "<Link_DE_DE IsInLink=\"1\" DENum=\"1.1.1\" LinkedDENum=\"1.1.2\"/>";
        const QString items = QStringLiteral("разделов, единиц и связей");
        // 60,000 sections, each with an empty units container.
        QTest::newRow("60,000 sections")
            << "<KRV3_Subject><KRV3_Paras>" + (section + "<DEs/></KRV3_Para>").repeated(60 * 1000) +
                   "</KRV3_Paras></KRV3_Subject>"
            << items << false;
        // MaxSubjectItems + 1 units at the top level.
        QTest::newRow("units one over the cap")
            << "<KRV3_Subject><DEs>" + unit.repeated(krv3x::MaxSubjectItems + 1) + "</DEs></KRV3_Subject>" << items
            << false;
        // One section, MaxSubjectItems / 2 units and as many links, so the cap applies to the sum
        // of the three kinds.
        QTest::newRow("sections, units and links one over the cap")
            << "<KRV3_Subject><KRV3_Paras>" + section + "<DEs>" + unit.repeated(krv3x::MaxSubjectItems / 2) +
                   "</DEs></KRV3_Para></KRV3_Paras><Links_DE_DE>" + link.repeated(krv3x::MaxSubjectItems / 2) +
                   "</Links_DE_DE></KRV3_Subject>"
            << items << false;
        // The same for a planned-results file: folders, planned results, their skills and
        // links together.
        const QByteArray folder = "<VPTGFolder Name=\"Папка\" Num=\"1\" ReqTag=\"0\" ParentFullNum=\"\" FullNum=\"1\">";
        const QByteArray result = "<VPTG Name=\"Результат\" FullNum=\"1.1.1\" Num=\"1\" EduLevelID=\"1\" ReqTag=\"0\">";
        const QByteArray skill = "<Concrete Name=\"Умение\" Num=\"1\"/>";
        const QByteArray resultLink = "<Link_VPTG_VPTG VPTGNum=\"1.1.1\" LinkVPTGNum=\"1.1.2\" OwnSet=\"1\"/>";
        const QByteArray targetLink = "<Link_VPTG_VTG VPTGNum=\"1.1.1\" VTGNum=\"1.1\"/>";
        const QString results = QStringLiteral("папок, планируемых результатов, умений и связей");
        // 60,000 planned results outside any folder.
        QTest::newRow("60,000 planned results")
            << "<KRV3_VptgSet><VPTGS>" + (result + "</VPTG>").repeated(60 * 1000) + "</VPTGS></KRV3_VptgSet>" << results
            << true;
        // One folder per item, MaxVptgItems + 1 folders in all.
        QTest::newRow("folders one over the cap")
            << "<KRV3_VptgSet><VPTGFolders>" + (folder + "<VPTGS/></VPTGFolder>").repeated(krv3x::MaxVptgItems + 1) +
                   "</VPTGFolders></KRV3_VptgSet>"
            << results << true;
        // The row below holds 1 folder, 1 + (quarter − 3) + 1 results, quarter skills, quarter
        // result links and quarter + 1 target links. That makes 4·quarter + 1 items, one over the
        // cap when the cap divides by four.
        const int quarter = krv3x::MaxVptgItems / 4;
        // And for a theme-plan file: themes, their units and works.
        const QByteArray themeUnit = "<TPDE Name=\"Единица\" FullNum=\"1.1.1\" Pos=\"1\"/>";
        const QByteArray work = "<ThemeItem Name=\"Работа\" Num=\"1\" ItemType=\"4\" Hours=\"1\"/>";
        // One theme plus half units and half works gives 2·half + 1 items.
        const int half = krv3x::MaxThemePlanItems / 2;
        QTest::newRow("themes, units and works one over the cap")
            << "<KRV3_TPBand><ThemePlans><ThemePlan ID=\"1\"><Themes><Theme Name=\"Тема\" Num=\"1\" Hours=\"1\" "
               "ParallelNum=\"1\"><TPDes>" + themeUnit.repeated(half) + "</TPDes><ThemeItems>" + work.repeated(half) +
                   "</ThemeItems></Theme></Themes></ThemePlan></ThemePlans></KRV3_TPBand>"
            << QStringLiteral("тем, единиц тем и работ") << false;
        QTest::newRow("folders, results, skills and links one over the cap")
            << "<KRV3_VptgSet><VPTGFolders>" + folder + "<VPTGS>" + result + "<Concretes>" + skill.repeated(quarter) +
                   "</Concretes></VPTG>" + (result + "</VPTG>").repeated(quarter - 3) +
                   "</VPTGS></VPTGFolder></VPTGFolders><VPTGS>" + result + "</VPTG>" +
                   "</VPTGS><Links_VPTG_VPTG>" + resultLink.repeated(quarter) + "</Links_VPTG_VPTG><Links_VPTG_VTG>" +
                   targetLink.repeated(quarter + 1) + "</Links_VPTG_VTG></KRV3_VptgSet>"
            << results << true;
    }
    void documentsTooLargeAreRefusedCheaply()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        QFETCH(bool, results);
        // The root name picks theme-plan files, and the row's flag picks between the other two
        // kinds.
        const bool plans = xml.startsWith("<KRV3_TPBand");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.krv3"));
        qw::ZipArchive::writeSingleEntry(path, plans ? ThemePlansEntry : results ? VptgEntry : SubjectEntry, xml);
        // The archive must stay under 1 MiB, so whatever it would inflate to comes from
        // compression alone.
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);
        // Frees the test's own copy before measuring, so it does not count toward the memory
        // figure.
        xml.clear();

        // Resident memory before loading, in kB.
        const qint64 before = residentKb("VmRSS");
        // The peak from here on (the kernel resets it on request).
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(reset.open(QIODevice::WriteOnly));
        // Writing 5 to clear_refs resets the peak-resident figure VmHWM to the current size.
        reset.write("5");
        reset.close();
        QElapsedTimer clock;
        clock.start();
        ReadReport report;
        QString refusal;
        try {
            if (plans)
                loadTPBand(path, report, Ru);
            else if (results)
                loadVptgSet(path, report, Ru);
            else
                loadSubject(path, report, Ru);
        } catch (const ExchangeError& e) {
            refusal = e.message();
        }
        // Growth in MB while loading: the new peak minus the resident size before loading.
        const qint64 grownMb = (residentKb("VmHWM") - before) / 1024;
        QVERIFY2(refusal.contains(path) && refusal.contains(message), qPrintable(refusal));
        // Loading may add at most 200 MB of memory and take at most 8 seconds.
        QVERIFY2(grownMb < 200, qPrintable(QStringLiteral("%1 MB").arg(grownMb)));
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

private:
    // A line of /proc/self/status in kilobytes.
    static qint64 residentKb(const char* field)
    {
        // Returns 0 if the status file cannot be opened or if the field is absent.
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        // A line reads like "VmRSS:     12345 kB"; the text after the colon is trimmed and its
        // first word is taken as the number.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(QByteArray(field) + ':'))
                return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }
};

// Generates main() for a test that needs no GUI application object.
QTEST_GUILESS_MAIN(TestExchangeFormat)
#include "tst_exchange_format.moc"
