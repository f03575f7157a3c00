/*
 * Describes every result table and chart of the class and parallel reports. For each report it
 * builds a View (stored procedure, block name, columns, header panels, legend) and turns fetched
 * Rows into Chart data. klassView and paralView build the view lists once on first use and index
 * them by the enum's integer value. Titles, SQL statements and charts all look up their view
 * there. Charts read the summary rows of a class table or the per-class rows of a parallel table,
 * turning percentage text into integers through ResultScoring::PercentToInt.
 */
#include "psychology/ResultViews.h"

#include "psychology/ResultScoring.h"

namespace ResultViews {

namespace {

const QString kNum = QStringLiteral("NUM");
// This field holds the pupil, class or summary-row name. findSummary matches summary rows by it,
// and paralChart uses it to label points.
const QString kName = QStringLiteral("SHORTNAME");
const QString kMid = QStringLiteral("Середина года");
const QString kStart = QStringLiteral("Начало года");
const QString kEnd = QStringLiteral("Конец года");
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);

Column col(const QString& field, const QString& title, const QString& code = QString())
{
    // Plain columns have no code field and an invalid text colour, for which ResultRowsModel
    // returns no foreground.
    return {field, title, code, QColor()};
}

// Pairs of value columns under one header each, after the pupil's number and name.
View pupilView(const QString& procedure, const QString& block, const QList<Column>& values,
               const QStringList& headers)
{
    View v;
    v.procedure = procedure;
    v.block = block;
    v.columns = {col(kNum, QStringLiteral("№")), col(kName, QStringLiteral("Фамилия И.О."))};
    v.columns += values;
    if (!headers.isEmpty()) {
        // Panels over columns 0 and 1 cover the number and name. Header i then spans columns 2 +
        // 2i and 3 + 2i, so the value columns come in pairs in header order. Without headers, no
        // panels are set.
        v.panels = {{0, 0, 0, QString()}, {0, 1, 1, QString()}};
        for (int i = 0; i < headers.size(); ++i)
            v.panels.append({0, 2 + 2 * i, 3 + 2 * i, headers[i]});
    }
    return v;
}

// Value columns "<field><stage>" with their codes, two stages per header.
QList<Column> stagePairs(const QStringList& fields, const QString& first, bool codes)
{
    QList<Column> out;
    for (const QString& f : fields) {
        for (int stage = 1; stage <= 2; ++stage) {
            // Fields BA and BB give BA1, BA2, BB1, BB2 (with codes BA1C and so on), so each
            // field's two stages sit under one header.
            const QString name = f + QString::number(stage);
            out << col(name, stage == 1 ? first : kEnd, codes ? name + QLatin1Char('C') : QString());
        }
    }
    return out;
}

QList<View> makeKlassViews()
{
    QList<View> out;
    // klassView indexes these views by the Klass value in the order they are appended here.
    out << pupilView(QStringLiteral("DV_GET_RES_KLASSA_B"), QStringLiteral("Мотивация"),
                     stagePairs({QStringLiteral("BA"), QStringLiteral("BB")}, kMid, true),
                     {QStringLiteral("Внутренняя мотивация, в %"),
                      QStringLiteral("Мотивация на формальные стороны обучения, в %")});
    // TIT1T and TIT2T have no code field, so they are not coloured. On summary rows they hold the
    // percentages that klassChart reads.
    out << pupilView(QStringLiteral("DV_GET_RES_KLASSA_T"), QStringLiteral("Тревожность"),
                     {col(QStringLiteral("TIT1"), kMid, QStringLiteral("TIT1C")),
                      col(QStringLiteral("TIT2"), kEnd, QStringLiteral("TIT2C")), col(QStringLiteral("TIT1T"), kMid),
                      col(QStringLiteral("TIT2T"), kEnd)},
                     {QStringLiteral("Индекс тревожности"), QStringLiteral("Уровень тревожности")});
    out << pupilView(QStringLiteral("DV_GET_RES_KLASSA_G"), QStringLiteral("Готовность"),
                     {col(QStringLiteral("S"), QStringLiteral("Общая сумма баллов"), QStringLiteral("SC")),
                      col(QStringLiteral("ST"), QStringLiteral("Уровень готовности"))},
                     {});
    View attention = pupilView(QStringLiteral("DV_GET_RES_KLASSA_V"), QStringLiteral("Внимание"),
                               stagePairs({QStringLiteral("VO"), QStringLiteral("VK")}, kStart, true),
                               {QStringLiteral("Объем"), QStringLiteral("Концентрация")});
    // The empty entry separates the two groups. The 400- and 510-letter norms and the 10-error
    // norm match attentionVolumeCode and attentionConcentrationCode.
    attention.legend = {QStringLiteral("Объем - количество просмотренных букв"),
                        QStringLiteral("Норма - 400 знаков и выше"), QStringLiteral("Высокий - 510 знаков и выше"),
                        QString(), QStringLiteral("Концентрация - количество сделанных ошибок"),
                        QStringLiteral("Норма - 10 ошибок и меньше")};
    out << attention;
    out << pupilView(QStringLiteral("DV_GET_RES_KLASSA_P"), QStringLiteral("Память"),
                     stagePairs({QStringLiteral("PZ"), QStringLiteral("PS")}, kStart, true),
                     {QStringLiteral("Объем зрительной памяти"), QStringLiteral("Объем слуховой памяти")});
    // Subtests k of both stages side by side: MS1k, MS2k; then the sums with their codes.
    QList<Column> thinking;
    for (int k = 1; k <= 4; ++k) {
        // Subtest k lands in columns 2k and 2k + 1 under header k, and the two sums take columns
        // 10 and 11 under "Сумма".
        thinking << col(QStringLiteral("MS1%1").arg(k), kStart) << col(QStringLiteral("MS2%1").arg(k), kEnd);
    }
    thinking << col(QStringLiteral("MS1"), kStart, QStringLiteral("MS1C"))
             << col(QStringLiteral("MS2"), kEnd, QStringLiteral("MS2C"));
    out << pupilView(QStringLiteral("DV_GET_RES_KLASSA_M"), QStringLiteral("Мышление"), thinking,
                     {QStringLiteral("1 субтест"), QStringLiteral("2 субтест"), QStringLiteral("3 субтест"),
                      QStringLiteral("4 субтест"), QStringLiteral("Сумма")});
    QList<Column> self;
    for (int level = 1; level <= 3; ++level)
        self << col(QStringLiteral("OS1%1").arg(level), kStart) << col(QStringLiteral("OS2%1").arg(level), kEnd);
    out << pupilView(QStringLiteral("DV_GET_RES_KLASSA_S"), QStringLiteral("Самооценка"), self,
                     {QStringLiteral("Завышенная самооценка"), QStringLiteral("Адекватная самооценка"),
                      QStringLiteral("Заниженная самооценка")});
    QList<Column> marks;
    // Sixteen columns: AS then NS, each for stage 1 then stage 2, with scales 1-4. AS23, for
    // example, is the end-of-year scale 3 under the adequate panel.
    for (const char* kind : {"AS", "NS"}) {
        for (int stage = 1; stage <= 2; ++stage) {
            for (int scale = 1; scale <= 4; ++scale) {
                Column c = col(QStringLiteral("%1%2%3").arg(QLatin1String(kind)).arg(stage).arg(scale), QString());
                c.text = kind[0] == 'A' ? kLime : kRed;
                marks << c;
            }
        }
    }
    View distribution = pupilView(QStringLiteral("DV_GET_RES_KLASSA_SR"),
                                  QStringLiteral("Самооценка - Распределение"), marks, {});
    distribution.titleRow = false;
    // The upper panel row spans columns 2-9 and 10-17 for the two kinds. The lower row splits each
    // span into start and end of year, four scales each.
    distribution.panels = {{0, 0, 0, QStringLiteral("№"), 2},
                           {0, 1, 1, QStringLiteral("Фамилия И.О."), 2},
                           {0, 2, 9, QStringLiteral("Адекватная самооценка")},
                           {0, 10, 17, QStringLiteral("Неадекватная самооценка")},
                           {1, 2, 5, kStart},
                           {1, 6, 9, kEnd},
                           {1, 10, 13, kStart},
                           {1, 14, 17, kEnd}};
    out << distribution;
    View trajectory;
    trajectory.procedure = QStringLiteral("DV_GET_RES_IOT");
    trajectory.columns = {col(kNum, QStringLiteral("Группа")), col(kName, QStringLiteral("Фамилия И.О.")),
                          col(QStringLiteral("GRUPPANAME"), QStringLiteral("Группа"))};
    // With no panels, the row code field makes ResultRowsModel colour each whole row by field C
    // instead of per-column codes.
    trajectory.rowCodeField = QStringLiteral("C");
    out << trajectory;
    return out;
}

// A parallel view: the first column, then groups of value columns with a header and a
// chart button each.
View paralViewOf(const QString& procedure, const QString& block, const QString& firstTitle,
                 const QList<QPair<QString, QList<Column>>>& groups)
{
    View v;
    v.procedure = procedure;
    v.block = block;
    v.columns = {col(kName, firstTitle)};
    v.panels = {{0, 0, 0, QString()}};
    int button = 1;
    for (const auto& g : groups) {
        const int first = int(v.columns.size());
        v.columns += g.second;
        // Each group gets a panel over its columns, numbered by a running button counter from 1.
        // Group n therefore sits at panel index n, which paralChart relies on when it reads titles
        // with panels.value(button).
        v.panels.append({0, first, int(v.columns.size()) - 1, g.first, 1, button++});
    }
    return v;
}

QList<Column> rPair(const QString& a, const QString& b, const QString& firstTitle)
{
    // Stage 1 goes under firstTitle and stage 2 under the end-of-year title.
    return {col(a, firstTitle), col(b, kEnd)};
}

QList<View> makeParalViews()
{
    QList<View> out;
    // Readiness groups have empty headers and one column each: button 1 charts R1 and button 2
    // charts R2.
    out << paralViewOf(QStringLiteral("DV_GET_RES_PARAL_G"), QStringLiteral("Готовность"), QStringLiteral("Класс"),
                       {{QString(), {col(QStringLiteral("R1"), QStringLiteral("Готовые к школе, в %"))}},
                        {QString(), {col(QStringLiteral("R2"), QStringLiteral("Неготовые к школе, в %"))}}});
    // Here the first digit is the stage and the second the group, so R11 and R21 are the two
    // stages of the first group.
    out << paralViewOf(QStringLiteral("DV_GET_RES_PARAL_B"), QStringLiteral("Мотивация"), QStringLiteral("Класс"),
                       {{QStringLiteral("Внутренняя мотивация, в %"),
                         rPair(QStringLiteral("R11"), QStringLiteral("R21"), kMid)},
                        {QStringLiteral("Мотивация на формальные стороны обучения, в %"),
                         rPair(QStringLiteral("R12"), QStringLiteral("R22"), kMid)}});
    auto levels = [](const QStringList& headers, const QString& firstTitle) {
        QList<QPair<QString, QList<Column>>> groups;
        // The n-th header gets R<n>1 and R<n>2, level first: three anxiety levels give R11, R12,
        // R21, R22, R31, R32.
        for (int n = 1; n <= headers.size(); ++n)
            groups.append({headers[n - 1], rPair(QStringLiteral("R%1").arg(n) + QLatin1Char('1'), QStringLiteral("R%1").arg(n) + QLatin1Char('2'),
                                                 firstTitle)});
        return groups;
    };
    out << paralViewOf(QStringLiteral("DV_GET_RES_PARAL_T"), QStringLiteral("Тревожность"), QStringLiteral("Класс"),
                       levels({QStringLiteral("Высокий уровень тревожности, в %"),
                               QStringLiteral("Средний уровень тревожности, в %"),
                               QStringLiteral("Низкий уровень тревожности, в %")},
                              kMid));
    out << paralViewOf(QStringLiteral("DV_GET_RES_PARAL_V"), QStringLiteral("Внимание"),
                       QStringLiteral("Свойства внимания"),
                       levels({QStringLiteral("Выполнили норматив, в %"), QStringLiteral("Не выполнили норматив,  в %")},
                              kStart));
    out << paralViewOf(QStringLiteral("DV_GET_RES_PARAL_P"), QStringLiteral("Память"), QStringLiteral("Объем памяти"),
                       levels({QStringLiteral("Очень высокий, в %"), QStringLiteral("Высокий уровень, в %"),
                               QStringLiteral("Средний уровень, в %"), QStringLiteral("Низкий уровень, в %"),
                               QStringLiteral("Очень низкий, в %")},
                              kStart));
    out << paralViewOf(QStringLiteral("DV_GET_RES_PARAL_M"), QStringLiteral("Мышление"), QStringLiteral("Класс"),
                       levels({QStringLiteral("Высокий уровень, в %"), QStringLiteral("Средний уровень, в %"),
                               QStringLiteral("Ниже среднего, в %"), QStringLiteral("Низкий уровень, в %"),
                               QStringLiteral("Очень низкий, в %")},
                              kStart));
    out << paralViewOf(QStringLiteral("DV_GET_RES_PARAL_S"), QStringLiteral("Самооценка"), QStringLiteral("Класс"),
                       {{QStringLiteral("Адекватная, в %"), rPair(QStringLiteral("R11"), QStringLiteral("R21"), kStart)},
                        {QStringLiteral("Неадекватная, в %"),
                         rPair(QStringLiteral("R12"), QStringLiteral("R22"), kStart)}});
    return out;
}

int percent(const Rows& rows, int row, const QString& field)
{
    // A missing summary row (-1 from findSummary) charts as 0.
    return row < 0 ? 0 : ResultScoring::PercentToInt(rows.text(row, field));
}

// Points of one row: (field, label) pairs.
Series pointsOf(const Rows& rows, int row, const QString& title, const QList<QPair<QString, QString>>& cells)
{
    Series s{title, {}};
    for (const auto& c : cells)
        s.points.append({c.second, percent(rows, row, c.first)});
    return s;
}

int number(const QVariant& v)
{
    // Null counts as 0; other values are rounded to the nearest integer through their double
    // value.
    return v.isNull() ? 0 : qRound(v.toDouble());
}

} // namespace

