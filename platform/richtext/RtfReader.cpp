/*
 * Reads an RTF byte stream and writes its text, character and paragraph formats, lists, pictures
 * and tables into a QTextDocument at a QTextCursor. RtfReader hands each call to RtfReaderPrivate.
 * Its read() loop sends braces to pushGroup/popGroup, backslashes to parseControl (then handleWord
 * or handleSymbol) and other bytes to textBytes, while a stack of State records the character,
 * paragraph and destination settings of each open group. Text bytes wait in pendingBytes until
 * flushBytes decodes them into runs of equally formatted text. finishParagraph turns those runs
 * into a Para and either writes it at the cursor or files it in a PendingTable, which closeTable
 * lays out through placeCells once text outside the table follows. Header tables (fonts, colours,
 * styles, lists) fill hashes that later formatting reads, and what is skipped or cut off by
 * RtfReader's limits is counted in RtfOmissions.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/richtext/CodePage.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qw {

namespace {

// Layout units: the document works in pixels at 96 dpi, RTF in twips.
constexpr double kTwipsPerPixel = 15.0;

// The kind of group being read; it decides what plain bytes and control words mean in textBytes
// and handleWord. Subgroups inherit it through the State copy in pushGroup, but only the group
// that set it (destOwner) triggers its closing action in onGroupClose.
enum class Dest : unsigned char {
    Normal,
    FontTable,
    ColorTable,
    StyleSheet,
    Pict,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    Pn,
    Object, // skipped, except for its \result
    Shape,  // a drawing: only the text of a text box and its picture are read
    ShapeName,    // the name of a drawing's property (\sn): collected
    ShapePicture, // the value of a drawing's picture property (\sv of pib)
    FieldInst,    // a field's instruction: collected, its result is the text
    LevelText,    // a list level's number pattern: collected
    ListText,     // a list paragraph's label as shown: collected
};

// Only Png and Jpeg are decoded by endPicture; a picture of kind Other or None is counted among
// the pictures left out.
enum class PictKind : unsigned char { None, Png, Jpeg, Other };

// The numbering style of a rich-edit (\pn) paragraph. makePara builds a list key as style * 16 +
// level, so two \pn styles at the same level land in different lists.
enum PnStyle { PnNone = 0, PnBullet, PnDecimal, PnLowerAlpha, PnUpperAlpha, PnLowerRoman, PnUpperRoman };

// Character settings of a group. currentFormat turns them into a QTextCharFormat; \plain resets
// all of them except `note`.
struct CharProps {
    int font = -1; // -1: the document's default font
    // Font size in half points as \fs gives it; 24 is 12 points, and currentFormat halves it.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool deleted = false; // deleted with tracked changes
    bool caps = false;
    // Indices into the colour table; 0, an index past its end or an entry without components
    // leaves the colour unset in currentFormat.
    int fg = 0;
    int bg = 0;
    int valign = 0; // 1 superscript, 2 subscript
    int note = 0;     // text of a footnote or endnote (RtfNoteKind)
    int noteMark = 0; // the mark a note is numbered with
    int noteNumber = 0; // its number: marks side by side stay apart
};

// Paragraph settings of a group, reset as a whole by \pard. Lengths are in twips and makePara
// divides them by kTwipsPerPixel.
struct ParaProps {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    // Left, right and first-line indents and space before/after, all in twips. sl is the line
    // spacing: positive a minimum, negative an exact height, or with slMult a multiple of 240
    // twips.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool inTable = false;
    bool pageBefore = false;
    // Stylesheet number; makePara looks a heading up only for numbers above 0.
    int style = 0;
    int outline = -1;
    // List override number (\ls), clamped to 0..0xFFFF; 0 means the paragraph is in no list-table
    // list.
    int ls = 0;
    int ilvl = 0;
    int pnStyle = PnNone;
    int pnLevel = 0;
    bool rtl = false;
};

// One entry per open group. pushGroup copies the parent's entry, so settings inherit, and popping
// the group restores the parent's settings.
struct State {
    CharProps ch;
    ParaProps para;
    Dest dest = Dest::Normal;
    bool destOwner = false; // this group set `dest` (rather than inheriting it)
    // Text of a note or a text box: it stays in the paragraph where it stands, its own
    // paragraphs become lines, and it opens no table.
    bool inlineText = false;
    bool inlineOwner = false;
    int uc = 1;
};

// A font-table entry as addFont stores it.
struct FontDef {
    QString name;
    int codePage = 0; // 0: the document's code page
    bool symbol = false; // the symbol font: its codes stand for the characters it shows
};

// A stylesheet entry; outline comes from \outlinelevel inside the style's definition.
struct StyleDef {
    QString name;
    int outline = -1;
};

// One level of a list definition. nfc is the number format code read from \levelnfc; styleFromNfc
// maps it and makePara treats 255 as a level without a number.
struct ListLevelDef {
    int nfc = 0;
    // The level's number is the level's own followed by a point ("3."), as a list of the
    // editor shows and writes it. Another ("1.2.", "a)") stays in the text as its label.
    bool plainNumber = true;
};

// A list from the list table; handleWord adds at most 9 levels.
struct ListDef {
    int id = 0;
    std::vector<ListLevelDef> levels;
};

// Tables of a document hold a few dozen entries; outside input may claim more.
constexpr int kMaxTableEntries = 4096;

// True while the hash holds fewer than kMaxTableEntries entries, or when the key is already there,
// so redefining an existing entry still works once the table is full. Example: with 4096 fonts
// stored, \f3 replaces font 3 but a new \f5000 is dropped.
template <typename Hash>
bool roomFor(const Hash& hash, int key)
{
    return hash.size() < kMaxTableEntries || hash.contains(key);
}

// A stretch of text with one format. gen is formatGen at the time the run was made: appendText
// extends the last run only when the generation matches, so formats are not compared per
// character. Image runs carry gen 0 and are never extended.
struct Run {
    QTextCharFormat fmt;
    QString text;
    quint64 gen = 0;
    bool image = false;
};

// Which list a paragraph belongs to. key identifies the list within its kind: ls * 16 + ilvl for
// kind 1, pnStyle * 16 + pnLevel for kind 2; indent is the level plus one.
struct ListRef {
    int kind = 0; // 0 none, 1 list table (\ls), 2 rich-edit form (\pn)
    int key = 0;
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    int indent = 1;
};

// A finished paragraph held until writePara puts it in the document, either at once or later as
// part of a table cell.
struct Para {
    QTextBlockFormat bf;
    ListRef list;
    std::vector<Run> runs;
};

struct Cell {
    std::vector<Para> paras;
};

// How a row defines one of its cells, up to its \cellx.
struct CellDef {
    // Right edge of the cell in twips from the row's left, from \cellx clamped to 0..31680.
    int right = 0;
    int shade = 0;  // colour-table index, 0 none
    int hmerge = 0; // 1 first of cells merged across, 2 merged into the cell before
    int vmerge = 0; // 1 first of cells merged down, 2 merged into the cell above
    int pad[4] = {-1, -1, -1, -1}; // left, top, right, bottom in twips; -1 the table's
};

// cells follow the \cell marks read, defs the row's \cellx definitions; the two counts can differ
// and placeCells reconciles them.
struct Row {
    std::vector<Cell> cells;
    std::vector<CellDef> defs;
};

// Rows are gathered here and inserted together by closeTable, because the column grid is known
// only once every row's edges have been read.
struct PendingTable {
    QTextTableFormat format;
    std::vector<Row> rows;
    int columns = 0; // of the widest row
    // No more rows fit: what the table holds further is dropped.
    bool full = false;
};

// Control words the reader acts on; several words share one value (\clpadl to \clpadb all map to
// ClPad, and paddingSide picks the side from the word).
enum class Kw : unsigned char {
    Unknown,
    // destinations
    Rtf, FontTbl, ColorTbl, StyleSheet, Pict, ShpPict, ListTable, List, ListLevel, ListOverrideTable,
    ListOverride, Pn, Field, FldRslt, Object, Result, SkipDest,
    // document
    Ansi, AnsiCpg, Mac, Pc, Pca, Deff, Uc, U, Bin,
    // fonts and colours
    F, FCharset, Cpg, Red, Green, Blue,
    // character
    Plain, B, I, Ul, UlNone, Strike, Fs, Cf, Cb, Highlight, ChCbPat, Super, Sub, NoSuperSub, V, Deleted, Caps,
    // paragraph
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, S, OutlineLevel, Ls, Ilvl, Intbl, Itap, PageBB,
    Par, Sect, Line, Tab, Page, Cell, Row, NestCell, NestRow,
    // tables
    Trowd, Cellx, Trgaph, BorderWord, ClCbPat, ClMgf, ClMrg, ClVmgf, ClVmrg, ClPad, ClPadF, TrPadd, TrPaddF,
    RtlPar, LtrPar,
    // notes, drawings and what is counted as left out
    Footnote, FtnAlt, ChFtn, Shp, ShpInst, ShpTxt, ShpRslt, ShpProp, ShpName, ShpValue, FldInst, LevelText, ListText, HeaderDest, AnnotationDest,
    // lists
    ListId, LevelNfc, PnLvlBlt, PnLvlBody, PnLvlCont, PnLvl, PnDec, PnLcLtr, PnUcLtr, PnLcRm, PnUcRm,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
    // special characters
    EmDash, EnDash, EmSpace, EnSpace, QmSpace, Bullet, LQuote, RQuote, LDblQuote, RDblQuote, Zwj, Zwnj,
    LtrMark, RtlMark,
};

// Built once on first use. Keys are views of string literals, which live for the whole program, so
// the views stay valid.
const std::unordered_map<std::string_view, Kw>& keywords()
{
    static const std::unordered_map<std::string_view, Kw> table = [] {
        std::unordered_map<std::string_view, Kw> t = {
            {"rtf", Kw::Rtf}, {"fonttbl", Kw::FontTbl}, {"colortbl", Kw::ColorTbl},
            {"stylesheet", Kw::StyleSheet}, {"pict", Kw::Pict}, {"shppict", Kw::ShpPict},
            {"listtable", Kw::ListTable}, {"list", Kw::List}, {"listlevel", Kw::ListLevel},
            {"listoverridetable", Kw::ListOverrideTable}, {"listoverride", Kw::ListOverride},
            {"pn", Kw::Pn}, {"field", Kw::Field}, {"fldrslt", Kw::FldRslt}, {"object", Kw::Object},
            {"result", Kw::Result},
            {"ansi", Kw::Ansi}, {"ansicpg", Kw::AnsiCpg}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
            {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U}, {"bin", Kw::Bin},
            {"f", Kw::F}, {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg},
            {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
            {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul}, {"ulnone", Kw::UlNone},
            {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"fs", Kw::Fs}, {"cf", Kw::Cf}, {"cb", Kw::Cb},
            {"highlight", Kw::Highlight}, {"chcbpat", Kw::ChCbPat}, {"super", Kw::Super}, {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub}, {"v", Kw::V}, {"deleted", Kw::Deleted}, {"caps", Kw::Caps},
            {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
            {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri}, {"fi", Kw::Fi},
            {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"sl", Kw::Sl}, {"slmult", Kw::SlMult}, {"s", Kw::S},
            {"outlinelevel", Kw::OutlineLevel}, {"ls", Kw::Ls}, {"ilvl", Kw::Ilvl}, {"intbl", Kw::Intbl},
            {"itap", Kw::Itap}, {"pagebb", Kw::PageBB},
            {"par", Kw::Par}, {"sect", Kw::Sect}, {"line", Kw::Line}, {"tab", Kw::Tab}, {"page", Kw::Page},
            {"cell", Kw::Cell}, {"row", Kw::Row}, {"nestcell", Kw::NestCell}, {"nestrow", Kw::NestRow},
            {"trowd", Kw::Trowd}, {"cellx", Kw::Cellx}, {"trgaph", Kw::Trgaph}, {"clcbpat", Kw::ClCbPat},
            {"clmgf", Kw::ClMgf}, {"clmrg", Kw::ClMrg}, {"clvmgf", Kw::ClVmgf}, {"clvmrg", Kw::ClVmrg},
            {"clpadl", Kw::ClPad}, {"clpadt", Kw::ClPad}, {"clpadr", Kw::ClPad}, {"clpadb", Kw::ClPad},
            {"clpadfl", Kw::ClPadF}, {"clpadft", Kw::ClPadF}, {"clpadfr", Kw::ClPadF}, {"clpadfb", Kw::ClPadF},
            {"trpaddl", Kw::TrPadd}, {"trpaddt", Kw::TrPadd}, {"trpaddr", Kw::TrPadd}, {"trpaddb", Kw::TrPadd},
            {"trpaddfl", Kw::TrPaddF}, {"trpaddft", Kw::TrPaddF}, {"trpaddfr", Kw::TrPaddF},
            {"trpaddfb", Kw::TrPaddF}, {"rtlpar", Kw::RtlPar}, {"ltrpar", Kw::LtrPar},
            {"footnote", Kw::Footnote}, {"ftnalt", Kw::FtnAlt}, {"chftn", Kw::ChFtn}, {"shp", Kw::Shp},
            {"shpinst", Kw::ShpInst}, {"shptxt", Kw::ShpTxt}, {"shprslt", Kw::ShpRslt}, {"sp", Kw::ShpProp}, {"sn", Kw::ShpName},
            {"sv", Kw::ShpValue}, {"fldinst", Kw::FldInst}, {"leveltext", Kw::LevelText},
            {"listtext", Kw::ListText}, {"annotation", Kw::AnnotationDest},
            {"listid", Kw::ListId}, {"levelnfc", Kw::LevelNfc}, {"levelnfcn", Kw::LevelNfc},
            {"pnlvlblt", Kw::PnLvlBlt}, {"pnlvlbody", Kw::PnLvlBody}, {"pnlvlcont", Kw::PnLvlCont},
            {"pnlvl", Kw::PnLvl}, {"pndec", Kw::PnDec}, {"pnlcltr", Kw::PnLcLtr}, {"pnucltr", Kw::PnUcLtr},
            {"pnlcrm", Kw::PnLcRm}, {"pnucrm", Kw::PnUcRm},
            {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"wmetafile", Kw::OtherBlip},
            {"emfblip", Kw::OtherBlip}, {"dibitmap", Kw::OtherBlip}, {"wbitmap", Kw::OtherBlip},
            {"macpict", Kw::OtherBlip}, {"pmmetafile", Kw::OtherBlip},
            {"picw", Kw::PicW}, {"pich", Kw::PicH}, {"picwgoal", Kw::PicWGoal}, {"pichgoal", Kw::PicHGoal},
            {"picscalex", Kw::PicScaleX}, {"picscaley", Kw::PicScaleY},
            {"emdash", Kw::EmDash}, {"endash", Kw::EnDash}, {"emspace", Kw::EmSpace}, {"enspace", Kw::EnSpace},
            {"qmspace", Kw::QmSpace}, {"bullet", Kw::Bullet}, {"lquote", Kw::LQuote}, {"rquote", Kw::RQuote},
            {"ldblquote", Kw::LDblQuote}, {"rdblquote", Kw::RDblQuote}, {"zwj", Kw::Zwj}, {"zwnj", Kw::Zwnj},
            {"ltrmark", Kw::LtrMark}, {"rtlmark", Kw::RtlMark},
        };
        // Border words only mark that the row has borders. emplace leaves any word already in the
        // table as it is.
        for (const char* w : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr", "trbrdrt", "trbrdrl", "trbrdrb",
                              "trbrdrr", "trbrdrh", "trbrdrv"})
            t.emplace(w, Kw::BorderWord);
        // Page headers and footers: left out, and counted.
        for (const char* w : {"header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf"})
            t.emplace(w, Kw::HeaderDest);
        // Destinations whose content is not part of the text.
        for (const char* w : {"info", "pntext", "pntxta",
                              "pntxtb", "levelnumbers", "listname", "lfolevel",
                              "nonshppict", "nonesttables", "xe", "tc", "txe", "rxe", "author", "operator", "title",
                              "subject", "keywords", "comment", "doccomm", "company", "manager", "category",
                              "creatim", "revtim", "printim", "buptim", "template", "ftnsep", "ftnsepc",
                              "ftncn", "aftnsep", "aftnsepc", "aftncn", "atnid", "atnauthor", "atntime",
                              "atnref", "atndate", "atnicn", "objdata", "objclass", "objname", "revtbl",
                              "rsidtbl", "filetbl", "generator", "themedata", "colorschememapping",
                              "datastore", "latentstyles", "xmlnstbl", "pgdsctbl", "docvar", "userprops",
                              "private", "fchars", "lchars", "bkmkstart", "bkmkend", "picprop", "blipuid",
                              "mmathPr", "hlinkbase", "nesttableprops", "txfieldtext", "falt", "panose",
                              "fname", "listpicture", "pnseclvl", "do",
                              "background"})
            t.emplace(w, Kw::SkipDest);
        return t;
    }();
    return table;
}

// Maps a level's number format code to a Qt list style: codes 1 to 4 to roman and alphabetic
// styles, 23 to a disc, any other code to decimal.
QTextListFormat::Style styleFromNfc(int nfc)
{
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    default: return QTextListFormat::ListDecimal;
    }
}

// PnNone and PnBullet fall to the default, a disc.
QTextListFormat::Style styleFromPn(int pn)
{
    switch (pn) {
    case PnDecimal: return QTextListFormat::ListDecimal;
    case PnLowerAlpha: return QTextListFormat::ListLowerAlpha;
    case PnUpperAlpha: return QTextListFormat::ListUpperAlpha;
    case PnLowerRoman: return QTextListFormat::ListLowerRoman;
    case PnUpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
    }
}

// Takes the name before its first comma, trimmed and lower-cased, and accepts either prefix
// followed by a whole number from 1 to 6. Example: "Heading 2,h2" becomes "heading 2" and gives 2;
// "heading 7" gives 0.
int headingFromStyleName(const QString& name)
{
    // "heading 1" (word processors also write aliases after a comma).
    QString n = name.section(QLatin1Char(','), 0, 0).trimmed().toLower();
    for (const QString& prefix : {QStringLiteral("heading "), QStringLiteral("заголовок ")}) {
        if (n.startsWith(prefix)) {
            bool ok = false;
            const int level = n.mid(prefix.size()).toInt(&ok);
            if (ok && level >= 1 && level <= 6)
                return level;
        }
    }
    return 0;
}

// -1 marks a byte that is not a hex digit, which callers skip.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII letters only: a control word ends at the first byte outside them.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The side a padding word (\clpadl, \trpaddfb...) names by its last letter: left, top,
// right, bottom.
int paddingSide(std::string_view word)
{
    // Example: "trpaddfb" ends in 'b' and gives 3; 'l' and any other last letter give 0.
    switch (word.back()) {
    case 't': return 1;
    case 'r': return 2;
    case 'b': return 3;
    default: return 0;
    }
}

// Endnotes are numbered i, ii, iii as word processors number them.
QString romanNumber(int n)
{
    // Greedy subtraction from the largest value down; the 64-character cap bounds the loop for
    // huge numbers, and 0 or a negative number gives an empty string. Example: 14 takes "x" then
    // "iv", giving "xiv".
    static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                        {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                        {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                        {1, "i"}};
    QString out;
    for (const auto& [value, letters] : parts) {
        for (; n >= value && out.size() < 64; n -= value)
            out += QLatin1String(letters);
    }
    return out;
}

// The characters the symbol font shows for its codes 0x20 to 0xFF (0 where it shows none).
// A text stores them as these characters, so it reads the same in any font.
char16_t symbolCharacter(unsigned char code)
{
    // Two tables of 96 entries each, one for codes 0x20 to 0x7F and one for 0xA0 to 0xFF; indices
    // are the code minus the table's first code.
    static const char16_t low[] = {
        0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
        0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
        0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
        0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
        0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
        0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
        0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
        0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0};
    static const char16_t high[] = {
        0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
        0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
        0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
        0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
        0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
        0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
        0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,      0x232A, 0x222B, 0x2320,
        0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};
    // The sizes guarantee that both lookups below stay in range.
    static_assert(std::size(low) == 0x60 && std::size(high) == 0x60);
    if (code >= 0x20 && code < 0x80)
        return low[code - 0x20];
    if (code >= 0xA0)
        return high[code - 0xA0];
    // Codes below 0x20 and from 0x80 to 0x9F have no character.
    return 0;
}

} // namespace

// All state of one read: input pointers, the group stack, document tables, the paragraph being
// built and the table being gathered.
class RtfReaderPrivate {
public:
    RtfReaderPrivate(const QTextCursor& c, bool whole)
        : cursor(c)
        , wholeDocument(whole)
    {
        stack.reserve(64);
    }

    bool read(const QByteArray& rtf);

    // Where output goes. placeCells moves it into each cell it fills, and closeTable sets it after
    // the table.
    QTextCursor cursor;
    // When false, an empty last paragraph at the end of input is not written, so text inserted
    // into an existing document gets no blank paragraph.
    bool wholeDocument;
    QString error;
    RtfOmissions omitted;

private:
    // input
    const char* begin = nullptr;
    const char* p = nullptr;
    const char* end = nullptr;
    // Set when the document's outermost group closes; the read loop then stops.
    bool finished = false;
    // Only the first failure is recorded; later calls to fail keep its message.
    bool failed = false;

    // parser state
    std::vector<State> stack;
    // Set by \* and consumed by the next control word; group boundaries clear it.
    bool pendingStar = false;
    int ucSkip = 0;
    // Bytes waiting to be decoded as one piece, so multi-byte code pages decode correctly across
    // \'hh codes.
    std::string pendingBytes; // keeps its capacity between flushes
    char16_t pendingHigh = 0;

    // document tables
    int docCodePage = CodePage::Cyrillic;
    int defaultFont = 0;
    QHash<int, FontDef> fonts;
    std::vector<QColor> colors;
    QHash<int, StyleDef> styles;
    QHash<int, ListDef> lists;
    QHash<int, int> listOverrides; // \ls number -> \listid

    // table entries being read
    int fontNum = 0;
    int fontCodePage = 0;
    bool fontSymbolSet = false; // \fcharset2
    QString fontName;
    int styleNum = 0;
    int styleOutline = -1;
    QString styleName;
    // Components of the colour entry being read. Without any component (colorSet false) the entry
    // becomes an invalid QColor, which currentFormat and placeCells skip.
    int colorParts[3] = {0, 0, 0};
    bool colorSet = false;
    ListDef listDef;
    int overrideListId = 0;
    int overrideLs = 0;

    // picture being read
    PictKind pictKind = PictKind::None;
    QByteArray pictData;
    // The first hex digit of a picture byte, or -1 when none is pending.
    int pictNibble = -1;
    // Once the picture outgrows MaxPictureSize its data is dropped and the rest of it ignored; the
    // next \pict clears the flag.
    bool pictTooBig = false;
    int picW = 0, picH = 0, picWGoal = 0, picHGoal = 0, picScaleX = 100, picScaleY = 100;
    // Pixel bytes of all pictures decoded so far; endPicture passes what remains of
    // MaxDecodedImagesTotal to decodePicture as its budget.
    qsizetype decodedImageBytes = 0;

    // output
    std::vector<Run> runs;
    // Cached format of the current character settings. formatValid goes false on every character
    // change, and formatGen grows only when the rebuilt format differs from the cached one.
    QTextCharFormat format;
    bool formatValid = false;
    quint64 formatGen = 0;
    // Set by \page outside a table; makePara puts the break before the next paragraph and clears
    // it.
    bool pendingPageBreak = false;
    // One list per list-table key, so paragraphs of the same list join it even with other text
    // between them. QPointer turns null when the list is deleted.
    QHash<int, QPointer<QTextList>> wordLists;
    // The rich-edit list being continued; writePara drops it when a paragraph of another kind is
    // written, so such a list runs only over consecutive paragraphs.
    QPointer<QTextList> pnList;
    int pnKey = -1;

    // tables
    std::vector<CellDef> rowDefs;
    CellDef nextDef;             // the cell being defined, up to its \cellx
    int nextPadUnit[4] = {-1, -1, -1, -1}; // \clpadf*: 3 twips, 0 none, -1 not said
    int rowPad[4] = {-1, -1, -1, -1};      // the row's padding for cells without their own
    int rowPadUnit[4] = {-1, -1, -1, -1};
    bool rowOpen = false;        // the table's last row is the one being read
    // Whether any border word came since \trowd; read when a table opens.
    bool rowBorders = false;
    // The \trgaph value in twips (108 when none is given), used as the cell padding of a table
    // when it opens.
    int rowGap = 108;
    // Non-null while a table's rows are being gathered.
    std::unique_ptr<PendingTable> table;
    // Set when a \cell or \row ends: ensureCell opens the next cell or row for the next paragraph
    // and clears them.
    bool cellDone = false;
    bool rowDone = false;
    // Cells all further tables of the document may still hold; placeCells subtracts each table's
    // cells.
    qint64 cellsLeft = RtfReader::MaxDocumentCells;
    // Paragraph marks so far, checked against MaxParagraphs.
    qint64 paragraphs = 0;

    // what is left out as it is read: the kind of the passage being left out (hidden text,
    // deleted text), so that a passage counts once
    int leftOutPassage = 0;
    // drawings and fields
    QByteArray destWords;    // the property name (\sn) or field instruction being read
    QByteArray shapeProperty; // the name of the property whose value (\sv) comes next
    QString listLabel;        // the label of the paragraph being read, as shown (\listtext)
    bool shapeRead = false;  // the drawing's picture or text was read: its result is a copy

    // notes and text boxes
    bool inlineBreak = false; // a paragraph of a note or text box ended: a line before more text
    // Footnote and endnote marks numbered so far.
    int footnotes = 0;
    int endnotes = 0;
    // The product is taken in 64 bits so huge counts cannot overflow. Example: 1000 rows of 50
    // columns are 50,000 cells, checked against the per-table limit and the cells the document has
    // left.
    bool tableFits(qsizetype rows, qsizetype columns) const
    {
        const qint64 cells = qint64(rows) * columns;
        return cells <= RtfReader::MaxTableCells && cells <= cellsLeft;
    }

    // Valid once the first group is open; read() accepts only input starting with "{\rtf", and
    // popGroup keeps the document group.
    State& cur() { return stack.back(); }

    void fail(const QString& message);
    // Stores the font being read, if it has a name and room. It is marked as the symbol font only
    // when \fcharset2 was given and the name is "Symbol" in any case.
    void addFont()
    {
        const QString name = fontName.trimmed();
        if (!name.isEmpty() && roomFor(fonts, fontNum))
            fonts.insert(fontNum, FontDef{name, fontCodePage,
                                          fontSymbolSet && name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0});
        fontName.clear();
    }
    // Stores the style being read if it has a name and the table has room.
    void addStyle()
    {
        const QString name = styleName.trimmed();
        if (!name.isEmpty() && roomFor(styles, styleNum))
            styles.insert(styleNum, StyleDef{name, styleOutline});
        styleName.clear();
    }
    // Byte position in the input, reported in error messages.
    qsizetype offset() const { return p - begin; }

    void pushGroup();
    void popGroup();
    void onGroupClose(const State& closing);
    void skipGroup();
    void parseControl();
    void handleWord(std::string_view word, bool hasParam, int param);
    void handleSymbol(char c);
    void setDest(Dest dest);
    void textBytes();

    int codePageNow() const;
    void flushBytes();
    void emitString(const QString& text);
    void emitUnicode(char32_t u);
    void appendText(QString text);
    void charChanged() { formatValid = false; }
    QTextCharFormat currentFormat();

    void finishParagraph(int how);
    Para makePara();
    void writePara(Para& para);
    std::vector<Para>* ensureCell();
    void closeTable();
    void placeCells(PendingTable& t, QTextTable*& qtable);
    void startInline(State& s);
    // Counts text left out as hidden or deleted, once for each passage; false for text kept.
    bool leftOutText();
    bool symbolFontNow() const;
    void emitNoteMark();
    QTextList* listFor(const ListRef& ref);
    void endPicture();
    void finishDocument();
};

// How a paragraph ends. finishParagraph treats EndCell and EndRow as table paragraphs whatever
// \intbl says, and EndDoc writes the last paragraph without opening a new block.
enum ParEnd { EndPar, EndCell, EndRow, EndDoc };

// Marks the rest of the text as unread in the omissions and builds the message with the byte
// offset where reading stopped.
void RtfReaderPrivate::fail(const QString& message)
{
    if (!failed) {
        failed = true;
        omitted.stopped = true;
        error = QStringLiteral("Ошибка RTF (позиция %1): %2").arg(offset()).arg(message);
    }
}

namespace {

qint64 pixelBytes(QSize size)
{
    // Four bytes per pixel, multiplied in 64 bits.
    return qint64(size.width()) * size.height() * 4;
}

// The size a picture of `size` keeps: its own, or one scaled down to below the reader's limit
// with room for its PNG form (a byte a row more than its pixels, and zlib's blocks).
QSize fittedSize(QSize size)
{
    // Scales both sides by the square root of the ratio so the area fits the budget, keeping 1/16
    // spare. Example: a 2000x1000 picture needing four times the limit scales by sqrt(0.9375 / 4)
    // ≈ 0.484 to 968x484.
    if (pixelBytes(size) <= RtfReader::MaxDecodedImageBytes)
        return size;
    const double budget = double(RtfReader::MaxDecodedImageBytes) * 15 / 16;
    const double factor = std::sqrt(budget / double(pixelBytes(size)));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

// Pictures with more pixels than this are not decoded at all, not even to scale them down.
constexpr qint64 kLargestScaled = RtfReader::MaxDecodedImageBytes * 4;

} // namespace

// One part per non-zero count, in a fixed order, joined with "; "; empty when nothing was left
// out.
QString RtfOmissions::text() const
{
    QStringList parts;
    if (tableRows > 0)
        parts << QStringLiteral("строки таблиц сверх %1 ячеек (%2)").arg(RtfReader::MaxTableCells).arg(tableRows);
    if (pictures > 0)
        parts << QStringLiteral("рисунки, которые не удалось прочитать (%1)").arg(pictures);
    if (scaledPictures > 0)
        parts << QStringLiteral("полный размер рисунков: они показаны уменьшенными (%1)").arg(scaledPictures);
    if (headers > 0)
        parts << QStringLiteral("колонтитулы (%1)").arg(headers);
    if (comments > 0)
        parts << QStringLiteral("примечания (%1)").arg(comments);
    if (hidden > 0)
        parts << QStringLiteral("скрытый текст (%1)").arg(hidden);
    if (deleted > 0)
        parts << QStringLiteral("текст, удалённый при рецензировании (%1)").arg(deleted);
    if (links > 0)
        parts << QStringLiteral("адреса ссылок (%1)").arg(links);
    if (nestedCells > 0)
        parts << QStringLiteral("ячейки вложенных таблиц (%1)").arg(nestedCells);
    if (stopped)
        parts << QStringLiteral("текст после места ошибки");
    return parts.join(QStringLiteral("; "));
}

// Reads only the header's size first, so pictures too large to scale are refused without decoding
// them. A negative budget means no budget. If the reader ignores the scaled size, the image is
// scaled afterwards; `stored` receives the original size only when decoding succeeds.
QImage decodePicture(const QByteArray& data, const char* format, QSize* stored, qint64 budget)
{
    if (data.isEmpty() || data.size() > RtfReader::MaxPictureSize)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || pixelBytes(size) > kLargestScaled)
        return {};
    const QSize target = fittedSize(size);
    if (budget >= 0 && pixelBytes(target) > budget)
        return {};
    if (target != size)
        reader.setScaledSize(target);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (stored)
        *stored = size;
    return image;
}

// The first 20 hex digits of the data's SHA-1, so identical picture data gets the same resource
// name.
QString pictureName(const QByteArray& data)
{
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("rtfimg:") + QString::fromLatin1(hash);
}

// The same fitting as decoding, for an image already in memory; a null image has size 0x0, fits as
// it is and reports no scaling.
QImage fitPicture(const QImage& image, bool* scaled)
{
    const QSize target = fittedSize(image.size());
    if (scaled)
        *scaled = target != image.size();
    if (image.isNull() || target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool RtfReaderPrivate::read(const QByteArray& rtf)
{
    begin = rtf.constData();
    p = begin;
    end = begin + rtf.size();
    // Pointers are set before this check so the error reports offset 0.
    if (rtf.size() > RtfReader::MaxInputSize) {
        fail(QStringLiteral("документ слишком велик"));
        return false;
    }
    // The document may follow blanks, never anything else.
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    if (end - p < 5 || std::memcmp(p, "{\\rtf", 5) != 0) {
        fail(QStringLiteral("данные не являются документом RTF"));
        return false;
    }

    // Ends when the document group closes, at the first failure or at the end of the data.
    while (p < end && !finished && !failed) {
        switch (*p) {
        case '{':
            flushBytes();
            ucSkip = 0;
            if (int(stack.size()) >= RtfReader::MaxDepth) {
                fail(QStringLiteral("слишком глубокая вложенность групп"));
                break;
            }
            pushGroup();
            ++p;
            break;
        case '}':
            flushBytes();
            ucSkip = 0;
            ++p;
            popGroup();
            break;
        case '\\':
            parseControl();
            break;
        // Line breaks in the source are not text; only a backslash before one ends a paragraph
        // (handleSymbol).
        case '\r':
        case '\n':
            ++p;
            break;
        default:
            textBytes();
            break;
        }
    }
    if (!finished && !failed)
        fail(QStringLiteral("документ оборван: не закрыто групп: %1").arg(stack.size()));
    // Runs after a failure too, so the text read up to that point is written.
    finishDocument();
    if (!failed && omitted.any())
        error = QStringLiteral("Текст прочитан не полностью. Не прочитаны: ") + omitted.text();
    // True only when nothing at all was left out; without a failure, the error string lists what
    // was.
    return !omitted.any();
}

void RtfReaderPrivate::pushGroup()
{
    // The first group starts from default settings; each later one copies its parent, with the
    // owner flags cleared so only a group that names a destination acts when it closes.
    if (stack.empty()) {
        stack.emplace_back();
    } else {
        State s = stack.back();
        s.destOwner = false;
        s.inlineOwner = false;
        stack.push_back(s);
    }
    pendingStar = false;
}

void RtfReaderPrivate::popGroup()
{
    pendingStar = false;
    // The document group stays: finishDocument() still needs its state.
    if (stack.size() <= 1) {
        finished = true;
        return;
    }
    // Copied before popping so onGroupClose can read the closing group's settings while cur() is
    // already the parent.
    State closing = stack.back();
    stack.pop_back();
    onGroupClose(closing);
    // The parent's character settings may differ from the closed group's, so the cached format is
    // rebuilt.
    charChanged();
}

void RtfReaderPrivate::onGroupClose(const State& closing)
{
    // Cleared so a note's last paragraph mark adds no line before the text after the note.
    if (closing.inlineOwner)
        inlineBreak = false; // the last paragraph of a note needs no line after it
    switch (closing.dest) {
    // Runs for every closing group in the font table, including the per-font subgroups, so an
    // entry without a ';' is still stored.
    case Dest::FontTable:
        addFont();
        break;
    case Dest::StyleSheet:
        addStyle();
        // The next style starts without the number or outline level of this one.
        styleNum = 0;
        styleOutline = -1;
        break;
    case Dest::Pict:
        if (closing.destOwner)
            endPicture();
        break;
    case Dest::ShapeName:
        if (closing.destOwner)
            shapeProperty = destWords.trimmed();
        break;
    case Dest::FieldInst:
        // A link keeps its text; its address has no place in the text and is counted. A link
        // to a place in the same text (\l, as in a table of contents) leads nowhere else.
        if (closing.destOwner) {
            const QByteArray words = destWords.simplified();
            if (words.toUpper().startsWith("HYPERLINK") && !words.mid(9).trimmed().startsWith("\\l"))
                ++omitted.links;
        }
        break;
    case Dest::LevelText:
        // The pattern: its length, then its text with the levels' numbers as codes 0 to 8.
        if (closing.destOwner && !listDef.levels.empty()) {
            const char own = char(listDef.levels.size() - 1);
            listDef.levels.back().plainNumber =
                destWords.size() >= 3 && destWords[0] == 2 && destWords[1] == own && destWords[2] == '.';
        }
        break;
    case Dest::List:
        if (closing.destOwner) {
            // A list with an id already stored replaces it.
            if (roomFor(lists, listDef.id))
                lists.insert(listDef.id, listDef);
            listDef = ListDef{};
        }
        break;
    case Dest::ListOverride:
        if (closing.destOwner) {
            if (roomFor(listOverrides, overrideLs))
                listOverrides.insert(overrideLs, overrideListId);
            overrideLs = overrideListId = 0;
        }
        break;
    case Dest::Pn:
        // The \pn group's style and level would be lost with its state, so they are copied to the
        // paragraph around it.
        if (closing.destOwner && cur().dest == Dest::Normal) {
            cur().para.pnStyle = closing.para.pnStyle;
            cur().para.pnLevel = closing.para.pnLevel;
        }
        break;
    default:
        break;
    }
}

// Skips the rest of the current group, its subgroups and any \bin data
// inside, without keeping state for them.
void RtfReaderPrivate::skipGroup()
{
    // Braces are counted without pushing state; escaped characters are stepped over, and \bin data
    // is skipped by its length so braces inside binary bytes do not upset the count. The matching
    // brace pops the group the skipping word stood in, running its closing action.
    flushBytes();
    int depth = 1;
    while (p < end) {
        const char c = *p;
        if (c == '{') {
            ++depth;
            ++p;
        } else if (c == '}') {
            ++p;
            if (--depth == 0) {
                popGroup();
                return;
            }
        } else if (c == '\\') {
            ++p;
            if (p >= end)
                break;
            if (!isLetter(*p)) {
                ++p;
                continue;
            }
            const char* w = p;
            while (p < end && isLetter(*p))
                ++p;
            const bool isBin = (p - w == 3 && std::memcmp(w, "bin", 3) == 0);
            bool neg = false;
            if (p < end && *p == '-') {
                neg = true;
                ++p;
            }
            qint64 n = 0;
            while (p < end && *p >= '0' && *p <= '9') {
                // Digits beyond this cap are read but not added; any such length is longer than
                // the input left and fails below.
                if (n < (qint64(1) << 40))
                    n = n * 10 + (*p - '0');
                ++p;
            }
            if (p < end && *p == ' ')
                ++p;
            if (isBin) {
                if (neg || n > end - p) {
                    fail(QStringLiteral("длина двоичных данных \\bin больше остатка документа"));
                    p = end;
                    return;
                }
                p += n;
            }
        } else {
            ++p;
        }
    }
    fail(QStringLiteral("документ оборван внутри пропускаемой группы"));
}

void RtfReaderPrivate::setDest(Dest dest)
{
    cur().dest = dest;
    cur().destOwner = true;
}

void RtfReaderPrivate::parseControl()
{
    // A control symbol is a backslash and one non-letter; a control word is letters, an optional
    // signed number and an optional space that belongs to it.
    ++p; // backslash
    if (p >= end) {
        fail(QStringLiteral("документ оборван после обратной косой черты"));
        return;
    }
    const char c = *p;
    if (!isLetter(c)) {
        handleSymbol(c);
        return;
    }
    const char* w = p;
    while (p < end && isLetter(*p))
        ++p;
    // Control words are at most 32 letters; longer ones are nobody's words.
    const std::string_view word(w, std::min<size_t>(size_t(p - w), 40));
    bool hasParam = false;
    bool neg = false;
    qint64 value = 0;
    if (p < end && *p == '-') {
        neg = true;
        ++p;
    }
    while (p < end && *p >= '0' && *p <= '9') {
        hasParam = true;
        // The value stops growing past 0x7fffffff and is then clamped. Example: \fs99999999999
        // gives 2147483647, which the \fs case caps at 3276.
        if (value <= 0x7fffffff)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (p < end && *p == ' ')
        ++p;
    value = std::min<qint64>(value, 0x7fffffff);
    const int param = int(neg ? -value : value);

    if (word == "bin") {
        // Binary data follows; its length is outside input and gets checked.
        flushBytes();
        const qint64 n = hasParam ? param : 0;
        if (n < 0 || n > end - p) {
            fail(QStringLiteral("длина двоичных данных \\bin больше остатка документа"));
            p = end;
            return;
        }
        if (ucSkip > 0) {
            --ucSkip;
        } else if (cur().dest == Dest::Pict && !pictTooBig) {
            if (pictData.size() + n > RtfReader::MaxPictureSize) {
                pictTooBig = true;
                pictData.clear();
            } else {
                pictData.append(p, qsizetype(n));
            }
        }
        p += n;
        return;
    }
    if (ucSkip > 0) {
        --ucSkip;
        pendingStar = false;
        return;
    }
    flushBytes();
    handleWord(word, hasParam, param);
}

void RtfReaderPrivate::handleSymbol(char c)
{
    ++p;
    // Two hex digits give one byte. Bad digits still consume two characters but yield nothing. The
    // byte joins pendingBytes in destinations whose text is decoded; a level pattern keeps it raw,
    // other destinations drop it.
    if (c == '\'') {
        if (end - p < 2) {
            fail(QStringLiteral("документ оборван в коде символа \\'"));
            p = end;
            return;
        }
        const int hi = hexValue(p[0]);
        const int lo = hexValue(p[1]);
        p += 2;
        if (ucSkip > 0) {
            --ucSkip;
            return;
        }
        if (hi < 0 || lo < 0)
            return;
        const char byte = char(hi * 16 + lo);
        if (cur().dest == Dest::Normal || cur().dest == Dest::FontTable || cur().dest == Dest::StyleSheet
            || cur().dest == Dest::ListText)
            pendingBytes.push_back(byte);
        else if (cur().dest == Dest::LevelText && destWords.size() < 256)
            destWords.append(byte);
        return;
    }
    // \* only marks the next word; it does not count as a skipped unit.
    if (c == '*') {
        pendingStar = true;
        return;
    }
    if (ucSkip > 0) {
        --ucSkip;
        return;
    }
    flushBytes();
    switch (c) {
    case '\\':
    case '{':
    case '}':
        emitString(QString(QLatin1Char(c)));
        break;
    case '~':
        emitUnicode(0x00A0);
        break;
    case '-':
        emitUnicode(0x00AD);
        break;
    case '_':
        emitUnicode(0x2011);
        break;
    // A backslash before a line break ends the paragraph like \par.
    case '\r':
    case '\n':
        if (cur().dest == Dest::Normal)
            finishParagraph(EndPar);
        break;
    case '\t':
        emitString(QStringLiteral("\t"));
        break;
    default:
        break; // \: \| and the like carry nothing we show
    }
}

void RtfReaderPrivate::handleWord(std::string_view word, bool hasParam, int param)
{
    // Read and cleared first, so the flag never reaches a later word.
    const bool star = pendingStar;
    pendingStar = false;
    const auto& words = keywords();
    const auto it = words.find(word);
    const Kw kw = it == words.end() ? Kw::Unknown : it->second;
    State& s = cur();

    // Destinations first: "\*" marks one we may ignore when we do not know it.
    switch (kw) {
    case Kw::SkipDest:
        skipGroup();
        return;
    case Kw::HeaderDest:
        ++omitted.headers;
        skipGroup();
        return;
    case Kw::AnnotationDest:
        ++omitted.comments;
        skipGroup();
        return;
    // The footnote's group is read inline in the paragraph of its mark. A kind already set (an
    // endnote) is kept.
    case Kw::Footnote:
        if (s.dest != Dest::Normal) {
            skipGroup();
            return;
        }
        startInline(s);
        if (s.ch.note == 0)
            s.ch.note = RtfFootnote;
        charChanged();
        return;
    // A drawing's instructions: only its text box and picture property are read from here on.
    case Kw::ShpInst:
        if (s.dest != Dest::Normal) {
            skipGroup();
            return;
        }
        setDest(Dest::Shape);
        return;
    case Kw::ShpTxt:
        if (s.dest != Dest::Shape) {
            skipGroup();
            return;
        }
        // The text box's text is read as ordinary text, inline; the drawing's result, a copy of
        // it, is then skipped.
        shapeRead = true;
        setDest(Dest::Normal);
        startInline(s);
        return;
    case Kw::Shp:
        // A new drawing: its result is read until its text or picture is found.
        shapeRead = false;
        return;
    case Kw::ShpRslt:
        // What a drawing looks like for readers that do not read drawings: a copy of the
        // picture or text read from it, or all there is of a drawing of another kind.
        if (shapeRead)
            skipGroup();
        return;
    case Kw::ShpProp:
        if (s.dest != Dest::Shape)
            skipGroup();
        return;
    case Kw::ShpName:
        if (s.dest != Dest::Shape) {
            skipGroup();
            return;
        }
        setDest(Dest::ShapeName);
        destWords.clear();
        return;
    case Kw::ShpValue:
        // Of a drawing's properties only its picture is content (not a fill or a texture).
        if (s.dest != Dest::Shape || shapeProperty != "pib") {
            skipGroup();
            return;
        }
        setDest(Dest::ShapePicture);
        return;
    case Kw::FldInst:
        setDest(Dest::FieldInst);
        destWords.clear();
        return;
    case Kw::LevelText:
        if (s.dest != Dest::ListLevel) {
            skipGroup();
            return;
        }
        setDest(Dest::LevelText);
        destWords.clear();
        return;
    case Kw::ListText:
        if (s.dest != Dest::Normal) {
            skipGroup();
            return;
        }
        setDest(Dest::ListText);
        listLabel.clear();
        return;
    case Kw::FontTbl:
        setDest(Dest::FontTable);
        return;
    case Kw::ColorTbl:
        setDest(Dest::ColorTable);
        colorSet = false;
        colorParts[0] = colorParts[1] = colorParts[2] = 0;
        return;
    case Kw::StyleSheet:
        setDest(Dest::StyleSheet);
        return;
    case Kw::Pict:
        if (s.dest == Dest::Shape || s.dest == Dest::ShapeName || s.dest == Dest::FieldInst) {
            skipGroup();
            return;
        }
        if (s.dest == Dest::ShapePicture)
            shapeRead = true;
        setDest(Dest::Pict);
        // Every picture starts with empty data and default size settings.
        pictKind = PictKind::None;
        pictData.clear();
        pictNibble = -1;
        pictTooBig = false;
        picW = picH = picWGoal = picHGoal = 0;
        picScaleX = picScaleY = 100;
        return;
    case Kw::ShpPict:
    // These groups only wrap text that is read as usual, such as the shown result of a field.
    case Kw::Field:
    case Kw::FldRslt:
        return;
    case Kw::ListTable:
        setDest(Dest::ListTable);
        return;
    case Kw::List:
        // Outside the list table an unstarred \list is ignored and a starred one skipped with its
        // group.
        if (s.dest == Dest::ListTable) {
            setDest(Dest::List);
            listDef = ListDef{};
        } else if (star) {
            skipGroup();
        }
        return;
    case Kw::ListLevel:
        if (s.dest == Dest::List) {
            setDest(Dest::ListLevel);
            if (listDef.levels.size() < 9)
                listDef.levels.emplace_back();
        } else if (star) {
            skipGroup();
        }
        return;
    case Kw::ListOverrideTable:
        setDest(Dest::ListOverrideTable);
        return;
    case Kw::ListOverride:
        if (s.dest == Dest::ListOverrideTable) {
            setDest(Dest::ListOverride);
            overrideLs = overrideListId = 0;
        } else if (star) {
            skipGroup();
        }
        return;
    case Kw::Pn:
        // A \pn group starts with no style; its closing action hands the result to the paragraph.
        if (s.dest == Dest::Normal) {
            setDest(Dest::Pn);
            s.para.pnStyle = PnNone;
            s.para.pnLevel = 0;
        } else {
            skipGroup();
        }
        return;
    case Kw::Object:
        setDest(Dest::Object);
        return;
    case Kw::Result:
        // An object's shown result is read as ordinary text; the rest of the object is ignored.
        if (s.dest == Dest::Object)
            setDest(Dest::Normal);
        return;
    default:
        break;
    }
    // Any other word after \* skips its group, whether known or not.
    if (star) {
        skipGroup();
        return;
    }
    // In these destinations only the destination words above matter; other words are ignored.
    if (s.dest == Dest::Object || s.dest == Dest::Shape || s.dest == Dest::ShapeName || s.dest == Dest::ShapePicture
        || s.dest == Dest::FieldInst || s.dest == Dest::LevelText)
        return;
    // A note or text box keeps to the paragraph it stands in: what would end that paragraph
    // or open a table in it ends a line of its own text.
    if (s.inlineText) {
        switch (kw) {
        case Kw::Par:
        case Kw::Sect:
        case Kw::Row:
        case Kw::NestRow:
            inlineBreak = true;
            return;
        case Kw::Cell:
        case Kw::NestCell:
            emitString(QStringLiteral("\t"));
            return;
        case Kw::Page:
        case Kw::Trowd:
        case Kw::Cellx:
        case Kw::Trgaph:
        case Kw::BorderWord:
        case Kw::ClCbPat:
        case Kw::ClMgf:
        case Kw::ClMrg:
        case Kw::ClVmgf:
        case Kw::ClVmrg:
        case Kw::ClPad:
        case Kw::ClPadF:
        case Kw::TrPadd:
        case Kw::TrPaddF:
        case Kw::ChFtn: // the note's own copy of its mark
            return;
        default:
            break;
        }
    }

    switch (kw) {
    case Kw::Rtf:
    case Kw::Ansi:
        break;
    case Kw::AnsiCpg:
        // Unknown code pages leave the current one in place.
        if (CodePage::isKnown(param))
            docCodePage = param;
        break;
    case Kw::Mac:
        docCodePage = 10000;
        break;
    case Kw::Pc:
        docCodePage = 437;
        break;
    case Kw::Pca:
        docCodePage = 850;
        break;
    case Kw::Deff:
        defaultFont = param;
        break;
    case Kw::Uc:
        s.uc = std::clamp(param, 0, 16);
        break;
    case Kw::U: {
        char32_t u = param < 0 ? char32_t(param + 65536) : char32_t(param);
        emitUnicode(u);
        ucSkip = s.uc;
        break;
    }
    case Kw::F:
        // In the font table \f stores the previous entry and starts a new one; elsewhere it
        // selects the font.
        if (s.dest == Dest::FontTable) {
            addFont();
            fontNum = param;
            fontCodePage = 0;
            fontSymbolSet = false;
        } else {
            s.ch.font = param;
            charChanged();
        }
        break;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable) {
            // The second argument, 0, is what FontDef reads as "use the document's code page".
            const int cp = CodePage::fromCharset(param, 0);
            fontCodePage = cp;
            fontSymbolSet = param == 2;
        }
        break;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && CodePage::isKnown(param))
            fontCodePage = param;
        break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
        if (s.dest == Dest::ColorTable) {
            colorParts[kw == Kw::Red ? 0 : kw == Kw::Green ? 1 : 2] = std::clamp(param, 0, 255);
            colorSet = true;
        }
        break;
    case Kw::Plain: {
        // The note kind survives \plain, so text of a note stays marked as note text.
        const int note = s.ch.note;
        s.ch = CharProps{};
        s.ch.note = note;
        charChanged();
        break;
    }
    case Kw::ChFtn:
        if (s.dest == Dest::Normal)
            emitNoteMark();
        break;
    case Kw::FtnAlt:
        // The footnote mark just emitted is turned into an endnote mark: the footnote count goes
        // back by one, the number becomes negative so it stays apart from footnote numbers, and
        // the text becomes a roman number. Example: the first endnote gets -1 and "i".
        if (s.ch.note == RtfFootnote) {
            // An endnote: its mark, just read, counts among the endnotes.
            s.ch.note = RtfEndnote;
            charChanged();
            if (!runs.empty() && runs.back().fmt.intProperty(RtfNoteMarkProperty) == RtfFootnote) {
                --footnotes;
                runs.back().fmt.setProperty(RtfNoteMarkProperty, int(RtfEndnote));
                runs.back().fmt.setProperty(RtfNoteNumberProperty, -endnotes - 1);
                runs.back().text = romanNumber(++endnotes);
            }
        }
        break;
    case Kw::RtlPar:
        s.para.rtl = true;
        break;
    case Kw::LtrPar:
        s.para.rtl = false;
        break;
    case Kw::B:
        // \b or \b1 switches bold on, \b0 off; the other toggles below read their parameter the
        // same way.
        s.ch.bold = !hasParam || param != 0;
        charChanged();
        break;
    case Kw::I:
        s.ch.italic = !hasParam || param != 0;
        charChanged();
        break;
    case Kw::Ul:
        s.ch.underline = !hasParam || param != 0;
        charChanged();
        break;
    case Kw::UlNone:
        s.ch.underline = false;
        charChanged();
        break;
    case Kw::Unknown:
        // Underline kinds (\uld, \uldb, \ulwave...) all underline.
        if (word.size() > 2 && word.substr(0, 2) == "ul" && word != "ulc") {
            s.ch.underline = !hasParam || param != 0;
            charChanged();
        }
        break;
    case Kw::Strike:
        s.ch.strike = !hasParam || param != 0;
        charChanged();
        break;
    case Kw::Fs:
        // A missing or non-positive size restores 24; larger sizes are capped at 3276 half points.
        s.ch.halfPoints = (hasParam && param > 0) ? std::min(param, 3276) : 24;
        charChanged();
        break;
    case Kw::Cf:
        s.ch.fg = std::max(param, 0);
        charChanged();
        break;
    case Kw::Cb:
    case Kw::Highlight:
    case Kw::ChCbPat:
        s.ch.bg = std::max(param, 0);
        charChanged();
        break;
    case Kw::Super:
        s.ch.valign = 1;
        charChanged();
        break;
    case Kw::Sub:
        s.ch.valign = 2;
        charChanged();
        break;
    case Kw::NoSuperSub:
        s.ch.valign = 0;
        charChanged();
        break;
    // Hidden, deleted and caps do not enter the character format: leftOutText and emitString read
    // them from the state, so no rebuild is needed.
    case Kw::V:
        s.ch.hidden = !hasParam || param != 0;
        break;
    case Kw::Deleted:
        s.ch.deleted = !hasParam || param != 0;
        break;
    case Kw::Caps:
        s.ch.caps = !hasParam || param != 0;
        break;
    case Kw::Pard:
        // Resets every paragraph setting, including the table flag and list, so a paragraph after
        // \pard without \intbl ends a pending table.
        s.para = ParaProps{};
        break;
    case Kw::Ql:
        s.para.align = 0;
        break;
    case Kw::Qc:
        s.para.align = 1;
        break;
    case Kw::Qr:
        s.para.align = 2;
        break;
    case Kw::Qj:
        s.para.align = 3;
        break;
    case Kw::Li:
        s.para.li = param;
        break;
    case Kw::Ri:
        s.para.ri = param;
        break;
    case Kw::Fi:
        s.para.fi = param;
        break;
    case Kw::Sb:
        s.para.sb = param;
        break;
    case Kw::Sa:
        s.para.sa = param;
        break;
    case Kw::Sl:
        s.para.sl = param;
        break;
    case Kw::SlMult:
        s.para.slMult = param != 0;
        break;
    case Kw::S:
        if (s.dest == Dest::StyleSheet)
            styleNum = param;
        else
            s.para.style = param;
        break;
    case Kw::OutlineLevel:
        if (s.dest == Dest::StyleSheet)
            styleOutline = param;
        else
            s.para.outline = param;
        break;
    case Kw::Ls:
        if (s.dest == Dest::ListOverride)
            overrideLs = param;
        else
            s.para.ls = std::clamp(param, 0, 0xFFFF);
        break;
    case Kw::Ilvl:
        s.para.ilvl = std::clamp(param, 0, 8);
        break;
    case Kw::Intbl:
        s.para.inTable = true;
        break;
    case Kw::Itap:
        // \itap gives the nesting level; 0 means outside any table.
        s.para.inTable = param > 0;
        break;
    case Kw::PageBB:
        s.para.pageBefore = !hasParam || param != 0;
        break;
    case Kw::Par:
    case Kw::Sect:
        if (s.dest == Dest::Normal)
            finishParagraph(EndPar);
        break;
    case Kw::NestRow:
        // A nested row ends a paragraph in the current cell; the nested cells before it became
        // tab-separated text.
        if (s.dest == Dest::Normal)
            finishParagraph(EndPar);
        break;
    case Kw::Line:
        emitUnicode(QChar::LineSeparator);
        break;
    case Kw::NestCell:
        // A table in a cell: its text stays in the cell, a tab after each of its cells.
        ++omitted.nestedCells;
        emitString(QStringLiteral("\t"));
        break;
    case Kw::Tab:
        emitString(QStringLiteral("\t"));
        break;
    case Kw::Page:
        // Ignored in tables. Text already read becomes a paragraph first, so the break lands
        // before the next paragraph.
        if (s.dest == Dest::Normal && !s.para.inTable && !table) {
            if (!runs.empty())
                finishParagraph(EndPar);
            pendingPageBreak = true;
        }
        break;
    case Kw::Cell:
        if (s.dest == Dest::Normal)
            finishParagraph(EndCell);
        break;
    case Kw::Row:
        if (s.dest == Dest::Normal)
            finishParagraph(EndRow);
        break;
    case Kw::Trowd:
        // Starts a new row definition; a pending table goes on, and its next row copies these
        // definitions.
        rowDefs.clear();
        nextDef = CellDef{};
        std::fill(std::begin(nextPadUnit), std::end(nextPadUnit), -1);
        std::fill(std::begin(rowPad), std::end(rowPad), -1);
        std::fill(std::begin(rowPadUnit), std::end(rowPadUnit), -1);
        rowBorders = false;
        rowGap = 108;
        break;
    case Kw::Cellx:
        // Cell edges beyond any page (22 inches) are outside input gone wrong.
        if (rowDefs.size() < size_t(RtfReader::MaxColumns)) {
            CellDef def = nextDef;
            def.right = std::clamp(param, 0, 31680);
            for (int side = 0; side < 4; ++side) {
                if (nextPadUnit[side] == 0)
                    def.pad[side] = -1; // the padding word says "none"
                if (def.pad[side] < 0 && rowPadUnit[side] != 0)
                    def.pad[side] = rowPad[side];
            }
            rowDefs.push_back(def);
        }
        // Each \cellx closes one cell's definition; the next starts clean.
        nextDef = CellDef{};
        std::fill(std::begin(nextPadUnit), std::end(nextPadUnit), -1);
        break;
    case Kw::ClCbPat:
        nextDef.shade = std::max(0, param);
        break;
    case Kw::ClMgf:
        nextDef.hmerge = 1;
        break;
    case Kw::ClMrg:
        nextDef.hmerge = 2;
        break;
    case Kw::ClVmgf:
        nextDef.vmerge = 1;
        break;
    case Kw::ClVmrg:
        nextDef.vmerge = 2;
        break;
    case Kw::ClPad:
        nextDef.pad[paddingSide(word)] = std::clamp(param, 0, 1440);
        break;
    case Kw::ClPadF:
        nextPadUnit[paddingSide(word)] = param;
        break;
    case Kw::TrPadd:
        rowPad[paddingSide(word)] = std::clamp(param, 0, 1440);
        break;
    case Kw::TrPaddF:
        rowPadUnit[paddingSide(word)] = param;
        break;
    case Kw::Trgaph:
        rowGap = std::clamp(param, 0, 1440);
        break;
    case Kw::BorderWord:
        rowBorders = true;
        break;
    case Kw::ListId:
        if (s.dest == Dest::List)
            listDef.id = param;
        else if (s.dest == Dest::ListOverride)
            overrideListId = param;
        break;
    case Kw::LevelNfc:
        if (s.dest == Dest::ListLevel && !listDef.levels.empty())
            listDef.levels.back().nfc = param;
        break;
    case Kw::PnLvlBlt:
        s.para.pnStyle = PnBullet;
        break;
    case Kw::PnLvlBody:
        if (s.para.pnStyle == PnNone || s.para.pnStyle == PnBullet)
            s.para.pnStyle = PnDecimal;
        break;
    case Kw::PnLvlCont:
        s.para.pnStyle = PnNone;
        break;
    case Kw::PnLvl:
        // \pnlvl counts from 1; stored from 0, clamped to 8, and a level without a style numbers
        // in decimal.
        s.para.pnLevel = std::clamp(param - 1, 0, 8);
        if (s.para.pnStyle == PnNone)
            s.para.pnStyle = PnDecimal;
        break;
    case Kw::PnDec:
        s.para.pnStyle = PnDecimal;
        break;
    case Kw::PnLcLtr:
        s.para.pnStyle = PnLowerAlpha;
        break;
    case Kw::PnUcLtr:
        s.para.pnStyle = PnUpperAlpha;
        break;
    case Kw::PnLcRm:
        s.para.pnStyle = PnLowerRoman;
        break;
    case Kw::PnUcRm:
        s.para.pnStyle = PnUpperRoman;
        break;
    case Kw::PngBlip:
        pictKind = PictKind::Png;
        break;
    case Kw::JpegBlip:
        pictKind = PictKind::Jpeg;
        break;
    case Kw::OtherBlip:
        pictKind = PictKind::Other;
        break;
    case Kw::PicW:
        picW = param;
        break;
    case Kw::PicH:
        picH = param;
        break;
    case Kw::PicWGoal:
        picWGoal = param;
        break;
    case Kw::PicHGoal:
        picHGoal = param;
        break;
    case Kw::PicScaleX:
        picScaleX = param;
        break;
    case Kw::PicScaleY:
        picScaleY = param;
        break;
    case Kw::EmDash: emitUnicode(0x2014); break;
    case Kw::EnDash: emitUnicode(0x2013); break;
    case Kw::EmSpace: emitUnicode(0x2003); break;
    case Kw::EnSpace: emitUnicode(0x2002); break;
    case Kw::QmSpace: emitUnicode(0x2005); break;
    case Kw::Bullet: emitUnicode(0x2022); break;
    case Kw::LQuote: emitUnicode(0x2018); break;
    case Kw::RQuote: emitUnicode(0x2019); break;
    case Kw::LDblQuote: emitUnicode(0x201C); break;
    case Kw::RDblQuote: emitUnicode(0x201D); break;
    case Kw::Zwj: emitUnicode(0x200D); break;
    case Kw::Zwnj: emitUnicode(0x200C); break;
    case Kw::LtrMark: emitUnicode(0x200E); break;
    case Kw::RtlMark: emitUnicode(0x200F); break;
    default:
        break;
    }
}

// Plain bytes of text: collected for decoding in the current code page, or
// taken as picture data, table entries and so on by destination.
void RtfReaderPrivate::textBytes()
{
    State& s = cur();
    switch (s.dest) {
    case Dest::Normal:
    case Dest::ListText: {
        while (p < end) {
            const char c = *p;
            if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n')
                break;
            if (ucSkip > 0) {
                --ucSkip;
            } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
                pendingBytes.push_back(c);
            }
            ++p;
        }
        return;
    }
    case Dest::Pict:
        while (p < end) {
            const char c = *p;
            if (c == '\\' || c == '{' || c == '}')
                break;
            // Non-hex characters such as line breaks are ignored; each pair of digits makes a
            // byte.
            const int v = hexValue(c);
            if (v >= 0 && !pictTooBig) {
                if (pictNibble < 0) {
                    pictNibble = v;
                } else {
                    // Size is checked before each append, so data stops at MaxPictureSize.
                    if (pictData.size() >= RtfReader::MaxPictureSize) {
                        pictTooBig = true;
                        pictData.clear();
                    } else {
                        pictData.append(char(pictNibble * 16 + v));
                    }
                    pictNibble = -1;
                }
            }
            ++p;
        }
        return;
    case Dest::FontTable:
    case Dest::StyleSheet: {
        // One byte per call: ';' ends the entry after its pending name bytes are decoded into the
        // name.
        const char c = *p++;
        if (c == ';') {
            flushBytes();
            if (s.dest == Dest::FontTable) {
                addFont();
            } else {
                addStyle();
            }
        } else if (ucSkip > 0) {
            --ucSkip;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            pendingBytes.push_back(c);
        }
        return;
    }
    case Dest::ShapeName:
    case Dest::FieldInst:
    case Dest::LevelText: {
        const char c = *p++;
        // Raw bytes up to 256, kept for the property name, field instruction or level pattern.
        if (destWords.size() < 256 && static_cast<unsigned char>(c) >= 0x20)
            destWords.append(c);
        return;
    }
    case Dest::ColorTable: {
        const char c = *p++;
        // Each ';' ends an entry, even an empty one, so indices match the document's numbering;
        // entries past kMaxTableEntries are dropped.
        if (c == ';') {
            if (colors.size() < size_t(kMaxTableEntries))
                colors.push_back(colorSet ? QColor(colorParts[0], colorParts[1], colorParts[2]) : QColor());
            colorSet = false;
            colorParts[0] = colorParts[1] = colorParts[2] = 0;
        }
        return;
    }
    default:
        // Text of any other destination is dropped byte by byte.
        ++p;
        return;
    }
}

int RtfReaderPrivate::codePageNow() const
{
    const State& s = stack.back();
    // A font's name is decoded with that font's own code page, or the document's.
    if (s.dest == Dest::FontTable)
        return fontCodePage > 0 ? fontCodePage : docCodePage;
    // The group's font, or the default font when none was selected; a font without its own code
    // page uses the document's.
    const auto it = fonts.constFind(s.ch.font < 0 ? defaultFont : s.ch.font);
    if (it != fonts.constEnd() && it->codePage > 0)
        return it->codePage;
    return docCodePage;
}

bool RtfReaderPrivate::symbolFontNow() const
{
    const State& s = stack.back();
    const auto it = fonts.constFind(s.ch.font < 0 ? defaultFont : s.ch.font);
    // Only for text being written; names in the tables are decoded as usual.
    return s.dest == Dest::Normal && it != fonts.constEnd() && it->symbol;
}

void RtfReaderPrivate::flushBytes()
{
    if (pendingBytes.empty() || stack.empty())
        return;
    // Symbol-font bytes are mapped through symbolCharacter, and bytes without a character are
    // dropped.
    if (symbolFontNow()) {
        QString text;
        for (const char b : pendingBytes)
            if (const char16_t c = symbolCharacter(static_cast<unsigned char>(b)))
                text += QChar(c);
        pendingBytes.clear();
        emitString(text);
        return;
    }
    const QString text = CodePage::decode(codePageNow(), QByteArrayView(pendingBytes.data(), qsizetype(pendingBytes.size())));
    pendingBytes.clear();
    emitString(text);
}

void RtfReaderPrivate::emitUnicode(char32_t u)
{
    if (stack.empty())
        return;
    // Bytes before this character are emitted first, so the text stays in order.
    flushBytes();
    // The symbol font's codes as word processors write them beyond their code page.
    if (u >= 0xF020 && u <= 0xF0FF && symbolFontNow()) {
        if (const char16_t c = symbolCharacter(static_cast<unsigned char>(u - 0xF000)))
            emitString(QString(QChar(c)));
        return;
    }
    if (u >= 0x10000 && u <= 0x10FFFF) {
        const char16_t units[2] = {QChar::highSurrogate(u), QChar::lowSurrogate(u)};
        emitString(QString(reinterpret_cast<const QChar*>(units), 2));
        return;
    }
    if (u > 0xFFFF) {
        emitString(QString(QChar(QChar::ReplacementCharacter)));
        return;
    }
    // Surrogate pairs come as two \u words; a half without its partner
    // becomes a replacement character.
    const char16_t c = char16_t(u);
    // A second high half replaces the first, which becomes a replacement character.
    if (QChar::isHighSurrogate(c)) {
        if (pendingHigh)
            emitString(QString(QChar(QChar::ReplacementCharacter)));
        pendingHigh = c;
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        if (pendingHigh) {
            const char16_t units[2] = {pendingHigh, c};
            pendingHigh = 0;
            emitString(QString(reinterpret_cast<const QChar*>(units), 2));
        } else {
            emitString(QString(QChar(QChar::ReplacementCharacter)));
        }
        return;
    }
    emitString(QString(QChar(c)));
}

void RtfReaderPrivate::emitString(const QString& text)
{
    // A held high half not followed by its low half becomes a replacement character ahead of this
    // text.
    if (pendingHigh) {
        pendingHigh = 0;
        emitString(QString(QChar(QChar::ReplacementCharacter)));
    }
    switch (cur().dest) {
    case Dest::Normal:
        // Hidden or deleted text is counted and dropped.
        if (leftOutText())
            break;
        // The line for a note's earlier paragraph mark goes in only when more text follows.
        if (inlineBreak && cur().inlineText) {
            inlineBreak = false;
            appendText(QString(QChar(QChar::LineSeparator)));
        }
        appendText(cur().ch.caps ? text.toUpper() : text);
        break;
    case Dest::ListText:
        if (listLabel.size() < 64)
            listLabel += text;
        break;
    case Dest::FieldInst:
        // An escaped character of the instruction (\\l of a link to a place in the text).
        if (destWords.size() < 256)
            destWords.append(text.toLatin1());
        break;
    case Dest::FontTable:
        if (fontName.size() < 256)
            fontName += text;
        break;
    case Dest::StyleSheet:
        if (styleName.size() < 256)
            styleName += text;
        break;
    default:
        break;
    }
}

QTextCharFormat RtfReaderPrivate::currentFormat()
{
    // The format is rebuilt only after a character change. formatGen grows only when the result
    // differs, so "\b0" on text already not bold keeps runs together.
    if (formatValid)
        return format;
    const CharProps& ch = cur().ch;
    QTextCharFormat f;
    const auto font = fonts.constFind(ch.font < 0 ? defaultFont : ch.font);
    // The symbol font's characters are read as the characters it shows: any font shows them.
    if (font != fonts.constEnd() && !font->symbol)
        f.setFontFamilies(QStringList{font->name});
    f.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold)
        f.setFontWeight(QFont::Bold);
    if (ch.italic)
        f.setFontItalic(true);
    if (ch.underline)
        f.setFontUnderline(true);
    if (ch.strike)
        f.setFontStrikeOut(true);
    if (ch.fg > 0 && size_t(ch.fg) < colors.size() && colors[ch.fg].isValid())
        f.setForeground(colors[ch.fg]);
    if (ch.bg > 0 && size_t(ch.bg) < colors.size() && colors[ch.bg].isValid())
        f.setBackground(colors[ch.bg]);
    if (ch.valign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.valign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.note != 0)
        f.setProperty(RtfNoteTextProperty, ch.note);
    if (ch.noteMark != 0) {
        f.setProperty(RtfNoteMarkProperty, ch.noteMark);
        f.setProperty(RtfNoteNumberProperty, ch.noteNumber);
    }
    if (!(f == format))
        ++formatGen;
    format = f;
    formatValid = true;
    return format;
}

// Runs of the current paragraph gain text here; consecutive text with an unchanged format
// generation extends the last run.
void RtfReaderPrivate::appendText(QString text)
{
    // Characters that would break the document's structure or that mean
    // nothing in a paragraph are left out.
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text.at(i).unicode();
        if ((c < 0x20 && c != '\t') || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1 || c == 0x2029 || c == 0xFEFF)
            text.remove(i, 1);
        else
            ++i;
    }
    if (text.isEmpty())
        return;
    // Called for its effect: it brings format and formatGen up to date.
    currentFormat();
    if (!runs.empty() && !runs.back().image && runs.back().gen == formatGen) {
        runs.back().text += text;
        return;
    }
    runs.push_back(Run{format, std::move(text), formatGen, false});
}

void RtfReaderPrivate::endPicture()
{
    // A picture with no data is ignored without being counted.
    if (pictData.isEmpty() && !pictTooBig)
        return;
    // Counts the picture as left out, unless it stands in hidden or deleted text, which
    // leftOutText counts instead.
    const auto leaveOut = [this] {
        pictData.clear();
        if (!leftOutText())
            ++omitted.pictures;
    };
    if (pictTooBig || (pictKind != PictKind::Png && pictKind != PictKind::Jpeg))
        return leaveOut();
    QSize size;
    // The budget is what remains of the total for decoded pictures; a picture over it is left out.
    const QImage image = decodePicture(pictData, pictKind == PictKind::Png ? "png" : "jpeg", &size,
                                       RtfReader::MaxDecodedImagesTotal - decodedImageBytes);
    if (image.isNull())
        return leaveOut();
    decodedImageBytes += qint64(image.width()) * image.height() * 4;
    // Shown at the size it was stored with, whatever pixels it keeps.
    if (size != image.size())
        ++omitted.scaledPictures;

    const QString name = pictureName(pictData);
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);

    // Shown size starts from the stored pixel size; goal sizes in twips replace it and scale
    // percentages then apply. Example: \picwgoal1500 gives 100 px, and \picscalex50 then 50 px.
    // Goals of 144000 twips or more and scales outside 1..10000 are ignored.
    double width = size.width();
    double height = size.height();
    if (picWGoal > 0 && picWGoal < 1440 * 100)
        width = picWGoal / kTwipsPerPixel;
    if (picHGoal > 0 && picHGoal < 1440 * 100)
        height = picHGoal / kTwipsPerPixel;
    if (picScaleX > 0 && picScaleX <= 10000)
        width = width * picScaleX / 100.0;
    if (picScaleY > 0 && picScaleY <= 10000)
        height = height * picScaleY / 100.0;

    QTextImageFormat f;
    f.merge(currentFormat());
    f.setName(name);
    // Sizes are rounded to hundredths of a pixel.
    f.setWidth(qRound(width * 100) / 100.0);
    f.setHeight(qRound(height * 100) / 100.0);
    pictData.clear();
    // A picture in hidden or deleted text stays a resource but gets no run.
    if (leftOutText())
        return;
    runs.push_back(Run{f, QString(QChar(QChar::ObjectReplacementCharacter)), 0, true});
}

// Deleted counts before hidden. A passage counts once while the kind stays the same, so hidden
// text split by control words counts once; hidden, shown and hidden again counts twice.
bool RtfReaderPrivate::leftOutText()
{
    const CharProps& ch = cur().ch;
    const int kind = ch.deleted ? 2 : ch.hidden ? 1 : 0;
    if (kind != 0 && kind != leftOutPassage)
        ++(kind == 2 ? omitted.deleted : omitted.hidden);
    leftOutPassage = kind;
    return kind != 0;
}

void RtfReaderPrivate::startInline(State& s)
{
    s.inlineText = true;
    s.inlineOwner = true;
    inlineBreak = false;
}

// The number a word processor gives a footnote's mark; an endnote's is set when its note
// says it is one.
void RtfReaderPrivate::emitNoteMark()
{
    State& s = cur();
    if (leftOutText())
        return;
    s.ch.noteMark = RtfFootnote;
    s.ch.noteNumber = ++footnotes;
    charChanged();
    emitString(QString::number(footnotes));
    s.ch.noteMark = 0;
    s.ch.noteNumber = 0;
    charChanged();
}

// Builds the block format, list and heading level from the current paragraph settings and takes
// the paragraph's runs.
Para RtfReaderPrivate::makePara()
{
    const ParaProps& pp = cur().para;
    Para para;
    QString label; // a list number kept as text
    QTextBlockFormat& bf = para.bf;
    switch (pp.align) {
    case 1: bf.setAlignment(Qt::AlignHCenter); break;
    // Right is the right edge in a right-to-left paragraph too, as word processors mean it.
    case 2: bf.setAlignment(pp.rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignRight); break;
    case 3: bf.setAlignment(Qt::AlignJustify); break;
    default: break;
    }
    if (pp.rtl)
        bf.setLayoutDirection(Qt::RightToLeft);

    // Lists: the word processor's list table first, then the rich-edit form.
    if (pp.ls > 0) {
        para.list.kind = 1;
        para.list.key = pp.ls * 16 + pp.ilvl;
        para.list.indent = pp.ilvl + 1;
        para.list.style = QTextListFormat::ListDisc;
        const auto ov = listOverrides.constFind(pp.ls);
        if (ov != listOverrides.constEnd()) {
            const auto def = lists.constFind(*ov);
            if (def != lists.constEnd() && size_t(pp.ilvl) < def->levels.size()) {
                const int nfc = def->levels[pp.ilvl].nfc;
                if (nfc == 255) {
                    para.list.kind = 0; // a level without a number: a plain indented paragraph
                } else if (nfc != 23 && !def->levels[pp.ilvl].plainNumber && !listLabel.trimmed().isEmpty()) {
                    // A number the editor's lists cannot show: the paragraph keeps it as text.
                    para.list.kind = 0;
                    label = listLabel;
                    while (label.startsWith(QLatin1Char(' ')))
                        label.remove(0, 1);
                } else {
                    para.list.style = styleFromNfc(nfc);
                }
            }
        }
    } else if (pp.pnStyle != PnNone) {
        para.list.kind = 2;
        para.list.style = styleFromPn(pp.pnStyle);
        para.list.indent = pp.pnLevel + 1;
        para.list.key = pp.pnStyle * 16 + pp.pnLevel;
    }
    // A list paragraph takes its indentation from the list, so \li and \fi apply only outside
    // lists.
    if (para.list.kind == 0) {
        if (pp.li != 0)
            bf.setLeftMargin(pp.li / kTwipsPerPixel);
        if (pp.fi != 0)
            bf.setTextIndent(pp.fi / kTwipsPerPixel);
    }
    if (pp.ri != 0)
        bf.setRightMargin(pp.ri / kTwipsPerPixel);
    if (pp.sb > 0)
        bf.setTopMargin(pp.sb / kTwipsPerPixel);
    if (pp.sa > 0)
        bf.setBottomMargin(pp.sa / kTwipsPerPixel);
    // Example: \sl360\slmult1 gives 150% proportional; \sl300 a 20 px minimum; \sl-300 exactly 20
    // px.
    if (pp.sl != 0) {
        if (pp.slMult && pp.sl > 0)
            bf.setLineHeight(qRound(pp.sl * 100.0 / 240.0), QTextBlockFormat::ProportionalHeight);
        else if (pp.sl > 0)
            bf.setLineHeight(pp.sl / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
        else
            bf.setLineHeight(-double(pp.sl) / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    }
    if (pp.pageBefore || pendingPageBreak)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    pendingPageBreak = false;

    // The style's name decides first, then its outline level, then the paragraph's own; outline
    // levels 0 to 5 become headings 1 to 6.
    int heading = 0;
    const auto style = styles.constFind(pp.style);
    if (pp.style > 0 && style != styles.constEnd()) {
        heading = headingFromStyleName(style->name);
        if (heading == 0 && style->outline >= 0 && style->outline < 6)
            heading = style->outline + 1;
    }
    if (heading == 0 && pp.outline >= 0 && pp.outline < 6)
        heading = pp.outline + 1;
    if (heading > 0)
        bf.setHeadingLevel(heading);

    para.runs = std::move(runs);
    // The moved-from vector is cleared so it is certainly empty for the next paragraph.
    runs.clear();
    if (!label.isEmpty()) {
        // The label takes the format of the first text run, or the current format when the
        // paragraph starts with a picture or has no runs.
        QTextCharFormat f = !para.runs.empty() && !para.runs.front().image ? para.runs.front().fmt : currentFormat();
        para.runs.insert(para.runs.begin(), Run{f, label, 0, false});
    }
    // Cleared so a label never passes to the next paragraph.
    listLabel.clear();
    return para;
}

// Returns the list the current block should join, or creates one with createList, which makes the
// current block its first item, and returns null. Kind 1 lists are remembered per key for the
// whole document and recreated when gone or in another document; for kind 2 only the last list is
// remembered.
QTextList* RtfReaderPrivate::listFor(const ListRef& ref)
{
    if (ref.kind == 1) {
        QPointer<QTextList>& list = wordLists[ref.key];
        if (list && list->document() == cursor.document())
            return list;
        QTextListFormat lf;
        lf.setStyle(ref.style);
        lf.setIndent(ref.indent);
        list = cursor.createList(lf);
        return nullptr; // the current block is already its first item
    }
    if (pnList && pnKey == ref.key)
        return pnList;
    QTextListFormat lf;
    lf.setStyle(ref.style);
    lf.setIndent(ref.indent);
    pnList = cursor.createList(lf);
    pnKey = ref.key;
    return nullptr;
}

void RtfReaderPrivate::writePara(Para& para)
{
    // The block format goes first: createList and list->add work on the block as formatted.
    cursor.setBlockFormat(para.bf);
    if (para.list.kind != 0) {
        if (QTextList* list = listFor(para.list))
            list->add(cursor.block());
    }
    // Any paragraph that is not a rich-edit list item ends the rich-edit list, so the next one
    // starts afresh.
    if (para.list.kind != 2) {
        pnList = nullptr;
        pnKey = -1;
    }
    for (Run& run : para.runs) {
        if (run.image)
            cursor.insertImage(run.fmt.toImageFormat());
        else
            cursor.insertText(run.text, run.fmt);
    }
}

// The paragraphs of the cell being read, opening the table, row or cell it needs; null
// when the table is full. A table keeps the rows that fit within the cells a table and a
// document may have (a table has as many cells as its rows times its widest row), and
// drops the rows after them; a cell beyond the width that fits takes its paragraphs into
// the cell before it.
std::vector<Para>* RtfReaderPrivate::ensureCell()
{
    // Opens a table with padding and borders from the row definition being read; rowDone makes the
    // first row open just below.
    if (!table) {
        table = std::make_unique<PendingTable>();
        QTextTableFormat& tf = table->format;
        tf.setCellSpacing(0);
        tf.setCellPadding(rowGap / kTwipsPerPixel);
        tf.setBorderCollapse(true);
        if (rowBorders) {
            tf.setBorder(1);
            tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        } else {
            tf.setBorder(0);
        }
        rowDone = true;
    }
    if (rowDone) {
        rowDone = cellDone = false;
        // Every row is counted as at least one column wide; once a row does not fit, the table is
        // full and every later row is dropped and counted.
        if (table->full || !tableFits(qsizetype(table->rows.size()) + 1, std::max(table->columns, 1))) {
            table->full = true;
            ++omitted.tableRows;
            return nullptr;
        }
        table->rows.emplace_back();
        table->rows.back().cells.emplace_back();
        table->rows.back().defs = rowDefs;
        rowOpen = true;
        table->columns = std::max(table->columns, 1);
    } else if (cellDone) {
        cellDone = false;
        if (table->full)
            return nullptr;
        std::vector<Cell>& cells = table->rows.back().cells;
        const qsizetype width = qsizetype(cells.size()) + 1;
        if (width <= RtfReader::MaxColumns
            && (width <= table->columns || tableFits(qsizetype(table->rows.size()), width))) {
            cells.emplace_back();
            table->columns = std::max(table->columns, int(width));
        }
    }
    if (table->full)
        return nullptr;
    return &table->rows.back().cells.back().paras;
}

namespace {

// True when any paragraph has a run.
bool holdsText(const std::vector<Para>& paras)
{
    return std::any_of(paras.begin(), paras.end(), [](const Para& p) { return !p.runs.empty(); });
}

// Merges a cell's paragraphs into the cell it joins: a source without text is ignored, and a
// target holding only empty paragraphs is cleared first so the merged cell does not open with a
// blank line.
void appendParas(std::vector<Para>& to, std::vector<Para>& from)
{
    if (!holdsText(from))
        return;
    if (!holdsText(to))
        to.clear();
    for (Para& p : from)
        to.push_back(std::move(p));
    from.clear();
}

// A cell as the table shows it: where its row defines it, which rows and columns it covers.
struct PlacedCell {
    // Left and right edges in twips from the row's left.
    int left = 0;
    int right = 0;
    const CellDef* def = nullptr;
    std::vector<Para> paras;
    int row = 0;
    int column = 0;
    int rows = 1;
    int columns = 1;
    bool merged = false; // went into the cell above
};

} // namespace

// Lays the rows out on one grid of columns, at every cell edge of every row, so that each row
// keeps its own widths and a cell merged across or down covers the columns and rows it did.
// A table whose rows say nothing of their edges, or whose grid would be wider than a table
// may be, is laid out cell by cell as its rows list them.
void RtfReaderPrivate::placeCells(PendingTable& t, QTextTable*& qtable)
{
    const int rows = int(t.rows.size());
    std::vector<std::vector<PlacedCell>> placed(static_cast<size_t>(rows));
    std::vector<int> edges;
    bool edgesKnown = false;
    for (int r = 0; r < rows; ++r) {
        Row& row = t.rows[size_t(r)];
        // One row with definitions is enough to lay the table out on a grid.
        edgesKnown = edgesKnown || !row.defs.empty();
        const size_t n = std::max(row.defs.size(), row.cells.size());
        int left = 0;
        // A cell without a definition takes the width of the cell before it, or 1440 twips as the
        // first.
        int lastWidth = 1440;
        for (size_t i = 0; i < n; ++i) {
            Cell* cell = i < row.cells.size() ? &row.cells[i] : nullptr;
            const CellDef* def = i < row.defs.size() ? &row.defs[i] : nullptr;
            // A cell mark after the row's last cell, with nothing in it, is no cell.
            if (!def && (!cell || !holdsText(cell->paras)))
                continue;
            // The right edge is kept beyond the left so every cell has width. Example: edges 1000
            // then 800 make the second cell end at 1001.
            const int right = def ? std::max(def->right, left + 1) : left + lastWidth;
            std::vector<PlacedCell>& cells = placed[size_t(r)];
            // A cell merged across widens the cell before it and adds its text to it.
            if (def && def->hmerge == 2 && !cells.empty()) {
                cells.back().right = right;
                if (cell)
                    appendParas(cells.back().paras, cell->paras);
            } else {
                PlacedCell p;
                p.left = left;
                p.right = right;
                p.def = def;
                p.row = r;
                if (cell)
                    p.paras = std::move(cell->paras);
                cells.push_back(std::move(p));
            }
            lastWidth = right - left;
            left = right;
        }
        // Every cell's right edge becomes a column boundary of the grid.
        for (const PlacedCell& p : placed[size_t(r)])
            edges.push_back(p.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // The grid is used only when some row defines its cells and the grid fits MaxColumns and the
    // cell limits.
    const bool grid = edgesKnown && !edges.empty() && edges.size() <= size_t(RtfReader::MaxColumns)
        && tableFits(rows, qsizetype(edges.size()));

    int columns = 1;
    if (grid) {
        columns = int(edges.size());
        const auto column = [&](int x) { return int(std::lower_bound(edges.begin(), edges.end(), x) - edges.begin()); };
        // Cells merged down, by the column they start at: the first of them.
        std::vector<PlacedCell*> open(size_t(columns), nullptr);
        for (auto& cells : placed) {
            std::vector<PlacedCell*> next(size_t(columns), nullptr);
            for (PlacedCell& p : cells) {
                // A cell starting at 0 begins at column 0; otherwise at the column after the edge
                // it starts at. Example: edges {1000, 2000, 3000}, a cell from 1000 to 3000 is at
                // column 1 and spans 2 columns.
                p.column = p.left == 0 ? 0 : column(p.left) + 1;
                p.columns = std::max(1, column(p.right) - p.column + 1);
                PlacedCell* above = open[size_t(p.column)];
                // A cell merges down only into a cell above spanning the same columns; otherwise
                // it stands alone.
                if (p.def && p.def->vmerge == 2 && above && above->columns == p.columns) {
                    ++above->rows;
                    appendParas(above->paras, p.paras);
                    p.merged = true;
                    // The first cell carries on, so further rows can merge into it.
                    next[size_t(p.column)] = above;
                } else if (p.def && p.def->vmerge == 1) {
                    next[size_t(p.column)] = &p;
                }
            }
            open = std::move(next);
        }
        // Column widths are the gaps between consecutive edges, in pixels.
        QList<QTextLength> widths;
        int left = 0;
        for (int x : edges) {
            widths.append(QTextLength(QTextLength::FixedLength, (x - left) / kTwipsPerPixel));
            left = x;
        }
        t.format.setColumnWidthConstraints(widths);
    } else {
        for (int r = 0; r < rows; ++r) {
            // As many cells as the row has cell marks: what the limits counted.
            std::vector<PlacedCell>& cells = placed[size_t(r)];
            // Cells that come only from definitions past the row's marks are dropped here.
            if (cells.size() > t.rows[size_t(r)].cells.size())
                cells.resize(t.rows[size_t(r)].cells.size());
            for (size_t i = 0; i < cells.size(); ++i)
                cells[i].column = int(i);
            columns = std::max(columns, int(cells.size()));
        }
    }
    // The cells of this table are taken from what the document has left.
    cellsLeft -= qint64(rows) * columns;

    qtable = cursor.insertTable(rows, columns, t.format);
    for (auto& cells : placed) {
        for (PlacedCell& p : cells) {
            // Cells merged into the one above have no place of their own.
            if (p.merged)
                continue;
            if (p.rows > 1 || p.columns > 1)
                qtable->mergeCells(p.row, p.column, p.rows, p.columns);
            QTextTableCell cell = qtable->cellAt(p.row, p.column);
            if (p.def) {
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                const int shade = p.def->shade;
                if (shade > 0 && size_t(shade) < colors.size() && colors[size_t(shade)].isValid())
                    cf.setBackground(colors[size_t(shade)]);
                const int* pad = p.def->pad;
                if (pad[0] >= 0)
                    cf.setLeftPadding(pad[0] / kTwipsPerPixel);
                if (pad[1] >= 0)
                    cf.setTopPadding(pad[1] / kTwipsPerPixel);
                if (pad[2] >= 0)
                    cf.setRightPadding(pad[2] / kTwipsPerPixel);
                if (pad[3] >= 0)
                    cf.setBottomPadding(pad[3] / kTwipsPerPixel);
                cell.setFormat(cf);
            }
            // The first paragraph fills the cell's existing block; each later one opens a new
            // block.
            cursor = cell.firstCursorPosition();
            bool first = true;
            for (Para& para : p.paras) {
                if (!first)
                    cursor.insertBlock();
                first = false;
                writePara(para);
            }
        }
    }
}

void RtfReaderPrivate::closeTable()
{
    // Flags are reset first so the next table paragraph starts a new table.
    std::unique_ptr<PendingTable> t = std::move(table);
    cellDone = rowDone = rowOpen = false;
    if (!t || t->rows.empty())
        return;

    // A table follows the paragraph before it directly: the empty paragraph
    // that the last paragraph mark opened is where the table goes.
    const QTextBlock block = cursor.block();
    // When the cursor stands in an empty block after an ordinary paragraph in the same frame, that
    // block is removed so the table follows the paragraph with no blank line.
    if (block.length() == 1 && block.previous().isValid() && cursor.atBlockStart()) {
        QTextCursor prev(block.previous());
        if (!prev.currentTable() && prev.currentFrame() == cursor.currentFrame())
            cursor.deletePreviousChar();
    }
    QTextTable* qtable = nullptr;
    placeCells(*t, qtable);
    // The last position of the table is in its last cell; the next block is the one after the
    // table.
    cursor = qtable->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

void RtfReaderPrivate::finishParagraph(int how)
{
    // Only paragraph marks count toward the limit; cell and row ends do not.
    if (how == EndPar && ++paragraphs > RtfReader::MaxParagraphs) {
        fail(QStringLiteral("более %1 абзацев").arg(RtfReader::MaxParagraphs));
        return;
    }
    flushBytes();
    // A high surrogate left waiting at the end of the paragraph becomes a replacement character.
    if (pendingHigh) {
        pendingHigh = 0;
        appendText(QString(QChar(QChar::ReplacementCharacter)));
    }
    const bool inTable = cur().para.inTable || how == EndCell || how == EndRow;
    if (how == EndRow) {
        // Text before \row without its own \cell goes into the current cell.
        if (!runs.empty()) {
            std::vector<Para>* paras = ensureCell();
            Para para = makePara();
            if (paras)
                paras->push_back(std::move(para));
        }
        if (table) {
            // The row's definition may also stand after its cells.
            if (rowOpen && !rowDefs.empty())
                table->rows.back().defs = rowDefs;
            rowDone = true;
            cellDone = false;
        }
        rowOpen = false;
        return;
    }
    // A table paragraph goes into the current cell, opened by ensureCell if needed.
    if (inTable) {
        std::vector<Para>* paras = ensureCell();
        Para para = makePara();
        if (paras)
            paras->push_back(std::move(para));
        if (how == EndCell)
            cellDone = true;
        return;
    }
    // Ordinary text ends a pending table, which is placed before this paragraph.
    if (table)
        closeTable();
    if (how == EndDoc && runs.empty() && !wholeDocument)
        return;
    Para para = makePara();
    writePara(para);
    // Only a paragraph mark opens a new block; the end of the document leaves the cursor after the
    // last text.
    if (how == EndPar)
        cursor.insertBlock();
}

// Closes groups a truncated document left open, running their closing actions (a cut-off picture
// is still decoded), until ordinary text is reached.
void RtfReaderPrivate::finishDocument()
{
    if (stack.empty())
        return;
    // Close the groups a truncated document left open, keeping their tables.
    flushBytes();
    while (stack.size() > 1 && cur().dest != Dest::Normal) {
        State closing = stack.back();
        stack.pop_back();
        onGroupClose(closing);
        charChanged();
    }
    // When even the remaining group is not ordinary text, its runs are dropped and no paragraph is
    // written.
    if (cur().dest != Dest::Normal) {
        runs.clear();
    }
    // The last paragraph is written, unless it is empty and inside a pending table; the table is
    // then placed.
    if (!runs.empty() || !table || !cur().para.inTable) {
        if (cur().dest == Dest::Normal)
            finishParagraph(EndDoc);
    }
    if (table)
        closeTable();
}

// The reader writes at `cursor`; wholeDocument decides whether an empty last paragraph is written.
RtfReader::RtfReader(const QTextCursor& cursor, bool wholeDocument)
    : d(std::make_unique<RtfReaderPrivate>(cursor, wholeDocument))
{
}

RtfReader::~RtfReader() = default;

bool RtfReader::read(const QByteArray& rtf)
{
    return d->read(rtf);
}

// Empty after a read that left nothing out; otherwise the failure message or the list of what was
// not read.
QString RtfReader::errorString() const
{
    return d->error;
}

RtfOmissions RtfReader::omissions() const
{
    return d->omitted;
}

} // namespace qw
