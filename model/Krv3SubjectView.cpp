/*
 * Controls how the subjects tree draws its rows: it sets up the columns and gives each node's text
 * per column and its picture by node kind. The tree asks subjectNodeText and subjectNodeImage for
 * each node's T3SubjectItem. The picture numbers index dmKrv3->img3Subjects, which
 * SetupSubjectColumns installs, so the data module must exist before the tree is set up.
 */
#include "model/Krv3SubjectView.h"

#include "model/Krv3Reads.h"
#include "model/ModelItems.h"
#include "model/TdmKrv3.h"
#include "platform/ui/VirtualTree.h"

void SetupSubjectColumns(qw::VirtualTree* Tree)
{
    // Columns are added only to an empty tree, so a second call adds no duplicates. The image list
    // is set again on every call.
    if (Tree->columnCount() == 0) {
        Tree->addColumn(QStringLiteral("Название"), 300);
        Tree->addColumn(QStringLiteral("№"), 25, Qt::AlignRight);
        Tree->addColumn(QStringLiteral("У"), 25);
        Tree->addColumn(QStringLiteral("Доступность"), 300);
    }
    Tree->setImages(dmKrv3->img3Subjects);
}

QString subjectNodeText(const T3SubjectItem& r, int Column)
{
    switch (Column) {
    case 0:
        // Links and planned results show their full number first: a LinkedDE with FullNum "2.1"
        // and Name "Algebra" shows "2.1. Algebra".
        if (r.Kind == NodeKind::LinkedDE || r.Kind == NodeKind::Vptg || r.Kind == NodeKind::LinkedCore ||
            r.Kind == NodeKind::LinkedInterDE)
            return r.FullNum + QStringLiteral(". ") + r.Name;
        return r.Name;
    case 1:
        if (r.Kind == NodeKind::Folder || r.Kind == NodeKind::DE)
            return QString::number(r.Num);
        return {};
    case 2:
        // Only the level name's first letter is shown; an empty name gives an empty cell.
        return r.EduLevelName.isEmpty() ? QString() : r.EduLevelName.left(1);
    case 3:
        if (r.Kind == NodeKind::DE || r.Kind == NodeKind::LinkedDE)
            return r.DEParallelName;
        return {};
    default:
        return {};
    }
}

int subjectNodeImage(const T3SubjectItem& r)
{
    switch (r.Kind) {
    case NodeKind::Subject:
    case NodeKind::DESubjectLinkFolder: return 1;
    case NodeKind::CoreLevel2: return 2;
    case NodeKind::Folder: return 3;
    // byEduLevel picks one of three pictures for levels 1, 2 and 3. Any other level gives -1,
    // which means no picture.
    case NodeKind::DE: return byEduLevel(r.EduLevelID, 4, 15, 16);
    case NodeKind::DECoreFolder: return 8;
    case NodeKind::LinkedDE:
        // The link direction picks the picture triple; a LinkDir above 2 gives no picture.
        switch (r.LinkDir) {
        case 0: return byEduLevel(r.EduLevelID, 10, 18, 21);
        case 1: return byEduLevel(r.EduLevelID, 11, 19, 22);
        case 2: return byEduLevel(r.EduLevelID, 5, 17, 20);
        default: return -1;
        }
    case NodeKind::VptgFolder: return 6;
    case NodeKind::Vptg: return byEduLevel(r.EduLevelID, 7, 23, 24);
    case NodeKind::LinkedCore: return 9;
    case NodeKind::InterSubject:
    case NodeKind::DEInterLinkFolder: return 12;
    case NodeKind::LinkedInterDE: return 14;
    default: return -1;
    }
}
