// Every window of korvel3 at the size it opens with on a 1280x800 and a 1024x768 screen,
// connected to the demo model: within the screen, no command hidden, no header caption or
// column cut, no column past the right edge of its tree. The curriculum editor is checked
// with its own tests.
#include "model/Krv3Frames.h"
#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/ModelItems.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmAbout.h"
#include "model/TfrmFolderProperties.h"
#include "model/TfrmKrv3DEProperties.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3ImportSubject.h"
#include "model/TfrmKrv3ImportThemePlans.h"
#include "model/TfrmKrv3ImportVPTG.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3SRProperties.h"
#include "model/TfrmKrv3VEAPTGProperties.h"
#include "model/TfrmKrv3VPTGFolderProperties.h"
#include "model/TfrmKrv3VTGProperties.h"
#include "model/TfrmKrv3VeaProperties.h"
#include "model/TfrmLogin.h"
#include "model/TfrmKrv3InterSubjectProp.h"
#include "planning/Krv3PlanReads.h"
#include "planning/TfrmKrv3ExtraStudyProp.h"
#include "planning/TfrmKrv3MetaprogramProperties.h"
#include "planning/TfrmThemeSubItem.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrmKrv3MetaprogramSubjLinks.h"
#include "planning/TfrmKrv3Plan.h"
#include "planning/TfrmKrv3Metaprograms.h"
#include "planning/TfrmKrv3Progress.h"
#include "planning/TfrmPlanInfo.h"
#include "planning/TfrmThemeProp.h"
#include "planning/TfrmThemeSubItem.h"
#include "planning/TfrmThemesPlan.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/WindowFit.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

using Window = std::function<QWidget*()>;
// Registers the window-factory type with Qt's meta-type system, so std::function can serve as a
// QTest data column.
Q_DECLARE_METATYPE(Window)

