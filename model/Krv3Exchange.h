#pragma once

// The three exchange documents of korvel3 as plain records, and their XML form.
//
// Every document is UTF-8 XML with one root and no namespace; every value is an attribute
// of its element; child elements are only containers ("DEs" holds "DE" items) or the
// single container of a sub-list. Names are case-sensitive. Writers add no indentation.
//
// Reading is strict about what an import relies on and lenient about the rest:
// - the bytes must be UTF-8 (or, as a Russian editor saves them, Windows-1251 that the
//   declaration names, or UTF-16 after its byte order mark; any other encoding is refused
//   with the advice to save the file as UTF-8) and well-formed XML with the kind's root; no DTD, no entity
//   references, nesting at most MaxDepth deep, at most MaxElements elements, at most
//   MaxElementAttributes attributes on one element and MaxAttributes in all, no value
//   (and no text between elements) longer than MaxValueLength characters (the exported
//   content of the largest subject is far below each; a file beyond one is refused before
//   it can take the memory or the time of the machine), a subject document at most
//   MaxSubjectItems sections, units and links in all, and a planned-results document at
//   most MaxVptgItems folders, planned results, skills and links, counted before they are
//   read; a theme-plan document at most MaxThemePlanItems themes, units of themes and works;
// - a list's container met twice (two files merged by pasting) is read whole each time, so
//   that no item the file holds is left out;
// - an element the format does not define is skipped with everything under it and
//   counted (a newer writer may add one);
// - a number the import reads must be present and a number; any other number may be
//   absent but, when present, must be a number; hours accept "," and "." alike;
// - an absent container is an empty list, an absent text attribute empty text;
// - texts are composed (NFC) first, as text copied from a PDF may hold a letter as its base
//   and a combining mark; characters the model's code page (Windows-1251) still cannot hold
//   are replaced by "?" and counted, so that writing the texts later cannot fail half-way.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>
#include <stdexcept>