// klassChart finds the thinking and memory summary rows by these exact texts, and their order sets
// the order of the series.
const QStringList ThinkingLevelNames{QStringLiteral("Высокий"), QStringLiteral("Средний"),
                                     QStringLiteral("Ниже среднего"), QStringLiteral("Низкий"),
                                     QStringLiteral("Очень низкий")};
const QStringList MemoryLevelNames{QStringLiteral("Очень высокий"), QStringLiteral("Высокий"),
                                   QStringLiteral("Средний"), QStringLiteral("Низкий"),
                                   QStringLiteral("Очень низкий")};

int Rows::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        // Names are compared case-insensitively. The first match wins, and -1 means absent.
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Rows::value(int row, const QString& name) const
{
    const int c = column(name);
    // An out-of-range row, an unknown name or a row shorter than the column list gives a null
    // QVariant.
    if (row < 0 || row >= rows.size() || c < 0 || c >= rows[row].size())
        return {};
    return rows[row][c];
}

int Rows::findSummary(const QString& name) const
{
    for (int r = 0; r < rows.size(); ++r) {
        // Only summary rows are searched, and their SHORTNAME text must equal the name exactly;
        // the first match is returned.
        if (isSummary(r) && text(r, kName) == name)
            return r;
    }
    return -1;
}

