// korvel3's trees with the desktop's default font: every header caption stands whole in its
// column, in the docked frames, the planning frames and the editors that hold trees, on a
// copy of the demo model.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3ImportThemePlans.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrKrv3EduSubjectList.h"
#include "planning/TfrKrv3ExtraStudy.h"
#include "planning/TfrKrv3MetaprogramSbjLinks.h"
#include "planning/TfrKrv3Plans.h"
#include "planning/TfrKrv3SubjectList.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "planning/TfrKrv3VeaProgram.h"
#include "planning/TfrmKrv3Metaprograms.h"
#include "planning/TfrmKrv3Plan.h"
#include "planning/TfrmThemesPlan.h"
#include "platform/ui/DesignScale.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"

#include <QHeaderView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A frame of the tree framework with its columns set up.
template <typename Frame>
QWidget* frame()
{
    // Created without a parent, so the caller owns it; Initialize sets up the frame's columns, and
    // it must run before the window is shown so that the headers have sections to measure.
    auto* f = new Frame;
    f->Initialize();
    return f;
}

// Builds the docked frame that CreateKrv3Frame makes for a window type, with no parent, and
// initializes it just as frame() does, so docked and planning frames reach the check in the same
// state.
QWidget* docked(int windowType)
{
    TfrKrv3Tree* f = CreateKrv3Frame(windowType, nullptr);
    f->Initialize();
    return f;
}

// One row per window, named by name; the data function passes only the index, so the order here
// decides which entry each row makes. Each make returns a new parentless widget that the test then
// owns.
const struct {
    const char* name;
    std::function<QWidget*()> make;
} kWindows[] = {
    {"core", [] { return docked(wtCoreTree); }},
    {"core of activities", [] { return docked(wtVEACoreTree); }},
    {"core results", [] { return docked(wtCoreResTree); }},
    {"subjects", [] { return docked(wtSubjects); }},
    {"activity targets", [] { return docked(wtVEATargets); }},
    {"planned results", [] { return docked(wtVeaPlanTG); }},
    {"intersubject", [] { return docked(wtInterSubjects); }},
    {"extracurricular study", frame<TfrKrv3ExtraStudy>},
    {"activities programme", frame<TfrKrv3VeaProgram>},
    {"subject list", frame<TfrKrv3SubjectList>},
    {"subjects of a system", frame<TfrKrv3EduSubjectList>},
    {"curricula", frame<TfrKrv3Plans>},
    {"thematic plans", frame<TfrKrv3ThemePlans>},
    {"links to the programme", frame<TfrKrv3MetaprogramSbjLinks>},
    {"planned result properties", [] { return static_cast<QWidget*>(new TfrmKrv3VEAPTGProperties); }},
    {"thematic plan import", [] { return static_cast<QWidget*>(new TfrmKrv3ImportThemePlans); }},
    {"thematic plan editor", [] { return static_cast<QWidget*>(new TfrmThemesPlan); }},
    {"curriculum editor", [] { return static_cast<QWidget*>(new TfrmKrv3Plan); }},
    {"educational systems", [] { return static_cast<QWidget*>(new TfrmKrv3Metaprograms); }},
};

} // namespace

class TestKrv3Headers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallKrv3Planning(); }
    void init()
    {
        // Forms first, then a fresh copy of the demo model for each row, so one window cannot
        // leave data or state behind for the next.
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
    }
    void cleanup()
    {
        // The forms go before the database copy they read is released.
        delete frmKrv3Main;
        m_file.reset();
    }

    void captionsFitTheirColumns_data()
    {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(kWindows)); ++i)
            QTest::newRow(kWindows[i].name) << i;
    }

    void captionsFitTheirColumns()
    {
        QFETCH(int, window);
        // The test is only worth its name where the font is wider than the design's.
        QVERIFY(qw::designScale() > 1.0);
        std::unique_ptr<QWidget> w(kWindows[window].make());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // findChildren searches the whole widget tree, so trees inside splitters, pages or group
        // boxes are checked too.
        const auto trees = w->findChildren<qw::VirtualTree*>();
        // A window with no tree would pass without any check, so it fails here.
        QVERIFY(!trees.isEmpty());
        QStringList cut;
        for (const qw::VirtualTree* tree : trees) {
            const QHeaderView* h = tree->header();
            for (int c = 0; c < h->count(); ++c) {
                // Sections that are hidden, and headers that are not shown, cannot cut a visible
                // caption, so they are skipped.
                if (h->isSectionHidden(c) || h->isHidden())
                    continue;
                // A section narrower than its size hint shows its caption cut; the entry names the
                // tree, the caption and both widths, for example "vst: Name (80 of 96)".
                if (h->sectionSize(c) < h->sectionSizeHint(c))
                    cut << QStringLiteral("%1: %2 (%3 of %4)")
                               .arg(tree->objectName(), tree->model()->headerData(c, Qt::Horizontal).toString())
                               .arg(h->sectionSize(c))
                               .arg(h->sectionSizeHint(c));
            }
        }
        // Every cut caption of the window is collected before failing, so one run reports them
        // all, joined by "; ".
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

private:
    // The demo model copy opened in init and released in cleanup.
    std::unique_ptr<qw::test::TestDb> m_file;
};

QTEST_MAIN(TestKrv3Headers)
#include "tst_krv3_headers.moc"
