#pragma once

#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3EditorContainer.h"
#include "model/TfrmKrv3Main.h"
#include "tests/model/Krv3FrameFixture.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/AnswerDialog.h"

#include <QAction>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include <functional>

// What the tests of the learning-actions tree and of the targets tree share beyond
// Krv3FrameFixture: reading the tree by paths of IDs and kinds, a write the database
// refuses, a delete asked about, and the docked window of the second view with its editing
// window. The test class derives from it as from Krv3FrameFixture.
template <typename Frame, typename Rec>
class Krv3VeaTreeFixture : public Krv3FrameFixture<Frame, Rec> {
protected:
    using Krv3FrameFixture<Frame, Rec>::tree;
    using Krv3FrameFixture<Frame, Rec>::m_prompts;
    using Krv3FrameFixture<Frame, Rec>::m_answer;

    static const Rec& rec(qw::TreeNode* n) { return n->record<Rec>(); }

    // The last node's children are left unread.
    static qw::TreeNode* path(TfrKrv3Tree* f, const QList<int>& steps) { return krv3test::walk<Rec>(f, steps, false); }

    static QStringList describeChildren(TfrKrv3Tree* f, qw::TreeNode* n, const QStringList& expected)
    {
        return krv3test::describeChildren<Rec>(f, n, expected);
    }

    static QList<int> childIds(TfrKrv3Tree* f, qw::TreeNode* n) { return krv3test::childIds<Rec>(f, n); }

    // The focused item's action Code, with its Dialog answered by a name the database cannot
    // hold (a character outside its code page): one error is shown, the dialog comes back
    // with what was typed and is cancelled; the focus and the node's text stay as they were.
    template <typename Dialog>
    void verifySaveRefused(TEditAction Code)
    {
        qw::TreeNode* focused = tree()->vst->focusedNode();
        const QString before = tree()->vst->text(focused, 0);
        const QString typed = QStringLiteral("Название \U0001F600");
        QString shownAgain;
        const auto answering = qw::test::answerEachShow<Dialog>([&](Dialog* d, int time) {
            if (time > 0) {
                shownAgain = d->memName->toPlainText();
                d->btnCancel->click();
                return;
            }
            d->memName->setPlainText(typed);
            d->btnOk->click();
        });
        tree()->DoEditAction(Code);
        QCOMPARE(shownAgain, typed);
        this->verifyOneError();
        QCOMPARE(tree()->vst->focusedNode(), focused);
        QCOMPARE(tree()->vst->text(focused, 0), before);
    }

    // Deleting the focused node answered No: Question was asked once and Gone (a count) is
    // not 0 yet.
    void verifyDeleteAnsweredNo(const QString& Question, const QString& Gone)
    {
        m_answer = QMessageBox::No;
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].text, Question);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(m_prompts[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(krv3test::scalar(Gone) > 0);
    }

    // Then answered Yes: asked once more, Gone is 0 and Kept still KeptBefore.
    void verifyDeleteAnsweredYes(const QString& Gone, const QString& Kept, int KeptBefore)
    {
        m_answer = QMessageBox::Yes;
        tree()->DoEditAction(1);
        QCOMPARE(m_prompts.size(), 2);
        QCOMPARE(krv3test::scalar(Gone), 0);
        QCOMPARE(krv3test::scalar(Kept), KeptBefore);
    }

    // The frame of Type docked in the second view of the main window, shown with its views
    // built; null when there is none.
    static Frame* dockedInSecondView(TWindowType Type)
    {
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
        frmKrv3Main->ActionList1Update();
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        frmKrv3Main->pcViews->setCurrentIndex(1);
        Frame* docked = nullptr;
        for (const auto& w : frmKrv3Main->ActiveView()->Windows)
            if (w->WindowType == Type)
                docked = qobject_cast<Frame*>(w->Frame);
        return docked;
    }

    // Opens the editing window from Docked, focused on its first node: its frame is a Frame
    // that Check accepts, and its toolbar offers the edit actions Codes; nothing is asked.
    void verifyEditingWindow(Frame* Docked, const QStringList& Codes, const std::function<void(Frame*)>& Check)
    {
        Docked->vst->setFocusedNode(Docked->vst->rootNode(0));
        Docked->vst->setFocus();
        bool seen = false;
        qw::test::whenModalShown<TfrmKrv3EditorContainer>(
            [Codes, Check](TfrmKrv3EditorContainer* ed) {
                const auto guard = qw::test::closeOnExit(ed);
                auto* f = qobject_cast<Frame*>(ed->Frame);
                QVERIFY(f);
                Check(f);
                QStringList codes;
                for (QAction* a : ed->tb->actions())
                    if (!a->isSeparator())
                        codes << QString::number(a->data().toInt());
                for (const QString& code : Codes)
                    QVERIFY2(codes.contains(code), qPrintable(code));
                ed->btnCancel->click();
            },
            &seen);
        frmKrv3Main->actShowEditWindow->trigger();
        QVERIFY(seen);
        QVERIFY(m_prompts.isEmpty());
    }
};