const View& klassView(Klass v)
{
    // The list is built on the first call and shared by later ones. Its index is the enum's
    // integer value, so the append order in makeKlassViews decides which view each Klass gets.
    static const QList<View> views = makeKlassViews();
    return views[int(v)];
}

const View& paralView(Paral v)
{
    static const QList<View> views = makeParalViews();
    // Same scheme as klassView, with the append order of makeParalViews.
    return views[int(v)];
}

QString klassTitle(Klass v, const QString& klass)
{
    // The trajectory title has its own wording; every other class title adds the view's block
    // name.
    if (v == Klass::IOT)
        return QStringLiteral("Индивидуальная образовательная траектория %1 класса").arg(klass);
    return QStringLiteral("Динамика по классу %1 (%2)").arg(klass, klassView(v).block);
}

QString klassStatement(Klass v)
{
    // The procedure takes the class as the :KLASSID parameter. Only the trajectory report is
    // ordered, by group and then by name.
    QString sql = QStringLiteral("SELECT * FROM %1(:KLASSID)").arg(klassView(v).procedure);
    if (v == Klass::IOT)
        sql += QStringLiteral(" ORDER BY GRUPPA, SHORTNAME");
    return sql;
}

QString paralTitle(Paral v, const QString& paral)
{
    return QStringLiteral("Динамика по параллели \"%1\" (%2)").arg(paral, paralView(v).block);
}

