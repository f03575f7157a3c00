#include "model/Krv3Planning.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3Subjects.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrKrv3ThemePlans.h"
#include "planning/TfrmThemeProp.h"
#include "planning/TfrmThemesPlan.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using krv3test::scalar;
using qw::TreeNode;

namespace {

TThemePlanItem& rec(TreeNode* n) { return n->record<TThemePlanItem>(); }

const QString kRussian = QStringLiteral("Русский язык: тематическое планирование, 1-4 классы");

QStringList childNames(qw::VirtualTree* vst, TreeNode* parent)
{
    if (parent->childrenPending())
        vst->loadChildren(parent);
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        names << rec(parent->child(i)).Name;
    return names;
}

TreeNode* childNamed(qw::VirtualTree* vst, TreeNode* parent, const QString& name)
{
    if (parent->childrenPending())
        vst->loadChildren(parent);
    for (int i = 0; i < parent->childCount(); ++i)
        if (rec(parent->child(i)).Name == name)
            return parent->child(i);
    return nullptr;
}

TreeNode* childOfKind(qw::VirtualTree* vst, TreeNode* parent, int kind)
{
    if (parent->childrenPending())
        vst->loadChildren(parent);
    for (int i = 0; i < parent->childCount(); ++i)
        if (rec(parent->child(i)).Kind == kind)
            return parent->child(i);
    return nullptr;
}

} // namespace

// The thematic-plan editor on a copy of the demo model.
class TestThemesPlan : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Yes;

    TfrmThemesPlan* form() { return frmThemesPlan; }
    qw::VirtualTree* vst() { return frmThemesPlan->vstTPItems; }

    int russianPlanID()
    {
        return scalar(QStringLiteral("select id from KRV_THEMEPLANS where name = '%1'").arg(kRussian));
    }

    T3ThemePlan readPlan(int id)
    {
        T3ThemePlan plan;
        plan.ID = id;
        plan.PlanBandID = scalar(QStringLiteral("select planbandid from KRV_THEMEPLANS where id = %1").arg(id));
        QString err;
        [&] { QVERIFY2(dmKrv3->GetThemePlan(plan, err), qPrintable(err)); }();
        plan.IsNew = 0;
        plan.MetaprogramID = 2;
        plan.EduStageID = 1;
        plan.SubjectID = scalar(QStringLiteral("select subjectid from KRV3_TPBANDS where id = %1").arg(plan.PlanBandID));
        plan.SubjectName = QStringLiteral("Русский язык");
        return plan;
    }

    void open() { form()->LoadThemePlan(readPlan(russianPlanID())); }

    TreeNode* theme(int parallel, const QString& name)
    {
        return childNamed(vst(), vst()->rootNode(parallel - 1), name);
    }

    void focus(TreeNode* n)
    {
        vst()->setFocusedNode(n);
        form()->UpdateActions();
    }

