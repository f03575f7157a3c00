/*
 * Tests the Krv3 tree frames, the editor and browse containers, and the main window's views, using
 * two QtTest classes that main runs one after the other. TestKrv3Frames works on a single
 * TestFrame, a TfrKrv3Tree subclass. TestFrame builds a small tree on demand and logs each
 * overridden hook into calls, so the tests can check which hooks ran and in what order.
 * TestKrv3Views sets up a frame factory, the main forms and a demo database in init for every
 * test, and cleanup tears them down. Those tests cover the systems menu, docking, synchronisation
 * filters and subject announcements.
 */
#include "model/BrowseForLink.h"
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "model/Tkrv3Container.h"
#include "platform/db/SqlCommand.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/MarkupName.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <map>

namespace {

// A frame over an in-memory model: items (kind 9) each with one link folder (kind 29)
// holding its links (kind 14), loaded lazily, and groups (kind 1) of pickable items.
class TestFrame : public TfrKrv3Tree, public IVptgSetFollower {
public:
    // id -> linked ids; shared with the test so that added links show on reload.
    std::map<int, QList<int>>* links = nullptr;
    // Hook names in the order they were called; tests compare this against expected sequences and
    // clear it between phases.
    QStringList calls;
    // Window type the frame factory created this frame for; only TestKrv3Views::init sets it.
    int windowType = 0;
    // Last IDs passed in through IVptgSetFollower; -1 means the setter was never called, so a test
    // can tell that a window was left alone.
    int vptgSet = -1, subject = -1;

    // With no links map, link folders load no children.
    explicit TestFrame(QWidget* owner, std::map<int, QList<int>>* l = nullptr) : TfrKrv3Tree(owner), links(l)
    {
        SetEditActions({2, 7});
        // Runs when a node's children are loaded, and branches on the parent's kind: an item gets
        // one link folder, a link folder gets one child per linked ID, and a group gets three
        // items.
        vst->setOnInitChildren([this](qw::TreeNode* parent) {
            const T3SubjectItem& p = parent->record<T3SubjectItem>();
            if (p.Kind == NodeKind::DE) {
                qw::TreeNode* folder = vst->addChild(parent);
                T3SubjectItem& f = folder->record<T3SubjectItem>();
                f.Kind = NodeKind::DESubjectLinkFolder;
                // The folder keeps its owner's ID, so the lookup below uses the owner's key: item
                // 101's folder lists links[101].
                f.ID = p.ID;
                f.Name = QStringLiteral("Связи");
                // The folder is only marked as expandable, so its links are read when it is
                // loaded, and read again after it is rebuilt.
                vst->setHasChildren(folder, true);
            } else if (p.Kind == NodeKind::DESubjectLinkFolder && this->links) {
                // Indexing the map adds an empty list for an owner with no links, so such a folder
                // just has no children.
                for (int id : (*this->links)[p.ID]) {
                    T3SubjectItem& l = vst->addChild(parent)->record<T3SubjectItem>();
                    l.Kind = NodeKind::LinkedDE;
                    l.ID = id;
                }
            } else if (p.Kind == NodeKind::Subject) {
                for (int i = 1; i <= 3; ++i) {
                    qw::TreeNode* n = vst->addChild(parent);
                    T3SubjectItem& r = n->record<T3SubjectItem>();
                    r.Kind = NodeKind::DE;
                    // Item IDs come from the group ID: group 1 gives 11, 12 and 13, and group 2
                    // gives 21, 22 and 23, the IDs that browseForLink ticks.
                    r.ID = p.ID * 10 + i;
                    // In a picker, items already linked get no checkbox, so with 11 linked only 12
                    // and 13 of group 1 can be ticked.
                    if (CheckMode && !IsLinkedID(r.ID))
                        vst->setCheckType(n, qw::CheckType::CheckBox);
                }
            }
        });
        // Only the Name field is shown, so group items and links, which get no name, show empty
        // text.
        vst->setOnGetText([](qw::TreeNode* n, int) { return n->record<T3SubjectItem>().Name; });
    }