QString paralStatement(Paral v)
{
    // The procedure takes the parallel as the :PARALNUM parameter.
    return QStringLiteral("SELECT * FROM %1(:PARALNUM)").arg(paralView(v).procedure);
}

std::optional<Chart> klassChart(Klass v, const Rows& rows)
{
    const int last = int(rows.rows.size()) - 1;
    // Class charts need a summary row at the end of the table; otherwise no chart is given.
    if (last < 0 || !rows.isSummary(last))
        return std::nullopt;
    // <field>1 at the first label, <field>2 at the end of the year.
    auto stages = [](const QString& field, const QString& end, const QString& first) {
        return QList<QPair<QString, QString>>{{field + QLatin1Char('1'), first}, {field + QLatin1Char('2'), end}};
    };
    Chart c;
    switch (v) {
    case Klass::B:
        // Motivation is the only class chart given an axis maximum of 100; the others pass 0.
        c = {Diag::Diag, QStringLiteral("Мотивация"), {}, 100, {}};
        // Motivation and self-esteem read the last summary row directly; the other cases look up
        // their rows by name.
        c.series << pointsOf(rows, last, {}, stages(QStringLiteral("BA"), kEnd, kMid))
                 << pointsOf(rows, last, {}, stages(QStringLiteral("BB"), kEnd, kMid));
        break;
    case Klass::T:
        c = {Diag::Diag3, QStringLiteral("Индекс тревожности"), {}, 0, {}};
        // The level columns of the summary rows carry the percentages.
        for (const QString& name :
             {QStringLiteral("Высокий уровень"), QStringLiteral("Средний уровень"), QStringLiteral("Низкий уровень")})
            c.series << pointsOf(rows, rows.findSummary(name), name,
                                 {{QStringLiteral("TIT1T"), kMid}, {QStringLiteral("TIT2T"), kEnd}});
        break;
    case Klass::G: {
        c = {Diag::Diag1, QStringLiteral("Готовность"), {}, 0, {}};
        Series s{QStringLiteral("Кол-во в %"), {}};
        // A single series with two points: the ST percentages of the ready and not-ready summary
        // rows.
        for (const QString& name : {QStringLiteral("Готовые к школе"), QStringLiteral("Неготовые к школе")})
            s.points.append({name, percent(rows, rows.findSummary(name), QStringLiteral("ST"))});
        c.series << s;
        break;
    }
    case Klass::V:
        c = {Diag::Diag4, QStringLiteral("Внимание"), {}, 0, {}};
        for (const QString& name : {QStringLiteral("Выполнили норматив"), QStringLiteral("Не выполнили норматив")}) {
            const int row = rows.findSummary(name);
            // Each summary row yields two series, volume and concentration, so the chart has four.
            c.series << pointsOf(rows, row, name + QStringLiteral(" (объем)"), stages(QStringLiteral("VO"), kEnd, kStart))
                     << pointsOf(rows, row, name + QStringLiteral(" (концентрация)"),
                                 stages(QStringLiteral("VK"), kEnd, kStart));
        }
        break;
    case Klass::P:
        c = {Diag::Diag5, QStringLiteral("Память"), {}, 0, {}};
        // Each level gets four points, visual and auditory, at the start and then at the end of
        // the year.
        for (const QString& name : MemoryLevelNames)
            c.series << pointsOf(rows, rows.findSummary(name), name,
                                 {{QStringLiteral("PZ1"), QStringLiteral("Начало года (зрит.)")},
                                  {QStringLiteral("PS1"), QStringLiteral("Начало года (слух.)")},
                                  {QStringLiteral("PZ2"), QStringLiteral("Конец года (зрит.)")},
                                  {QStringLiteral("PS2"), QStringLiteral("Конец года (слух.)")}});
        break;
    case Klass::M:
        c = {Diag::Diag5, QStringLiteral("Мышление"), {}, 0, {}};
        for (const QString& name : ThinkingLevelNames)
            c.series << pointsOf(rows, rows.findSummary(name), name, stages(QStringLiteral("MS"), kEnd, kStart));
        break;
    case Klass::S:
        c = {Diag::Diag3, QStringLiteral("Самооценка"), {}, 0, {}};
        c.series << pointsOf(rows, last, QStringLiteral("Завышенная"),
                             {{QStringLiteral("OS11"), kStart}, {QStringLiteral("OS21"), kEnd}})
                 << pointsOf(rows, last, QStringLiteral("Адекватная"),
                             {{QStringLiteral("OS12"), kStart}, {QStringLiteral("OS22"), kEnd}})
                 << pointsOf(rows, last, QStringLiteral("Заниженная"),
                             {{QStringLiteral("OS13"), kStart}, {QStringLiteral("OS23"), kEnd}});
        break;
    case Klass::SR:
    // These views have no chart.
    case Klass::IOT:
        return std::nullopt;
    }
    // Every class chart uses its caption as its title.
    c.title = c.caption;
    return c;
}