private slots:
    void init()
    {
        qw::test::recordPrompts(m_prompts, &m_answer);
        m_answer = QMessageBox::Yes;
        InstallKrv3Planning();
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        Krv3Planning::RunConnected();
        QVERIFY(frmThemesPlan);
    }

    void cleanup()
    {
        delete frmThemesPlan;
        TfrKrv3ThemePlans::SetPlanEditor({});
        delete frmKrv3Main;
        m_file.reset();
        Krv3Planning::Reset();
        qw::Messages::setPromptHandler({});
    }

    void hoursText_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("almost whole") << 12.004 << "12";
        QTest::newRow("just below next") << 11.996 << "12.0";
        QTest::newRow("whole") << 34.0 << "34";
        QTest::newRow("zero") << 0.0 << "";
        QTest::newRow("negative") << -1.0 << "";
    }
    void hoursText()
    {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(TfrmThemesPlan::HoursText(hours), text);
    }

    void parallelCellColor_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("themeHours");
        QTest::addColumn<int>("colour");
        QTest::newRow("nothing planned") << 0.0 << 34.0 << 0x6E58CD;
        QTest::newRow("more planned") << 40.0 << 34.0 << 0x83F1E8;
        QTest::newRow("equal") << 34.0 << 34.0 << 0x48FACA;
        QTest::newRow("negative") << -1.0 << 34.0 << -1;
    }
    void parallelCellColor()
    {
        QFETCH(double, hours);
        QFETCH(double, themeHours);
        QFETCH(int, colour);
        QCOMPARE(TfrmThemesPlan::ParallelCellColor(hours, themeHours), colour);
    }

    void parallelsByStage_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QStringList>("roots");
        const QStringList primary{"I класс", "II класс", "III класс", "IV класс"};
        QTest::newRow("primary") << 1 << primary;
        QTest::newRow("basic") << 2 << QStringList{"V класс", "VI класс", "VII класс", "VIII класс", "IX класс"};
        QTest::newRow("secondary") << 3 << QStringList{"X класс", "XI класс"};
        QTest::newRow("unknown") << 7 << primary;
    }
    // A new plan: the parallels of its stage, none with an expansion button.
    void parallelsByStage()
    {
        QFETCH(int, stage);
        QFETCH(QStringList, roots);
        T3ThemePlan plan;
        plan.EduStageID = stage;
        plan.IsNew = 1;
        plan.Name = QStringLiteral("Новый план");
        form()->LoadThemePlan(plan);
        QVERIFY(form()->Plan.ID > 0);
        QStringList names;
        for (int i = 0; i < vst()->rootNodeCount(); ++i) {
            names << vst()->text(vst()->rootNode(i), 0);
            QVERIFY(!vst()->rootNode(i)->hasChildren());
        }
        QCOMPARE(names, roots);
        QVERIFY(!form()->ReadOnly);
    }

    // The demo plan: parallel sums, a theme's items and its nine groups, hours, colours.
    void openDemoPlan()
    {
        QVERIFY(form()->ReadOnly);
        QVERIFY(!form()->leFIO->isEnabled());
        open();
        QVERIFY(!form()->ReadOnly);
        QVERIFY(form()->btnPlanInfo->isEnabled());
        QCOMPARE(form()->windowTitle(), kRussian);
        QCOMPARE(form()->leFIO->text(), QStringLiteral("Соколова Ирина Владимировна"));
        QCOMPARE(form()->leTeacherCategory->text(), QStringLiteral("высшая"));
        QCOMPARE(form()->edTPSubjectName->text(), QStringLiteral("Русский язык"));
        QVERIFY(!form()->edTPStageName->text().isEmpty());
        QCOMPARE(form()->seYear->value(), 2023);
        QVERIFY(!form()->Modified);
        QVERIFY(!form()->actSave->isEnabled());
        TreeNode* first = vst()->rootNode(0);
        QVERIFY(first->hasChildren());
        QCOMPARE(vst()->text(first, 2), QStringLiteral(" / 165"));

        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        QVERIFY(repeat);
        QCOMPARE(vst()->text(repeat, 2), QStringLiteral("12.5"));
        QCOMPARE(vst()->text(repeat, 1), QStringLiteral("4"));
        const QStringList items = childNames(vst(), repeat);
        QCOMPARE(items.mid(2), (QStringList{"Результаты освоения учебной программы",
                                            "Характеристика деятельности учащихся", "УУД", "Цели формирования УУД",
                                            "Практические и лабораторные работы", "Другие виды работ",
                                            "Контрольные работы"}));
        QCOMPARE(rec(repeat->child(0)).Kind, TfrmThemesPlan::kUnit);
        QCOMPARE(vst()->text(repeat->child(0), 1), QStringLiteral("1"));
        QVERIFY(!vst()->text(repeat->child(0), 0).isEmpty());
        QCOMPARE(childNames(vst(), repeat->child(2)),
                 (QStringList{"Выпускник научится...", "Выпускник получит возможность..."}));
        // One test work in the theme, none of the other kinds.
        TreeNode* tests = childOfKind(vst(), repeat, TfrmThemesPlan::kTestGroup);
        QVERIFY(tests->hasChildren());
        QVERIFY(!childOfKind(vst(), repeat, TfrmThemesPlan::kPracticalGroup)->hasChildren());
        QCOMPARE(childNames(vst(), tests), QStringList{"Контрольная работа № 2"});
        QCOMPARE(rec(tests->child(0)).Kind, TfrmThemesPlan::kTest);

        // Each learning action once, however many targets lead to it.
        TreeNode* actions = childOfKind(vst(), repeat, TfrmThemesPlan::kActionGroup);
        QStringList acts = childNames(vst(), actions);
        QCOMPARE(QSet<QString>(acts.begin(), acts.end()).size(), acts.size());

        // Sub-items of a unit, read on explicit expansion.
        TreeNode* first1 = theme(1, QStringLiteral("Добукварный период. Речь устная и письменная"));
        vst()->loadChildren(first1);
        TreeNode* unit = first1->child(0);
        vst()->loadChildren(unit);
        QCOMPARE(childNames(vst(), unit), QStringList{"Упражнения по образцу"});
        QCOMPARE(rec(unit->child(0)).Kind, TfrmThemesPlan::kSubItem1);
    }

    // Which actions a focused kind enables, and the variant of actAddItem.
    void actionsByKind()
    {
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        focus(vst()->rootNode(0));
        QVERIFY(form()->actImportThemes->isEnabled());
        QVERIFY(!form()->actAddItem->isEnabled());
        QVERIFY(!form()->actDeleteItem->isEnabled());
        focus(repeat);
        QVERIFY(form()->actEditItem->isEnabled());
        QVERIFY(form()->actDeleteItem->isEnabled());
        QCOMPARE(form()->actAddItem->text(), QStringLiteral("Добавить дидактическую единицу"));
        QCOMPARE(form()->actAddItem->data().toInt(), 1);
        // The first unit moves down onto the second, not the second onto the groups.
        focus(repeat->child(0));
        QVERIFY(!form()->actItemUp->isEnabled());
        QVERIFY(form()->actItemDown->isEnabled());
        focus(repeat->child(1));
        QVERIFY(form()->actItemUp->isEnabled());
        QVERIFY(!form()->actItemDown->isEnabled());
        const struct {
            int kind;
            int tag;
            const char* caption;
        } groups[] = {{TfrmThemesPlan::kPracticalGroup, 4, "Добавить практическую работу"},
                      {TfrmThemesPlan::kTestGroup, 5, "Добавить контрольную работу"},
                      {TfrmThemesPlan::kOtherGroup, 6, "Добавить работу"}};
        for (const auto& g : groups) {
            focus(childOfKind(vst(), repeat, g.kind));
            QCOMPARE(form()->actAddItem->text(), QString::fromUtf8(g.caption));
            QCOMPARE(form()->actAddItem->data().toInt(), g.tag);
            QVERIFY(!form()->actEditItem->isEnabled());
        }
        // Sub-items: nothing would store a change, so neither edit nor delete.
        TreeNode* first1 = theme(1, QStringLiteral("Добукварный период. Речь устная и письменная"));
        vst()->loadChildren(first1);
        vst()->loadChildren(first1->child(0));
        focus(first1->child(0)->child(0));
        QVERIFY(!form()->actEditItem->isEnabled());
        QVERIFY(!form()->actDeleteItem->isEnabled());
        form()->SetReadOnly(true);
        focus(repeat);
        QVERIFY(!form()->actEditItem->isEnabled());
        QVERIFY(!form()->leThemePlanName->isEnabled());
    }

    // A new theme of a parallel with four themes: number 5, 1 hour, nine groups; saved with
    // the plan and read back.
    void newThemeSavedAndReadBack()
    {
        open();
        TreeNode* second = vst()->rootNode(1);
        vst()->loadChildren(second);
        const int count = second->childCount();
        focus(second);
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [&](TfrmThemeProp* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                QCOMPARE(dlg->seNum->value(), count + 1);
                QCOMPARE(dlg->seHours->value(), 1.0);
                dlg->leName->setText(QStringLiteral("Новая тема"));
                dlg->seHours->setValue(2.5);
                dlg->btnOk->click();
            },
            &shown);
        form()->actNewTheme->trigger();
        QVERIFY(shown);
        QVERIFY(form()->Modified);
        TreeNode* added = second->child(count);
        QCOMPARE(rec(added).Name, QStringLiteral("Новая тема"));
        QCOMPARE(added->childCount(), 7);
        QCOMPARE(added->child(0)->childCount(), 2);
        const double before = rec(second).ThemeHours;
        QVERIFY(before > 2.5);
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QVERIFY(!form()->Modified);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMES where name = 'Новая тема' and "
                                       "parallelnum = 2 and themeplanid = %1").arg(russianPlanID())),
                 1);
        open();
        QVERIFY(theme(2, QStringLiteral("Новая тема")));
        QCOMPARE(rec(vst()->rootNode(1)).ThemeHours, before);
    }

    // Provision fields and the teacher are written back into the plan and saved.
    void propertiesSavedAndReadBack()
    {
        open();
        form()->leStudyProgram->setText(QStringLiteral("Программа Б"));
        QVERIFY(form()->Modified);
        form()->leProgramEditor->setText(QStringLiteral("Утверждена в 2024"));
        form()->leSubjectSystem->setText(QStringLiteral("Учебник В"));
        form()->leFIO->setText(QStringLiteral("Иванова А. А."));
        form()->leThemePlanName->setText(QStringLiteral("Русский язык, новая редакция"));
        QCOMPARE(form()->Plan.StudyProgram, QStringLiteral("Программа Б"));
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        const T3ThemePlan stored = readPlan(form()->Plan.ID);
        QCOMPARE(stored.StudyProgram, QStringLiteral("Программа Б"));
        QCOMPARE(stored.ProgramEditor, QStringLiteral("Утверждена в 2024"));
        QCOMPARE(stored.SubjectSystem, QStringLiteral("Учебник В"));
        QCOMPARE(stored.TeacherName, QStringLiteral("Иванова А. А."));
        QCOMPARE(stored.Name, QStringLiteral("Русский язык, новая редакция"));
    }

    // Units moved in the tree are stored 1, 2 in their new order.
    void movedUnitsRenumbered()
    {
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        const int firstDe = rec(repeat->child(0)).ID;
        focus(repeat->child(1));
        form()->actItemUp->trigger();
        QCOMPARE(rec(repeat->child(0)).Num, 1);
        QCOMPARE(rec(repeat->child(1)).ID, firstDe);
        QVERIFY(rec(repeat).Changed);
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QCOMPARE(scalar(QStringLiteral("select itempos from KRV_THEMEITEMS where themeid = %1 and deid = %2")
                            .arg(rec(repeat).ID)
                            .arg(firstDe)),
                 2);
    }

    // A unit from the picker brings its linked results, skills, targets and actions once.
    void unitFromPicker()
    {
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        focus(repeat);
        const int unitsBefore = 2;
        // A unit of the subject that the theme does not have yet.
        const int deid = scalar(QStringLiteral(
            "select first 1 i.deid from KRV_THEMEITEMS i join KRV_THEMES t on t.id = i.themeid "
            "where t.themeplanid = %1 and t.id <> %2 and i.leveltype = 1 and exists "
            "(select 1 from KRV3_DE_VPTGLINKS k where k.deid = i.deid) order by t.parallelnum, t.num")
                                    .arg(russianPlanID())
                                    .arg(rec(repeat).ID));
        auto linked = [&] {
            QStringList all;
            TreeNode* results = childOfKind(vst(), repeat, TfrmThemesPlan::kResultsGroup);
            for (TreeNode* g : {results->child(0), results->child(1), childOfKind(vst(), repeat, TfrmThemesPlan::kSkillGroup),
                                childOfKind(vst(), repeat, TfrmThemesPlan::kTargetGroup),
                                childOfKind(vst(), repeat, TfrmThemesPlan::kActionGroup)}) {
                const QStringList names = childNames(vst(), g);
                // Each item once in its group.
                [&] { QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size()); }();
                all += names;
            }
            return all.size();
        };
        const int linkedBefore = linked();
        QVERIFY(deid > 0);
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [&](TfrmKrv3BrowseContainer* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                qw::VirtualTree* picker = form()->frDESubjects->vst;
                for (TreeNode* p = picker->firstNode(); p; p = picker->nextNode(p)) {
                    if (p->childrenPending())
                        picker->loadChildren(p);
                    const T3SubjectItem& r = p->record<T3SubjectItem>();
                    if (r.Kind == 9 && r.ID == deid)
                        picker->setCheckState(p, Qt::Checked);
                }
                dlg->btnOk->click();
            },
            &shown);
        form()->actAddItem->trigger();
        QVERIFY(shown);
        QCOMPARE(rec(repeat->child(unitsBefore)).ID, deid);
        QCOMPARE(rec(repeat->child(unitsBefore)).Num, unitsBefore + 1);
        QVERIFY(rec(repeat).Changed);
        QVERIFY(form()->Modified);
        QVERIFY(linked() > linkedBefore);
        form()->actSave->trigger();
        QCOMPARE(m_prompts.size(), 0);
        QCOMPARE(scalar(QStringLiteral("select itempos from KRV_THEMEITEMS where themeid = %1 and deid = %2")
                            .arg(rec(repeat).ID)
                            .arg(deid)),
                 3);
    }

    // A save that fails half-way: nothing stored, the database's text shown, changes kept.
    void failedSaveRollsBack()
    {
        krv3test::exec(QStringLiteral("create exception T_REFUSED 'работа не принимается'"));
        krv3test::exec(QStringLiteral("create trigger T_THEMEITEMS_REFUSE for KRV_THEMEITEMS before insert or update "
                                      "as begin if (new.leveltype = 5) then exception T_REFUSED; end"));
        open();
        form()->leFIO->setText(QStringLiteral("Не сохранится"));
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        focus(repeat);
        bool shown = false;
        qw::test::whenModalShown<TfrmThemeProp>(
            [&](TfrmThemeProp* dlg) {
                dlg->leName->setText(QStringLiteral("Не сохранённая тема"));
                dlg->btnOk->click();
            },
            &shown);
        form()->actEditItem->trigger();
        QVERIFY(shown);
        // The theme's test work is saved with it (after the plan and the theme).
        QVERIFY(childOfKind(vst(), childOfKind(vst(), repeat, TfrmThemesPlan::kTestGroup), TfrmThemesPlan::kTest));
        form()->actSave->trigger();
        qw::test::verifyOneError(m_prompts, QStringLiteral("работа не принимается"));
        QVERIFY(form()->Modified);
        QVERIFY(form()->actSave->isEnabled());
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where teachername = 'Не сохранится'")), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMES where name = 'Не сохранённая тема' and themeplanid = %1")
                            .arg(russianPlanID())),
                 0);
    }

    void deleteQuestion_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("question");
        QTest::newRow("theme") << int(TfrmThemesPlan::kTheme)
                               << "Вы действительно хотите удалить тему плана и все связанные с ней данные?";
        QTest::newRow("test") << int(TfrmThemesPlan::kTest)
                              << "Вы действительно хотите удалить контрольную работу плана и все связанные с ней данные?";
        QTest::newRow("unit") << int(TfrmThemesPlan::kUnit)
                              << "Вы действительно хотите удалить элемент плана и все связанные с ним данные?";
    }
    // The question by kind; No keeps the item, Yes deletes it and reads the siblings again.
    void deleteQuestion()
    {
        QFETCH(int, kind);
        QFETCH(QString, question);
        open();
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        TreeNode* target = kind == TfrmThemesPlan::kTheme ? repeat
                           : kind == TfrmThemesPlan::kUnit
                               ? repeat->child(0)
                               : childOfKind(vst(), childOfKind(vst(), repeat, TfrmThemesPlan::kTestGroup), kind);
        QVERIFY(target);
        TreeNode* parent = target->parent();
        const int siblings = parent->childCount();
        focus(target);
        m_answer = QMessageBox::No;
        form()->actDeleteItem->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, question);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(parent->childCount(), siblings);
        m_answer = QMessageBox::Yes;
        form()->actDeleteItem->trigger();
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(parent->childCount(), siblings - 1);
    }

    // Unsaved changes are saved before the siblings are read again; a failed save keeps the item.
    void deleteSavesFirst()
    {
        open();
        form()->leFIO->setText(QStringLiteral("Сохранено перед удалением"));
        TreeNode* repeat = theme(1, QStringLiteral("Повторение изученного"));
        vst()->loadChildren(repeat);
        focus(repeat->child(0));
        form()->actDeleteItem->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(!form()->Modified);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where teachername = "
                                       "'Сохранено перед удалением'")),
                 1);

        krv3test::exec(QStringLiteral("create exception T_REFUSED 'план не принимается'"));
        krv3test::exec(QStringLiteral("create trigger T_THEMEPLANS_REFUSE for KRV_THEMEPLANS before update "
                                      "as begin exception T_REFUSED; end"));
        form()->leFIO->setText(QStringLiteral("Не сохранится"));
        const int units = scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS where themeid = %1").arg(rec(repeat).ID));
        focus(repeat->child(0));
        form()->actDeleteItem->trigger();
        QCOMPARE(m_prompts.size(), 3);
        QVERIFY(m_prompts[2].text.contains(QStringLiteral("план не принимается")));
        QVERIFY(form()->Modified);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEITEMS where themeid = %1").arg(rec(repeat).ID)),
                 units);
    }

    // Closing with changes asks; Cancel keeps the window and the changes, No closes.
    void closeQuestion()
    {
        open();
        form()->leFIO->setText(QStringLiteral("Изменено"));
        bool closedWithCancel = true;
        QTimer::singleShot(0, form(), [&] {
            m_answer = QMessageBox::Cancel;
            form()->btnClose->click();
            closedWithCancel = !form()->isVisible();
            m_answer = QMessageBox::No;
            form()->btnClose->click();
        });
        form()->exec();
        QVERIFY(!closedWithCancel);
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(m_prompts[0].text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(form()->Plan.TeacherName, QStringLiteral("Изменено"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where teachername = 'Изменено'")), 0);
    }

    // A new plan from the tree (code 19): Modified from the start, saved on closing with a
    // theme added to it.
    void newPlanFromThePlansTree()
    {
        TfrKrv3ThemePlans tree;
        tree.SetEduStageID(1);
        tree.SetMetaprogramID(2);
        tree.Initialize();
        tree.vst->setFocusedNode(tree.vst->rootNode(0));
        const int bandId = tree.vst->rootNode(0)->record<TPlanSubjectItem>().ID;
        const int before = scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where planbandid = %1").arg(bandId));
        bool shown = false;
        qw::test::whenModalShown<TfrmThemesPlan>(
            [&](TfrmThemesPlan* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                QVERIFY(dlg->actSave->isEnabled());
                QVERIFY(!vst()->rootNode(0)->hasChildren());
                focus(vst()->rootNode(2));
                qw::test::answerWhenShown(
                    frmThemeProp,
                    [] {
                        QCOMPARE(frmThemeProp->seNum->value(), 1);
                        frmThemeProp->leName->setText(QStringLiteral("Первая тема"));
                        frmThemeProp->btnOk->click();
                    },
                    &shown);
                dlg->actNewTheme->trigger();
                m_answer = QMessageBox::Yes;
                dlg->btnClose->click();
            },
            nullptr);
        tree.DoEditAction(19);
        QVERIFY(shown);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where planbandid = %1").arg(bandId)),
                 before + 1);
        QCOMPARE(scalar(QStringLiteral("select parallelnum from KRV_THEMES where name = 'Первая тема'")), 3);
    }

    // The theme-plans tree opens a plan in this editor (code 0).
    void openedFromThePlansTree()
    {
        TfrKrv3ThemePlans tree;
        tree.SetEduStageID(1);
        tree.SetMetaprogramID(2);
        tree.Initialize();
        TreeNode* band = nullptr;
        for (int i = 0; i < tree.vst->rootNodeCount(); ++i)
            if (tree.vst->text(tree.vst->rootNode(i), 0) == QStringLiteral("Русский язык"))
                band = tree.vst->rootNode(i);
        QVERIFY(band);
        tree.vst->loadChildren(band);
        tree.vst->setFocusedNode(band->child(0));
        bool shown = false;
        qw::test::whenModalShown<TfrmThemesPlan>(
            [&](TfrmThemesPlan* dlg) {
                const auto guard = qw::test::closeOnExit(dlg);
                QCOMPARE(dlg->windowTitle(), kRussian);
                dlg->leThemePlanName->setText(QStringLiteral("Переименован"));
                m_answer = QMessageBox::Yes;
                dlg->btnClose->click();
            },
            &shown);
        tree.DoEditAction(0);
        QVERIFY(shown);
        QCOMPARE(tree.vst->text(band->child(0), 0), QStringLiteral("Переименован"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from KRV_THEMEPLANS where name = 'Переименован'")), 1);
    }
};

QTEST_MAIN(TestThemesPlan)
#include "tst_themesplan.moc"
