#pragma once

#include <QString>

namespace qw {
class VirtualTree;
}
struct T3SubjectItem;

// How a tree of subject content shows its rows: the subjects tree and the trees built on it,
// and the links window's side of a subject.

// The columns (name, number, education level, availability) and the subjects picture list.
void SetupSubjectColumns(qw::VirtualTree* Tree);
// The row's text in a column: links show their full number before the name, sections and
// units their number, units and links to units their parallel.
QString subjectNodeText(const T3SubjectItem& r, int Column);
// The row's picture in the subjects list by its kind, education level and, for a link to a
// unit, its direction (LinkDir); -1 for none.
int subjectNodeImage(const T3SubjectItem& r);