Chart paralChart(Paral v, int button, const Rows& rows)
{
    Chart c;
    // Readiness uses Diag1 with axis maximum 0; every other parallel chart uses Diag with 100.
    c.window = v == Paral::G ? Diag::Diag1 : Diag::Diag;
    c.axisMax = v == Paral::G ? 0 : 100;
    const View& view = paralView(v);
    QStringList fields;  // the value columns charted for the button
    QStringList names;   // the series titles
    switch (v) {
    case Paral::G:
        c.caption = QStringLiteral("Готовность");
        c.title = button == 1 ? QStringLiteral("Готовые к школе, в %") : QStringLiteral("Неготовые к школе, в %");
        fields = {button == 1 ? QStringLiteral("R1") : QStringLiteral("R2")};
        names = {c.title};
        break;
    case Paral::B:
    case Paral::S:
        // Stage first: R1k at the first label, R2k at the end of the year.
        c.caption = view.block;
        // Button 1 charts R11 and R21 under panel 1's header; any other button charts R12 and R22
        // under panel 2's.
        c.title = view.panels.value(button == 1 ? 1 : 2).text;
        fields = {QStringLiteral("R1%1").arg(button == 1 ? 1 : 2), QStringLiteral("R2%1").arg(button == 1 ? 1 : 2)};
        names = {v == Paral::B ? kMid : kStart, kEnd};
        break;
    default: {
        // Level first: R<button>1 at the first label, R<button>2 at the end of the year.
        static const QStringList memory{QStringLiteral("Очень высокий уровень, в %"),
                                        QStringLiteral("Высокий уровень, в %"), QStringLiteral("Средний уровень, в %"),
                                        QStringLiteral("Низкий уровень, в %"),
                                        QStringLiteral("Очень низкий уровень, в %")};
        static const QStringList thinking{QStringLiteral("Высокий уровень, в %"), QStringLiteral("Средний уровень, в %"),
                                          QStringLiteral("Ниже среднего уровень, в %"),
                                          QStringLiteral("Низкий уровень, в %"),
                                          QStringLiteral("Очень низкий уровень, в %")};
        c.caption = view.block;
        // Memory and thinking titles come from the local lists, indexed by button - 1. Other views
        // take the header of panel button, so anxiety button 3 gives the low-level header with
        // fields R31 and R32.
        if (v == Paral::P)
            c.title = memory.value(button - 1);
        else if (v == Paral::M)
            c.title = thinking.value(button - 1);
        else
            c.title = view.panels.value(button).text;
        fields = {QStringLiteral("R%1").arg(button) + QLatin1Char('1'), QStringLiteral("R%1").arg(button) + QLatin1Char('2')};
        names = {v == Paral::T ? kMid : kStart, kEnd};
        break;
    }
    }
    // One series is added per entry of names, in the same order as fields, so series i receives
    // the values of fields[i].
    for (const QString& n : names)
        c.series.append({n, {}});
    for (int r = 0; r < rows.rows.size(); ++r) {
        // A class whose first charted field is blank is skipped entirely, so every series gets
        // points for the same classes, each labelled with the class name.
        if (rows.text(r, fields.first()).trimmed().isEmpty())
            continue;
        for (int i = 0; i < fields.size(); ++i)
            c.series[i].points.append({rows.text(r, kName), ResultScoring::PercentToInt(rows.text(r, fields[i]))});
    }
    return c;
}

Chart motivationChart(const std::function<QVariant(const QString&)>& value)
{
    Chart c{Diag::Diag, QStringLiteral("Мотивация"), QStringLiteral("Мотивация"), 0, {}};
    for (const char* kind : {"BA", "BB"}) {
        const QString k = QString::fromLatin1(kind);
        // Two untitled series, BA then BB, each with a mid-year point from the stage 1 field and
        // an end-of-year point from the stage 2 field.
        c.series.append({QString(),
                         {{kMid, number(value(k + QLatin1Char('1')))}, {kEnd, number(value(k + QLatin1Char('2')))}}});
    }
    return c;
}

Chart anxietyChart(const std::function<QVariant(const QString&)>& value)
{
    // A single untitled series from TIT1 and TIT2, with the Diag1 window and axis maximum 0.
    return {Diag::Diag1,
            QStringLiteral("Индекс тревожности"),
            QStringLiteral("Индекс тревожности"),
            0,
            {{QString(),
              {{kMid, number(value(QStringLiteral("TIT1")))}, {kEnd, number(value(QStringLiteral("TIT2")))}}}}};
}

} // namespace ResultViews
