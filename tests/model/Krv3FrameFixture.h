#pragma once

#include "model/Krv3Startup.h"
#include "model/TfrmKrv3Main.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/RecordPrompts.h"

#include <QMessageBox>
#include <QtTest>
#include <memory>

// What the tests of one tree frame share: korvel3's forms, a fresh copy of the demo model
// connected, message boxes recorded and answered with m_answer (Yes unless a test says
// otherwise), and one frame of type Frame, whose nodes hold Rec, initialised. The test
// class derives from it beside QObject and calls openFixture() from init() and
// closeFixture() from cleanup().
template <typename Frame, typename Rec>
class Krv3FrameFixture {
protected:
    Frame* tree() { return m_frame.get(); }

    // Focuses the node at steps (krv3test::walk), its own children left unread; the test
    // fails when there is none.
    void focus(const QList<int>& steps)
    {
        qw::TreeNode* n = krv3test::walk<Rec>(m_frame.get(), steps, false);
        QVERIFY(n);
        m_frame->vst->setFocusedNode(n);
    }

    void verifyOneError(const QString& part = QString()) { qw::test::verifyOneError(m_prompts, part); }

    std::unique_ptr<qw::test::TestDb> m_file;
    std::unique_ptr<Frame> m_frame;
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Yes;

    // False, with the test failed, when the model could not be opened.
    bool openFixture()
    {
        m_answer = QMessageBox::Yes;
        qw::test::recordPrompts(m_prompts, &m_answer);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        if (!m_file->ok()) {
            QTest::qFail(qPrintable(m_file->error()), __FILE__, __LINE__);
            return false;
        }
        m_frame = std::make_unique<Frame>();
        m_frame->Initialize();
        return true;
    }

    void closeFixture()
    {
        m_frame.reset();
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }
};