namespace krv3x {

constexpr int MaxDepth = 32;
constexpr int MaxElements = 200000;
// The largest element of the formats has ten attributes.
constexpr int MaxElementAttributes = 32;
constexpr int MaxAttributes = 1000000;
// Theme texts are the longest values (rich text with its pictures).
constexpr int MaxValueLength = 4000000;
// A subject import writes each section, unit and link of its file as a row of its own and
// may replace as many: beyond this many in all, a slow machine would keep the user waiting
// longer than ten seconds. A school's subject holds far fewer.
constexpr int MaxSubjectItems = 10000;
// The same for a planned-results import: each folder, planned result, concrete skill and
// link of its file is a row of its own.
constexpr int MaxVptgItems = 10000;
// The same for a theme-plan import: each theme, unit of a theme and work is a row of its own.
constexpr int MaxThemePlanItems = 10000;

// A document or archive that cannot be read; the message is for the user.
class ExchangeError : public std::runtime_error {
public:
    explicit ExchangeError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// What reading left out or changed without refusing the document.
struct ReadReport {
    int unknownElements = 0;
    int replacedChars = 0;
};

// ---- Numbers in text --------------------------------------------------------------------

// General format: up to 15 significant digits, no fraction when whole, the locale's
// decimal separator, no group separators.
QString formatFloat(double value, const QLocale& locale);
// Hours are single precision in the model's records: written in the shortest form that
// reads back to the same single value ("1,1", not "1,10000002384186").
QString formatHours(double value, const QLocale& locale);
// The locale's form first, then "," and "." as decimal separators; finite values only.
std::optional<double> parseFloat(const QString& text, const QLocale& locale);
// Whole number nearest to value, halves to the even neighbour (34.5 -> 34, 35.5 -> 36).
int roundHalfEven(double value);

// ---- krv3_subject.xml -------------------------------------------------------------------

struct SubjectDE {
    std::optional<int> ID;
    QString Name;
    QString FullNum;
    int Num = 0;
    int ParallelID = 0;
    int EduLevel = 0;
    std::optional<int> DEType;
};

struct SubjectPara {
    std::optional<int> ID;
    QString Name;
    int Num = 0;
    int EduStage = 0;
    int EduLevel = 0;
    QString FullNum;
    QString ParentFullNum;
    QList<SubjectDE> DEs;
    // The parent's identifier in the file (the subject's ID or an earlier section's):
    // a section numbered 0 has its parent's full number, so only this tells them apart.
    // Older files lack it.
    std::optional<int> ParentID;
};

// The link kinds of a subject file, in the order of the export's link types 1..6 (0 and 1
// both give DE).
enum class DELinkKind { DE, CoreDE, VPTG, Sbj, EXDE, IntrDE };

struct DELink {
    DELinkKind Kind = DELinkKind::DE;
    int IsInLink = 0;     // DE links only
    QString DENum;        // full number of the unit the link starts from
    QString LinkedNum;    // full number of the far end
    QString SubjectName;  // CoreName, SubjectName; empty for DE, VPTG, Sbj
    // Links to units of other subjects and programmes (EXDE, IntrDE), optional in the
    // file: the link is stored from the far end ("IsInLink" 0), and the far end's system
    // ("MPName", a subject's only).
    bool FromFar = false;
    QString MPName;
    // Files of this version always say the stored direction ("IsInLink" 1 or 0) of such a
    // link; an older file does not, nor the far end's system: it cannot name the far end
    // for sure.
    bool Stated = true;
    // The far end's text (optional, older files lack it): where the far tree is numbered
    // otherwise here, the text tells which item the link means.
    QString LinkedName{};
};

struct SubjectFile {
    bool HasRow = false;  // the subject's attributes are there
    int ID = 0;
    QString Name;
    std::optional<int> EduStage;
    std::optional<int> EduLevel;
    QString FullNum;
    std::optional<int> MPID;
    QString MPName;
    std::optional<int> MPType;
    std::optional<int> SbjLinkID;
    QString SbjLinkName;
    QList<SubjectDE> DEs;
    QList<SubjectPara> Paras;
    QList<DELink> Links;  // in the order met; written grouped by kind, kinds in first-met order
};

// ---- krv3_vptgs.xml ---------------------------------------------------------------------

struct VptgConcrete {
    std::optional<int> ID;
    QString Name;
    int Num = 0;
};

struct Vptg {
    std::optional<int> ID;
    QString Name;
    QString FullNum;
    int Num = 0;
    std::optional<int> BlummID;
    int EduLevelID = 0;
    int ReqTag = 0;
    QList<VptgConcrete> Concretes;
};

struct VptgFolder {
    std::optional<int> ID;
    QString Name;
    int Num = 0;
    int ReqTag = 0;
    QString ParentFullNum;
    QString FullNum;
    QList<Vptg> VPTGS;
    // Level of inclusion (optional, older files lack it: a new folder then gets the
    // default, a kept one keeps its own).
    std::optional<int> EduLevelID;
};

enum class VptgLinkKind { VPTG, VTG };

struct VptgLink {
    VptgLinkKind Kind = VptgLinkKind::VPTG;
    QString VPTGNum;
    QString LinkedNum;  // LinkVPTGNum or VTGNum
    // A planned result of another set (optional, older files lack it): the subject or
    // programme of that set by name, and its system by name (empty for a programme).
    QString LinkSubjectName;
    QString LinkMPName;
    // Files of this version name the far end's set: another set by its subject, the own set
    // by "OwnSet" 1. An older file does neither, so its far end may be in any set.
    bool SetStated = true;
    // The far end's text (optional, older files lack it).
    QString LinkedName{};
};

struct VptgSetFile {
    bool HasRow = false;
    int ID = 0;
    QString Name;
    QString SubjectName;
    QString MPName;
    QList<Vptg> VPTGS;
    QList<VptgFolder> Folders;
    QList<VptgLink> Links;
};

// ---- krv3_themeplans.xml ----------------------------------------------------------------

struct TPDE {
    std::optional<int> ID;
    QString Name;
    QString FullNum;
    int Pos = 0;
};

struct ThemeWork {
    std::optional<int> ID;
    QString Name;
    int Num = 0;
    int ItemType = 0;
    double Hours = 0;
};

struct Theme {
    std::optional<int> ID;
    QString Name;
    int Num = 0;
    double Hours = 0;
    int ParallelNum = 0;
    QString ThemeText;
    QList<TPDE> TPDes;
    QList<ThemeWork> ThemeItems;
};

struct ParallelHours {
    int Num = 0;
    int Hours = 0;
};

struct ThemePlanData {
    int ID = 0;
    bool HasRow = false;  // the plan's row was there: Name and ApplyYear at least
    QString Name;
    std::optional<QString> TeacherName;
    int ApplyYear = 0;
    std::optional<QString> Note;
    std::optional<QString> TeacherCategory;
    std::optional<QString> StudyProgram;
    std::optional<QString> ProgramEditor;
    std::optional<QString> SubjectSystem;
    QList<ParallelHours> Parallels;
    QList<Theme> Themes;
};

struct TPBandFile {
    bool HasRow = false;
    int ID = 0;
    QString Name;
    int Num = 0;
    QString SubjectName;
    int EduStageID = 0;
    int GroupsCount = 0;
    int SubjectTypeID = 0;
    QList<ThemePlanData> ThemePlans;
};

// ---- The three kinds --------------------------------------------------------------------

inline const QString SubjectEntry = QStringLiteral("krv3_subject.xml");
inline const QString VptgEntry = QStringLiteral("krv3_vptgs.xml");
inline const QString ThemePlansEntry = QStringLiteral("krv3_themeplans.xml");

QByteArray writeSubject(const SubjectFile& doc, const QLocale& locale = QLocale());
QByteArray writeVptgSet(const VptgSetFile& doc, const QLocale& locale = QLocale());
QByteArray writeTPBand(const TPBandFile& doc, const QLocale& locale = QLocale());

// Parse one document's bytes; ExchangeError names the element and line of the fault.
SubjectFile readSubject(const QByteArray& xml, ReadReport& report, const QLocale& locale = QLocale());
VptgSetFile readVptgSet(const QByteArray& xml, ReadReport& report, const QLocale& locale = QLocale());
TPBandFile readTPBand(const QByteArray& xml, ReadReport& report, const QLocale& locale = QLocale());

// The kind's entry of an archive, parsed; ExchangeError names the file and the entry.
SubjectFile loadSubject(const QString& path, ReadReport& report, const QLocale& locale = QLocale());
VptgSetFile loadVptgSet(const QString& path, ReadReport& report, const QLocale& locale = QLocale());
TPBandFile loadTPBand(const QString& path, ReadReport& report, const QLocale& locale = QLocale());

// Everything an import does before the database, on an archive's bytes (the fuzz entry).
void checkArchiveBytes(const QByteArray& archive);

} // namespace krv3x