    void SetupNodeData() override { calls << "SetupNodeData"; }
    void SetupColumns() override
    {
        calls << "SetupColumns";
        // Columns are added only once, so a second SetupColumns call leaves the count unchanged.
        if (vst->columnCount() == 0) {
            // Layout: column 0 is the untagged name, columns 1 to 11 are tagged with their grade
            // number so the index equals the grade, and column 12 is tagged 300.
            vst->addColumn(QStringLiteral("Название"), 300);
            for (int grade = 1; grade <= 11; ++grade)
                vst->addColumn(QString::number(grade), 40, Qt::AlignRight, grade);
            vst->addColumn(QStringLiteral("Служебная"), 40, Qt::AlignLeft, 300);
        }
    }
    // Rebuilds the top level from scratch. A picker (CheckMode) gets two tri-state groups;
    // otherwise the frame gets items 101 to 103, each of which can be expanded.
    void LoadFirstLevel() override
    {
        calls << "LoadFirstLevel";
        vst->clear();
        if (CheckMode) {
            for (int g = 1; g <= 2; ++g) {
                qw::TreeNode* group = vst->addChild(nullptr);
                T3SubjectItem& r = group->record<T3SubjectItem>();
                r.ID = g;
                r.Name = QStringLiteral("Группа %1").arg(g);
                r.Kind = NodeKind::Subject;
                // Tri-state lets a group show whether none, some or all of its items are ticked.
                vst->setCheckType(group, qw::CheckType::TriStateCheckBox);
                vst->setHasChildren(group, true);
            }
            return;
        }
        for (int id = 1; id <= 3; ++id) {
            qw::TreeNode* n = vst->addChild(nullptr);
            T3SubjectItem& r = n->record<T3SubjectItem>();
            // IDs 101 to 103: browseForLink uses 101 as the link owner, and synchronisation
            // expects 102 from the second root.
            r.ID = 100 + id;
            r.Kind = NodeKind::DE;
            r.Name = QStringLiteral("Единица %1").arg(id);
            vst->setHasChildren(n, true);
        }
    }
    void ApplySyncFilter(const TSyncFilter& f) override
    {
        // Logs the filter ID so the sync tests can see which ID reached each frame.
        calls << QStringLiteral("ApplySyncFilter %1").arg(f.ID);
    }
    void Refresh() override
    {
        calls << "Refresh";
        // Logs the call, then still runs the base Refresh.
        TfrKrv3Tree::Refresh();
    }
    // Logs the code instead of acting on it, so a test can check which toolbar button was routed
    // to the frame.
    void DoEditAction(TEditAction code) override { calls << QStringLiteral("DoEditAction %1").arg(code); }
    void SetVptgSetID(int id) override { vptgSet = id; }
    void SetSubjectID(int id) override { subject = id; }
    // Sets the protected Filtered flag directly, so a test can simulate a filtered frame without
    // applying a real filter.
    void markFiltered() { Filtered = true; }
};

// Turns a toolbar into strings: "|" for a separator, otherwise the action's data as an integer,
// for example {"2","7","31","|","0","|","1"}.
QStringList toolbarCodes(QToolBar* tb)
{
    QStringList out;
    for (QAction* a : tb->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : QString::number(a->data().toInt()));
    return out;
}

} // namespace

class TestKrv3Frames : public QObject {
    Q_OBJECT

private slots:
    // Initialize calls the three hooks in this order, and in non-check mode the tree ends up with
    // three root items.
    void initializeRunsInOrder()
    {
        TestFrame f(nullptr);
        f.Initialize();
        QCOMPARE(f.calls, (QStringList{"SetupNodeData", "SetupColumns", "LoadFirstLevel"}));
        QCOMPARE(f.vst->rootNodeCount(), 3);
    }