class TestKrv3Windows : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;

    static void check(QWidget* window)
    {
        // Waits until the window is exposed, so its geometry is final before the fit is measured.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList problems = qw::test::windowFitProblems(window);
        // Hides the window before QVERIFY2, because a failing QVERIFY2 returns at once and would
        // otherwise leave the window on screen.
        window->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Enter typed in each field and list of a window whose buttons close it or open another
    // window: it must run none of them (the curriculum editor's close would ask to save, and
    // "Нет" loses what was typed). What Enter did instead is said per field.
    static QStringList enterProblems(QWidget* window)
    {
        QStringList problems;
        QList<qw::Prompt> prompts;
        const int cancel = QMessageBox::Cancel;
        // Records every prompt and answers it with Cancel, so a prompt raised by Enter changes
        // nothing and is reported.
        qw::test::recordPrompts(prompts, &cancel);
        // On every return, restores the handler that answers No, matching what init() installs.
        const auto restore = qScopeGuard([] {
            qw::Messages::setPromptHandler([](const qw::Prompt&) { return int(QMessageBox::No); });
        });
        for (QWidget* field : window->findChildren<QWidget*>()) {
            // Only visible, enabled fields that take focus by Tab are checked; buttons are skipped
            // because Enter on a button is meant to press it.
            if (qobject_cast<QAbstractButton*>(field) || !field->isVisible() || !field->isEnabled() ||
                !(field->focusPolicy() & Qt::TabFocus))
                continue;
            // Names the field in the report by its object name, or by its class name when it has
            // none.
            const QString name = field->objectName().isEmpty() ? QString::fromLatin1(field->metaObject()->className())
                                                              : field->objectName();
            field->setFocus();
            // Clears the recorded prompts for each field, so every report line belongs to the
            // field that caused it.
            prompts.clear();
            QString opened;
            // If Enter opens a modal window, its event loop runs this zero-delay timer, which
            // records the title and closes the window so keyClick can return. Otherwise the timer
            // runs in processEvents below and finds no other modal window.
            QTimer::singleShot(0, window, [&opened, window] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal != window) {
                    opened = modal->windowTitle();
                    modal->close();
                }
            });
            QTest::keyClick(field, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (!prompts.isEmpty())
                problems << QStringLiteral("%1: asked \"%2\"").arg(name, prompts[0].text);
            if (!opened.isNull())
                problems << QStringLiteral("%1: opened \"%2\"").arg(name, opened);
            // Stops at a closed window, since its remaining fields can no longer receive Enter.
            if (!window->isVisible()) {
                problems << QStringLiteral("%1: closed the window").arg(name);
                break;
            }
        }
        return problems;
    }

    // The docked window of the type in any view, its view made current.
    static TWindowObject* dockedWindow(int type)
    {
        // Makes each view current in turn, because ActiveView reports only the current one.
        for (int v = 0; v < frmKrv3Main->pcViews->count(); ++v) {
            frmKrv3Main->pcViews->setCurrentIndex(v);
            if (TWindowViewObject* view = frmKrv3Main->ActiveView()) {
                for (const auto& w : view->Windows) {
                    // Returns the first window of the type that has a frame, leaving its view
                    // current.
                    if (w->WindowType == type && w->Frame)
                        return w.get();
                }
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase() { InstallKrv3Planning(); }
    void cleanupTestCase() { Krv3Planning::Reset(); }

    void init()
    {
        // Nothing the checks do is to be saved.
        qw::Messages::setPromptHandler([](const qw::Prompt&) { return int(QMessageBox::No); });
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        // The test stops with the connection's error if the demo model could not be opened.
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        // What the connect command does once connected: the planning forms, the systems
        // and the views with their docked trees.
        Krv3Planning::RunConnected();
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        frmKrv3Main->ActionList1Update();
    }

    void cleanup()
    {
        // Deleting the main window also deletes the dialogs the tests created with it as their
        // parent.
        delete frmKrv3Main;
        m_file.reset();
        // Clears the prompt handler so the next test installs its own.
        qw::Messages::setPromptHandler({});
    }

    // The main window with each of its views, the docked trees' first levels open.
    void views_data()
    {
        QTest::addColumn<int>("view");
        // Four rows, one per view index. views() skips any index past the number of views the
        // model has.
        for (int v = 0; v < 4; ++v)
            QTest::newRow(qPrintable(QStringLiteral("view %1").arg(v))) << v;
    }

    void views()
    {
        QFETCH(int, view);
        if (view >= frmKrv3Main->pcViews->count())
            QSKIP("the demo model has fewer views");
        frmKrv3Main->pcViews->setCurrentIndex(view);
        if (TWindowViewObject* v = frmKrv3Main->ActiveView()) {
            for (const auto& w : v->Windows) {
                // Opens the first root of each docked tree that has one, so the check sees filled
                // trees.
                if (w->Frame && w->Frame->vst->rootNodeCount() > 0)
                    w->Frame->vst->expandNode(w->Frame->vst->rootNode(0));
            }
        }
        check(frmKrv3Main);
    }

    // The editing window of each kind of docked tree.
    void editingWindows_data()
    {
        QTest::addColumn<int>("type");
        // One row for every window type from wtCoreTree to wtInterSubjects.
        for (int t = wtCoreTree; t <= wtInterSubjects; ++t)
            QTest::newRow(qPrintable(QStringLiteral("window type %1").arg(t))) << t;
    }

    void editingWindows()
    {
        QFETCH(int, type);
        // The main window must be shown and active before focus can be placed in the docked tree.
        frmKrv3Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmKrv3Main));
        TWindowObject* docked = dockedWindow(type);
        if (!docked)
            QSKIP("no docked window of this type in the demo model");
        frmKrv3Main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmKrv3Main));
        docked->Frame->vst->setFocus();
        // QTRY_VERIFY retries, because focus arrives through events and not at once.
        QTRY_VERIFY(docked->Frame->vst->hasFocus());
        QStringList problems;
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3EditorContainer>(
            [&](TfrmKrv3EditorContainer* editor) {
                if (editor->Frame && editor->Frame->vst->rootNodeCount() > 0)
                    editor->Frame->vst->expandNode(editor->Frame->vst->rootNode(0));
                // Runs inside the modal callback, because the editor is only open while
                // actShowEditWindow's trigger has not returned.
                problems = qw::test::windowFitProblems(editor);
                problems += enterProblems(editor);
                // Enter may already have closed the editor, so reject is called only if the editor
                // is still open.
                if (editor->isVisible())
                    editor->reject();
            },
            &shown);
        frmKrv3Main->actShowEditWindow->trigger();
        QVERIFY(shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The long-lived dialogs and windows, as they open.
    void dialogs_data()
    {
        QTest::addColumn<Window>("window");
        QTest::newRow("systems list") << Window([] {
            // Loads the systems first, so the list is measured with its rows in it.
            frmKrv3Metaprograms->LoadMetaprograms();
            return static_cast<QWidget*>(frmKrv3Metaprograms);
        });
        const std::pair<const char*, Window> plain[] = {
            {"login", [] { return static_cast<QWidget*>(frmLogin); }},
            {"about", [] { return static_cast<QWidget*>(frmAbout); }},
            {"folder", [] { return static_cast<QWidget*>(frmFolderProperties); }},
            {"didactic unit", [] { return static_cast<QWidget*>(frmKrv3DEProperties); }},
            {"result of mastering", [] { return static_cast<QWidget*>(frmKrv3SRProperties); }},
            {"planned result", [] { return static_cast<QWidget*>(frmKrv3VEAPTGProperties); }},
            {"planned-results folder", [] { return static_cast<QWidget*>(frmKrv3VPTGFolderProperties); }},
            {"learning-action target", [] { return static_cast<QWidget*>(frmKrv3VTGProperties); }},
            {"learning action", [] { return static_cast<QWidget*>(frmKrv3VeaProperties); }},
            {"import of a subject", [] { return static_cast<QWidget*>(frmKrv3ImportSubject); }},
            {"import of planned results", [] { return static_cast<QWidget*>(frmKrv3ImportVPTG); }},
            {"import of theme plans", [] { return static_cast<QWidget*>(frmKrv3ImportThemePlans); }},
            {"progress", [] { return static_cast<QWidget*>(frmKrv3Progress); }},
            {"explanatory note", [] { return static_cast<QWidget*>(frmPlanInfo); }},
            {"theme", [] { return static_cast<QWidget*>(frmThemeProp); }},
            {"theme sub-item", [] { return static_cast<QWidget*>(frmThemeSubItem); }},
            {"thematic-plan editor", [] { return static_cast<QWidget*>(frmThemesPlan); }},
        };
        // Each named factory becomes its own data row.
        for (const auto& [name, window] : plain)
            QTest::newRow(name) << window;
    }

    void dialogs()
    {
        QFETCH(Window, window);
        QWidget* w = window();
        QVERIFY(w);
        check(w);
    }

    // Every text box of the dialogs holds no more than the column it is saved in, as the
    // database states it: a pasted text past it is cut, never refused at saving.
    void textBoxesHoldTheirColumn_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");  // TABLE.FIELD
        // Wraps a factory returning any widget pointer into a Window. The new windows are parented
        // to frmKrv3Main, so cleanup() deletes them.
        const auto made = [](auto make) { return Window([make] { return static_cast<QWidget*>(make()); }); };
        const struct {
            const char* tag;
            Window window;
            const char* box;
            const char* column;
        } rows[] = {
            {"section", made([] { return frmFolderProperties; }), "leName", "KRV3_EDUTREE.NAME"},
            {"didactic unit", made([] { return frmKrv3DEProperties; }), "memName", "KRV3_DE.NAME"},
            {"result of mastering", made([] { return frmKrv3SRProperties; }), "memName", "KRV3_STUDYRES.NAME"},
            {"planned result", made([] { return frmKrv3VEAPTGProperties; }), "memName", "KRV3_VPTG.NAME"},
            {"planned-results folder", made([] { return frmKrv3VPTGFolderProperties; }), "leName",
             "KRV3_VPTGFOLDERS.NAME"},
            {"learning-action target", made([] { return frmKrv3VTGProperties; }), "memName", "KRV3_VTG.NAME"},
            {"learning action", made([] { return frmKrv3VeaProperties; }), "memName", "KRV3_VEA.NAME"},
            {"learning action's methods", made([] { return frmKrv3VeaProperties; }), "memMethods", "KRV3_VEA.METHODS"},
            {"imported subject", made([] { return frmKrv3ImportSubject; }), "leName", "KRV3_EDUTREE.NAME"},
            {"imported subject's system", made([] { return frmKrv3ImportSubject; }), "leMPName",
             "KRV3_METAPROGRAMS.NAME"},
            {"imported planned results", made([] { return frmKrv3ImportVPTG; }), "leName", "KRV3_VPTGSETS.NAME"},
            {"inter-subject programme", made([] { return new TfrmKrv3InterSubjectProp(frmKrv3Main); }), "leName",
             "KRV3_EDUTREE.NAME"},
            {"system", made([] { return new TfrmKrv3MetaprogramProperties(frmKrv3Main); }), "memName",
             "KRV3_METAPROGRAMS.NAME"},
            {"system's information", made([] { return new TfrmKrv3MetaprogramProperties(frmKrv3Main); }), "memInfo",
             "KRV3_METAPROGRAMS.INFO"},
            {"extracurricular activity", made([] { return new TfrmKrv3ExtraStudyProp(frmKrv3Main); }), "memName",
             "KRV3_EXTRASTUDY.NAME"},
            {"curriculum", made([] { return frmKrv3Plan; }), "leName", "KRV3_PLANS.NAME"},
            {"curriculum's specifics", made([] { return frmKrv3Plan; }), "leSpecName", "KRV3_PLANS.SPECS"},
            {"theme", made([] { return frmThemeProp; }), "leName", "KRV_THEMES.NAME"},
            {"theme sub-item", made([] { return frmThemeSubItem; }), "leName", "KRV_THEMESUBITEMS.NAME"},
            {"thematic plan", made([] { return frmThemesPlan; }), "leThemePlanName", "KRV_THEMEPLANS.NAME"},
            {"teacher", made([] { return frmThemesPlan; }), "leFIO", "KRV_THEMEPLANS.TEACHERNAME"},
            {"teacher's category", made([] { return frmThemesPlan; }), "leTeacherCategory",
             "KRV_THEMEPLANS.TEACHERCATEGORY"},
            {"study programme", made([] { return frmThemesPlan; }), "leStudyProgram", "KRV_THEMEPLANS.STUDYPROGRAM"},
            {"programme approved", made([] { return frmThemesPlan; }), "leProgramEditor",
             "KRV_THEMEPLANS.PROGRAMEDITOR"},
            {"textbooks", made([] { return frmThemesPlan; }), "leSubjectSystem", "KRV_THEMEPLANS.SUBJECTSYSTEM"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.tag) << r.window << QString::fromLatin1(r.box) << QString::fromLatin1(r.column);
    }

    void textBoxesHoldTheirColumn()
    {
        QFETCH(Window, window);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QWidget* w = window();
        QVERIFY(w);
        // Reads the column's declared character length from Firebird's system tables.
        // "TABLE.FIELD" is split at the dot: "KRV3_VEA.METHODS" gives table KRV3_VEA and field
        // METHODS.
        const int length = krv3test::scalar(
            QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on "
                           "f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = '%1' and "
                           "r.RDB$FIELD_NAME = '%2'")
                .arg(column.section(QLatin1Char('.'), 0, 0), column.section(QLatin1Char('.'), 1, 1)));
        // A missing column fails with the column's name, not with a length mismatch.
        QVERIFY2(length > 0, qPrintable(column));
        // Typed to the limit, then a long text pasted at its start: the text typed first stays.
        const QString pasted(32000, QChar(0x044F));
        const QString typed = QStringLiteral("Начало");
        if (auto* line = w->findChild<QLineEdit*>(box)) {
            line->clear();
            line->insert(typed);
            // Puts the cursor after the typed text, so the paste goes in behind it. For a
            // 255-character column, the text becomes "Начало" followed by 249 pasted characters.
            line->setCursorPosition(typed.size());
            line->insert(pasted);
            QCOMPARE(line->text().size(), length);
            QVERIFY(line->text().startsWith(typed));
        } else if (auto* memo = w->findChild<QPlainTextEdit*>(box)) {
            memo->clear();
            memo->insertPlainText(typed);
            // The memo's limit must also cut the paste to the column's length and keep the typed
            // text.
            memo->insertPlainText(pasted);
            QCOMPARE(memo->toPlainText().size(), length);
            QVERIFY(memo->toPlainText().startsWith(typed));
        } else {
            // Fails when the named box is neither a line edit nor a plain-text edit in the window.
            QFAIL(qPrintable(QStringLiteral("no text box %1").arg(box)));
        }
    }

    // The windows closed by a button ("Закрыть окно"), with what they show open. The editing
    // windows of the docked lists are checked with their size above.
    void enterKeepsWindowsOpen_data()
    {
        QTest::addColumn<Window>("window");
        QTest::newRow("systems list") << Window([] {
            frmKrv3Metaprograms->LoadMetaprograms();
            return static_cast<QWidget*>(frmKrv3Metaprograms);
        });
        QTest::newRow("curriculum editor") << Window([] {
            // The curriculum editor needs its statuses loaded and a plan opened. at(0) assumes
            // Plans(1, 2) returns at least one plan.
            frmKrv3Plan->LoadStatuses();
            frmKrv3Plan->OpenPlan(Krv3PlanReads::Plans(1, 2).at(0));
            return static_cast<QWidget*>(frmKrv3Plan);
        });
        QTest::newRow("thematic-plan editor") << Window([] { return static_cast<QWidget*>(frmThemesPlan); });
        QTest::newRow("subjects of a system") << Window([] {
            auto* w = new TfrmKrv3MetaprogramSubjLinks(frmKrv3Main);
            // Opens the subject-links window on subject 1004, so its lists have content.
            w->SetSubjectID(1004);
            return static_cast<QWidget*>(w);
        });
    }

    void enterKeepsWindowsOpen()
    {
        QFETCH(Window, window);
        QWidget* w = window();
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QStringList problems = enterProblems(w);
        // Hides the window before QVERIFY2 so a failure does not leave it shown.
        w->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

// QTEST_MAIN provides main(), including the application object the widget tests need.
QTEST_MAIN(TestKrv3Windows)
#include "tst_krv3_windows.moc"