    // Maps each stage to the grades whose columns must be visible.
    void showStageColumns_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QList<int>>("visibleGrades");
        QTest::newRow("primary") << 1 << QList<int>{1, 2, 3, 4};
        QTest::newRow("basic") << 2 << QList<int>{5, 6, 7, 8, 9};
        QTest::newRow("secondary") << 3 << QList<int>{10, 11};
    }

    // ShowStageColumns is expected to pick grade columns by their tag. Columns 0 and 12 must stay
    // as they were, and 12 is hidden first so that showing it by mistake would be caught.
    void showStageColumns()
    {
        QFETCH(int, stage);
        QFETCH(QList<int>, visibleGrades);
        TestFrame f(nullptr);
        f.Initialize();
        f.vst->setColumnVisible(12, false);  // tagged 300: never a grade, never touched
        f.ShowStageColumns(stage);
        QVERIFY(f.vst->isColumnVisible(0));  // untagged
        QVERIFY(!f.vst->isColumnVisible(12));
        for (int grade = 1; grade <= 11; ++grade)
            QCOMPARE(f.vst->isColumnVisible(grade), visibleGrades.contains(grade));
    }

    // ClearFilter reloads only a frame that is marked filtered, and the reload clears the flag.
    void clearFilterReloadsOnlyAFilteredFrame()
    {
        TestFrame f(nullptr);
        f.Initialize();
        f.calls.clear();
        f.ClearFilter();
        QVERIFY(f.calls.isEmpty());
        f.markFiltered();
        f.ClearFilter();
        QCOMPARE(f.calls, QStringList{"LoadFirstLevel"});
        QVERIFY(!f.filtered());
    }

    // AddLinkedID keeps duplicates (two adds of 7 give size 2), and on this frame GetNodePath and
    // RefreshCheckBoxes throw std::logic_error.
    void linkedIdsAndMissingOperations()
    {
        TestFrame f(nullptr);
        f.AddLinkedID(7);
        f.AddLinkedID(7);
        QCOMPARE(f.LinkedIDs.size(), size_t(2));
        QVERIFY(f.IsLinkedID(7));
        QVERIFY(!f.IsLinkedID(8));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, f.GetNodePath(nullptr));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, f.RefreshCheckBoxes());
    }

    // Each row gives a code, its caption and its image index, where -1 means no image; code 33
    // gives the bare "Добавить " caption with a trailing space.
    void editActionTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("image");
        QTest::newRow("edit") << 0 << "Изменить элемент" << 0;
        QTest::newRow("delete") << 1 << "Удалить элемент/связь" << 1;
        QTest::newRow("new intersubject programme") << 3 << "Добавить новую межпредметную программу" << 25;
        QTest::newRow("links to results") << 16
                                          << "Добавить связи с результатами освоения образовательной программы" << 18;
        QTest::newRow("import") << 21 << "Импорт" << -1;
        QTest::newRow("export") << 22 << "Экспорт" << -1;
        QTest::newRow("move down") << 32 << "Переместить ниже" << 29;
        QTest::newRow("past the codes") << 33 << "Добавить " << -1;
    }

    void editActionTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, caption);
        QFETCH(int, image);
        QString s;
        // The caption comes back through the output argument, not as a return value.
        TfrmKrv3EditorContainer::EditActionCaption(static_cast<TEditAction>(code), s);
        QCOMPARE(s, caption);
        QCOMPARE(TfrmKrv3EditorContainer::EditActionImage(code), image);
    }

    void editActionImageUsesLowSevenBits()
    {
        // 0x80 | 5 is 133; only the low seven bits are used, so this gives code 5's image, index
        // 4.
        QCOMPARE(TfrmKrv3EditorContainer::EditActionImage(0x80 | 5), 4);
    }

    // Every toolbar ends with separator, 0, separator, 1. A container with no frame and no codes
    // has only that tail; with a frame, the requested codes come first, here in the order 2, 7,
    // 31.
    void toolbarOfEditActions()
    {
        TfrmKrv3EditorContainer none;
        none.BuildToolbar({});
        QCOMPARE(toolbarCodes(none.tb), (QStringList{"|", "0", "|", "1"}));

        TfrmKrv3EditorContainer ed;
        TestFrame f(ed.pnl);
        ed.Frame = &f;
        ed.BuildToolbar({31, 2, 7});
        QCOMPARE(toolbarCodes(ed.tb), (QStringList{"2", "7", "31", "|", "0", "|", "1"}));
        // The button at index 1 is code 7, and its caption is used as its tooltip.
        QCOMPARE(ed.tb->actions().at(1)->toolTip(), QStringLiteral("Добавить связи с дидактическими единицами"));
        // Index 2 is code 31 and the last button is code 1; both calls must reach the frame's
        // DoEditAction.
        ed.tb->actions().at(2)->trigger();
        ed.tb->actions().last()->trigger();
        QCOMPARE(f.calls, (QStringList{"DoEditAction 31", "DoEditAction 1"}));
    }

    // Owner 101 starts out linked to 11. After OK the links are 11 plus the ticked IDs; after
    // Cancel, or with nothing ticked, only 11 remains.
    void browseForLink_data()
    {
        QTest::addColumn<int>("focusLevel");  // 0 the item, 1 its link folder, 2 a link in it
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("expectedLinks");
        QTest::newRow("from the item") << 0 << true << QList<int>{12, 21} << QList<int>{11, 12, 21};
        QTest::newRow("from its link folder") << 1 << true << QList<int>{13} << QList<int>{11, 13};
        QTest::newRow("from a link") << 2 << true << QList<int>{22, 23} << QList<int>{11, 22, 23};
        QTest::newRow("cancelled") << 0 << false << QList<int>{12} << QList<int>{11};
        QTest::newRow("nothing checked") << 0 << true << QList<int>{} << QList<int>{11};
    }

    void browseForLink()
    {
        QFETCH(int, focusLevel);
        QFETCH(bool, accept);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, expectedLinks);
        // Shared with the frame and with addLink, so links added during the test appear when the
        // folder is loaded again.
        std::map<int, QList<int>> links{{101, {11}}};
        TestFrame frame(nullptr, &links);
        frame.Initialize();
        // The owner and its folder are loaded and expanded first, so the test can later see
        // whether OK rebuilt the folder.
        qw::TreeNode* owner = frame.vst->rootNode(0);
        frame.vst->loadChildren(owner);
        qw::TreeNode* folder = owner->child(0);
        frame.vst->loadChildren(folder);
        frame.vst->expandNode(owner);
        frame.vst->expandNode(folder);
        QVERIFY(frame.vst->isNodeExpanded(folder));
        // Focus is put on the owner, its folder or the first link, to show that the owner is found
        // from any of the three.
        frame.vst->setFocusedNode(focusLevel == 0 ? owner : focusLevel == 1 ? folder : folder->child(0));

        QList<int> picked;
        QList<int> linkedInPicker;
        QList<int> added;
        BrowseForLinkSpec spec;
        spec.ownerKind = NodeKind::DE;
        spec.linkFolderKind = NodeKind::DESubjectLinkFolder;
        spec.caption = QStringLiteral("Обзор дидактических единиц");
        spec.kindOf = [](qw::TreeNode* n) { return n->record<T3SubjectItem>().Kind; };
        spec.idOf = [](qw::TreeNode* n) { return n->record<T3SubjectItem>().ID; };
        spec.makePicker = [](QWidget* owner) { return new TestFrame(owner); };
        // Called with the new picker before it is shown. Its LinkedIDs must already hold the
        // owner's current links, which is why 11 cannot be ticked.
        spec.setupPicker = [&](TfrKrv3Tree* picker) {
            for (const auto& o : picker->LinkedIDs)
                linkedInPicker << o->ID;
            QVERIFY(picker->checkMode());
            // Answer the modal picker as a user would: tick items, then choose or cancel.
            QTimer::singleShot(0, picker, [&, picker] {
                auto* dlg = qobject_cast<TfrmKrv3BrowseContainer*>(picker->window());
                QVERIFY(dlg);
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Обзор дидактических единиц"));
                // Loads every group so that items 11 to 23 exist and can be ticked.
                for (int g = 0; g < picker->vst->rootNodeCount(); ++g)
                    picker->vst->loadChildren(picker->vst->rootNode(g));
                for (qw::TreeNode* n : picker->vst->nodes()) {
                    if (checked.contains(n->record<T3SubjectItem>().ID))
                        picker->vst->setCheckState(n, Qt::Checked);
                }
                (accept ? dlg->btnOk : dlg->btnCancel)->click();
            });
        };
        // Records each pick and adds it to the shared map, so reloading the folder shows it;
        // returning true reports that the link was stored.
        spec.addLink = [&](int ownerId, int pickedId) {
            added << pickedId;
            links[ownerId] << pickedId;
            return true;
        };
        // Returns the number of links added, for example 2 for the "from a link" row, whose
        // expected list {11, 22, 23} holds one existing link.
        const int count = RunBrowseForLink(&frame, spec);
        QCOMPARE(linkedInPicker, QList<int>{11});
        QCOMPARE(count, int(expectedLinks.size()) - 1);
        QCOMPARE(added.size(), count);
        // OK reads the owner's links again (its folder comes back collapsed); Cancel leaves
        // the tree as it was.
        QCOMPARE(owner->child(0) == folder && frame.vst->isNodeExpanded(folder), !accept);
        // After OK the old folder node has been replaced, so it is fetched again and loaded before
        // its links are read.
        folder = owner->child(0);
        frame.vst->loadChildren(folder);
        QList<int> shown;
        for (int i = 0; i < folder->childCount(); ++i)
            shown << folder->child(i)->record<T3SubjectItem>().ID;
        QCOMPARE(shown, expectedLinks);
    }

    // RunBrowseForLink must return 0 without making a picker when nothing is focused or the
    // focused node is not of the owner's kind; reaching makePicker would abort the run through
    // qFatal.
    void browseForLinkNeedsAnOwner()
    {
        TestFrame frame(nullptr);
        frame.Initialize();
        BrowseForLinkSpec spec;
        spec.ownerKind = NodeKind::Folder;  // nothing of that kind in the tree
        spec.linkFolderKind = NodeKind::DECoreFolder;
        spec.kindOf = [](qw::TreeNode* n) { return n->record<T3SubjectItem>().Kind; };
        spec.idOf = [](qw::TreeNode* n) { return n->record<T3SubjectItem>().ID; };
        spec.makePicker = [](QWidget*) -> TfrKrv3Tree* {
            qFatal("no picker may be made without an owner");
            return nullptr;
        };
        QCOMPARE(RunBrowseForLink(&frame, spec), 0);  // nothing focused
        frame.vst->setFocusedNode(frame.vst->rootNode(0));
        QCOMPARE(RunBrowseForLink(&frame, spec), 0);  // focused item of another kind
    }
};

// The main window's views against the demo model, with test frames in the windows.
class TestKrv3Views : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    // Every TestFrame the factory has made, in creation order; a longer list shows that the views
    // were rebuilt.
    QList<TestFrame*> m_frames;

    // Searches every window of every view for the ID and returns that window's frame, or null if
    // no window matches.
    TestFrame* frameOfWindow(int windowId) const
    {
        for (const auto& v : frmKrv3Main->views())
            for (const auto& w : v->Windows)
                if (w->ID == windowId)
                    return static_cast<TestFrame*>(w->Frame);
        return nullptr;
    }

private slots:
    // The factory must be installed before CreateKrv3Forms so that every window built afterwards
    // gets a TestFrame. Prompts are answered Ok so that no message box stops the run, and the
    // window is shown so that dock geometry is real.
    void init()
    {
        qw::Messages::setPromptHandler([](const qw::Prompt&) { return int(QMessageBox::Ok); });
        m_frames.clear();
        TfrmKrv3Main::setFrameFactory([this](int type, QWidget* owner) -> TfrKrv3Tree* {
            // Other window types get no frame, which leaves those windows empty, like the core
            // window in viewsAndDocking.
            if (type != wtSubjects && type != wtVeaPlanTG)
                return nullptr;
            auto* f = new TestFrame(owner);
            f->windowType = type;
            m_frames << f;
            return f;
        });
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        frmKrv3Main->ActionList1Update();  // as the connect action does
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
    }

    void cleanup()
    {
        // The main form is deleted before the factory, the database file and the prompt handler
        // are released.
        delete frmKrv3Main;
        TfrmKrv3Main::setFrameFactory({});
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // A stored name is shown as the characters it holds, even when it looks like markup.
    void systemNameShownAsCharacters()
    {
        // The name is written through another connection, so FillSystemsMenu has to read it back
        // from the database.
        const qw::test::MarkupName name;
        qw::test::execAsOtherWorkstation(
            m_file->path(), QStringLiteral("update KRV3_METAPROGRAMS set NAME = '%1' where ID = 1").arg(name.text()));
        frmKrv3Main->FillSystemsMenu();
        QCOMPARE(frmKrv3Main->StatusPanel0->text(), name.text());
        QVERIFY(qw::test::shownAsCharacters(frmKrv3Main->StatusPanel0));
    }

    // The first system (ID 1) is selected and named in the status panel. Refilling does not
    // duplicate items, and picking another system moves the single check mark and rebuilds the
    // views.
    void systemsMenu()
    {
        frmKrv3Main->FillSystemsMenu();
        const QList<QAction*> items = frmKrv3Main->mnuChooseProgram->actions();
        QVERIFY(items.size() >= 2);
        QVERIFY(frmKrv3Main->mnuChooseProgram->isEnabled());
        QCOMPARE(items[0]->data().toInt(), 1);
        QVERIFY(items[0]->isChecked());
        QCOMPARE(frmKrv3Main->metaprogramID(), 1);
        QCOMPARE(frmKrv3Main->StatusPanel0->text(), items[0]->text());
        // Filling again keeps one item per system.
        frmKrv3Main->FillSystemsMenu();
        QCOMPARE(frmKrv3Main->mnuChooseProgram->actions().size(), items.size());

        frmKrv3Main->BuildViews();
        const int framesBefore = m_frames.size();
        QAction* second = frmKrv3Main->mnuChooseProgram->actions().at(1);
        second->trigger();
        QCOMPARE(frmKrv3Main->metaprogramID(), second->data().toInt());
        QCOMPARE(frmKrv3Main->StatusPanel0->text(), second->text());
        QVERIFY(second->isChecked());
        QVERIFY(!frmKrv3Main->mnuChooseProgram->actions().at(0)->isChecked());
        QVERIFY(m_frames.size() > framesBefore);  // the views were built again
    }

    // Checks the first view's three windows: subjects are not docked, results are docked on edge
    // 4, and core has no frame. processEvents lets the layout settle before geometry is compared.
    void viewsAndDocking()
    {
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        QCOMPARE(frmKrv3Main->pcViews->count(), 3);
        QCOMPARE(frmKrv3Main->pcViews->tabText(0), QStringLiteral("Предметное содержание"));
        const auto& view = frmKrv3Main->views().front();
        QCOMPARE(view->Windows.size(), size_t(3));
        TWindowObject* subjects = view->Windows[0].get();
        TWindowObject* results = view->Windows[1].get();
        TWindowObject* core = view->Windows[2].get();
        QCOMPARE(subjects->WindowType, int(wtSubjects));
        QVERIFY(subjects->DockNull);
        QVERIFY(!results->DockNull);
        QCOMPARE(results->DockEdge, std::uint8_t(4));
        QVERIFY(subjects->Frame);
        QVERIFY(results->Frame);
        QVERIFY(!core->Frame);  // no frame serves that type here: an empty window
        QCOMPARE(subjects->Container->windowTitle(), QStringLiteral("Предметы"));
        QCOMPARE(static_cast<TestFrame*>(subjects->Frame)->calls.mid(0, 3),
                 (QStringList{"SetupNodeData", "SetupColumns", "LoadFirstLevel"}));
        QCoreApplication::processEvents();
        const QRect a = subjects->Container->geometry(), b = results->Container->geometry(),
                    c = core->Container->geometry();
        QVERIFY2(b.left() >= a.right(), "the planned results dock right of the subjects");
        QVERIFY2(c.top() >= a.bottom(), "the core docks below the subjects");

        // RefreshAllWindows has to reach the Refresh of every window's frame.
        frmKrv3Main->RefreshAllWindows();
        QVERIFY(static_cast<TestFrame*>(subjects->Frame)->calls.contains(QStringLiteral("Refresh")));
    }

    // Points window 3 at window 4 on edge 4. The test expects it to end up docked, not floating,
    // in its own view's panel, in the right dock area beside the subjects.
    void neighbourInAnotherViewDocksToTheSite()
    {
        {
            // Committed in its own scope before BuildViews reads the window rows.
            qw::Transaction tr(&dmKrv3->IBDatabase1);
            qw::SqlCommand c(&dmKrv3->IBDatabase1, &tr);
            c.setSql(QStringLiteral("update KRV3_VIEWWINDOWS set dockwndid = 4, dockedge = 4 where id = 3"));
            c.execQuery();
            tr.commit();
        }
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        QCoreApplication::processEvents();
        const auto& view = frmKrv3Main->views().front();
        TWindowObject* subjects = view->Windows[0].get();
        TWindowObject* core = view->Windows[2].get();
        QCOMPARE(core->DockWndID, 4);
        auto* panel = static_cast<QMainWindow*>(view->DockPanel);
        QCOMPARE(core->Container->parentWidget(), static_cast<QWidget*>(panel));
        QCOMPARE(panel->dockWidgetArea(core->Container), Qt::RightDockWidgetArea);
        QVERIFY(!core->Container->isFloating());
        QVERIFY(core->Container->geometry().left() >= subjects->Container->geometry().right());
    }

    // After the selected system is deleted, refilling the menu has to fall back to system 1, check
    // its item and build the views again.
    void viewsFollowWhenTheCurrentSystemDisappears()
    {
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        QAction* second = frmKrv3Main->mnuChooseProgram->actions().at(1);
        const int gone = second->data().toInt();
        second->trigger();
        QCOMPARE(frmKrv3Main->metaprogramID(), gone);
        {
            qw::Transaction tr(&dmKrv3->IBDatabase1);
            qw::SqlCommand c(&dmKrv3->IBDatabase1, &tr);
            // The row's isreadonly flag is cleared before the delete that follows.
            c.setSql(QStringLiteral("update KRV3_METAPROGRAMS set isreadonly = 0 where id = :id"));
            c.setParam(QStringLiteral("id"), gone);
            c.execQuery();
            c.setSql(QStringLiteral("delete from KRV3_METAPROGRAMS where id = :id"));
            c.setParam(QStringLiteral("id"), gone);
            c.execQuery();
            tr.commit();
        }
        const int framesBefore = m_frames.size();
        frmKrv3Main->FillSystemsMenu();
        QCOMPARE(frmKrv3Main->metaprogramID(), 1);
        QVERIFY(frmKrv3Main->mnuChooseProgram->actions().at(0)->isChecked());
        QVERIFY(m_frames.size() > framesBefore);  // built again for system 1
    }

    // With every system deleted, the menu is empty and disabled, the current ID is 0 and the
    // status panel is blank.
    void noSystemsLeavesTheMenuDisabled()
    {
        {
            qw::Transaction tr(&dmKrv3->IBDatabase1);
            qw::SqlCommand c(&dmKrv3->IBDatabase1, &tr);
            c.setSql(QStringLiteral("update KRV3_METAPROGRAMS set isreadonly = 0"));
            c.execQuery();
            c.setSql(QStringLiteral("delete from KRV3_METAPROGRAMS"));
            c.execQuery();
            tr.commit();
        }
        frmKrv3Main->FillSystemsMenu();
        QVERIFY(frmKrv3Main->mnuChooseProgram->actions().isEmpty());
        QVERIFY(!frmKrv3Main->mnuChooseProgram->isEnabled());
        QCOMPARE(frmKrv3Main->metaprogramID(), 0);
        QCOMPARE(frmKrv3Main->StatusPanel0->text(), QString());
    }

    // The subjects tree gets keyboard focus before sync runs. A root whose kind is changed to
    // Subject produces an invalid filter and no frame calls. Root 102 produces a valid filter that
    // names the source window and is applied to both frames.
    void synchronisation()
    {
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        const auto& view = frmKrv3Main->views().front();
        auto* subjects = static_cast<TestFrame*>(view->Windows[0]->Frame);
        auto* results = static_cast<TestFrame*>(view->Windows[1]->Frame);

        // A subject-level node (not a unit): the filter is stored invalid and nothing changes.
        subjects->vst->rootNode(0)->record<T3SubjectItem>().Kind = NodeKind::Subject;
        subjects->vst->setFocusedNode(subjects->vst->rootNode(0));
        // actSync reads the node focused in this tree, so the tree itself has to hold focus.
        subjects->vst->setFocus();
        subjects->calls.clear();
        results->calls.clear();
        frmKrv3Main->actSync->trigger();
        QVERIFY(!frmKrv3Main->syncFilter().Valid);
        QVERIFY(results->calls.isEmpty());
        frmKrv3Main->actUnSync->trigger();
        QVERIFY(results->calls.isEmpty());

        subjects->vst->setFocusedNode(subjects->vst->rootNode(1));
        frmKrv3Main->actSync->trigger();
        QVERIFY(frmKrv3Main->syncFilter().Valid);
        QCOMPARE(frmKrv3Main->syncFilter().ID, 102);
        QCOMPARE(frmKrv3Main->syncFilter().WindowID, view->Windows[0]->ID);
        QCOMPARE(subjects->calls, QStringList{"ApplySyncFilter 102"});
        QCOMPARE(results->calls, QStringList{"ApplySyncFilter 102"});

        results->markFiltered();
        subjects->markFiltered();
        subjects->calls.clear();
        results->calls.clear();
        // Unsync reloads the filtered frames other than the source; the source keeps its state
        // even though it is marked filtered.
        frmKrv3Main->actUnSync->trigger();
        QCOMPARE(results->calls, QStringList{"LoadFirstLevel"});
        QVERIFY(subjects->calls.isEmpty());  // the source window keeps its state
    }

    // Each row names the action, by object name, that lifts the filter.
    void filterLiftedAfterSyncOnASection_data()
    {
        QTest::addColumn<QString>("lift");
        QTest::newRow("Убрать фильтр") << "actUnSync";
        QTest::newRow("editing window closed") << "actShowEditWindow";
    }
    // A synchronisation on a section after one on a unit leaves no valid filter but the
    // planned results still filtered: lifting the filter clears them all the same.
    void filterLiftedAfterSyncOnASection()
    {
        QFETCH(QString, lift);
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        const auto& view = frmKrv3Main->views().front();
        auto* subjects = static_cast<TestFrame*>(view->Windows[0]->Frame);
        auto* results = static_cast<TestFrame*>(view->Windows[1]->Frame);
        subjects->vst->setFocusedNode(subjects->vst->rootNode(1));
        subjects->vst->setFocus();
        frmKrv3Main->actSync->trigger();
        QVERIFY(frmKrv3Main->syncFilter().Valid);
        results->markFiltered();

        subjects->vst->rootNode(0)->record<T3SubjectItem>().Kind = NodeKind::Subject;
        subjects->vst->setFocusedNode(subjects->vst->rootNode(0));
        frmKrv3Main->actSync->trigger();
        QVERIFY(!frmKrv3Main->syncFilter().Valid);
        QVERIFY(results->filtered());

        // actShowEditWindow opens a modal editor; the hook rejects it and sets closed, so the
        // trigger returns.
        bool closed = false;
        if (lift == QLatin1String("actShowEditWindow"))
            qw::test::whenModalShown<TfrmKrv3EditorContainer>([](TfrmKrv3EditorContainer* ed) { ed->reject(); },
                                                              &closed);
        frmKrv3Main->findChild<QAction*>(lift)->trigger();
        QCOMPARE(closed, lift == QLatin1String("actShowEditWindow"));
        QVERIFY(!results->filtered());
    }

    // The first planned-results set is read from the database to get the subject and set IDs the
    // results window should receive.
    void subjectAnnouncement()
    {
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        qw::Transaction tr(&dmKrv3->IBDatabase1);
        qw::SqlCommand q(&dmKrv3->IBDatabase1, &tr);
        q.setSql(QStringLiteral("select first 1 subjectid, id from KRV3_VPTGSETS order by id"));
        q.execQuery();
        const int subject = q.field(0).asInteger();
        const int set = q.field(1).asInteger();
        q.close();
        tr.commit();

        const auto& view = frmKrv3Main->views().front();
        auto* results = static_cast<TestFrame*>(view->Windows[1]->Frame);
        // The announcement travels from a frame through its docked window.
        emit static_cast<TestFrame*>(view->Windows[0]->Frame)->subjectChanged(subject);
        QCOMPARE(frmKrv3Main->currentSubjectID(), subject);
        QVERIFY(frmKrv3Main->HasCurrentSubject());
        QCOMPARE(results->vptgSet, set);
        QCOMPARE(results->subject, subject);

        // A subject without a planned-results set leaves the window as it was.
        frmKrv3Main->WMSubjectChanged(987654);
        QCOMPARE(frmKrv3Main->currentSubjectID(), 987654);
        QCOMPARE(results->vptgSet, set);
        QCOMPARE(results->subject, subject);
    }
};

// One QApplication serves both test classes; their exit codes are OR-ed together, so a failure in
// either gives a nonzero result.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rc = 0;
    TestKrv3Frames frames;
    rc |= QTest::qExec(&frames, argc, argv);
    TestKrv3Views views;
    rc |= QTest::qExec(&views, argc, argv);
    return rc;
}

#include "tst_krv3_frames.moc"
